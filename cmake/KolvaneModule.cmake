# kolvane_add_module(NAME SOURCES... LIBS...)
# Builds a plug-in module NAME.dat that exports only the four module entry points.
# Its own copy of the core is linked in with every symbol kept local, so the module's
# calls never bind to the program's copy and dlclose really unloads it. SDL, OpenGL and the
# other libraries of platform/lazy are opened when the module first calls them.
set(KOLVANE_MODULE_MAP ${CMAKE_CURRENT_LIST_DIR}/module.map)

function(kolvane_add_module name)
  cmake_parse_arguments(ARG "" "OUTPUT_DIRECTORY" "SOURCES;LIBS" ${ARGN})
  add_library(${name} MODULE ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ".dat")
  if(ARG_OUTPUT_DIRECTORY)
    set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${ARG_OUTPUT_DIRECTORY})
  endif()
  # Graphics and sound libraries are opened on their first call, so a program that loads
  # the module only to read documents does not load them.
  target_link_libraries(${name} PRIVATE kv_lazy_libraries ${ARG_LIBS})
  target_link_options(${name} PRIVATE
    -Wl,--version-script=${KOLVANE_MODULE_MAP}
    -Wl,--exclude-libs,ALL)
  if(NOT KOLVANE_SANITIZE AND NOT KOLVANE_FUZZ)
    # The sanitizer (and fuzzer) runtime lives in the program, so modules leave those
    # symbols open.
    target_link_options(${name} PRIVATE -Wl,-z,defs)
  endif()
  set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${KOLVANE_MODULE_MAP})
endfunction()
