/*
 * Wraps one dynamic library. load opens it and binds the four entry points, trying each one's C++
 * name before its plain name. unload closes the library and clears every pointer, so afterwards
 * the getters answer 0 or null.
 */
#include "registry/PluginModuleC.h"

#include "DebugOutput.h"
#include "DynamicLibrary.h"

PluginModuleC::PluginModuleC()
    : m_library(nullptr), m_count(nullptr), m_classdesc(nullptr), m_api_version(nullptr), m_dll_name(nullptr)
{
}

PluginModuleC::~PluginModuleC()
{
  unload();
}

void PluginModuleC::unload()
{
  library_close(m_library);
  m_library = nullptr;
  m_count = nullptr;
  m_classdesc = nullptr;
  m_api_version = nullptr;
  m_dll_name = nullptr;
}

static void* bind_entry(void* library, const char* const names[2])
{
  void* symbol = library_symbol(library, names[0]);
  // The plain name is tried only when the mangled one is not found.
  return symbol ? symbol : library_symbol(library, names[1]);
}

bool PluginModuleC::load(const char* file_name)
{
  // Loading again first drops any library already held.
  unload();
  m_library = library_open(file_name);
  if (!m_library)
    return false;

  const char* failure = nullptr;
  m_count = reinterpret_cast<GetClassDescCountFn>(bind_entry(m_library, PLUGIN_SYMBOL_CLASSDESC_COUNT));
  if (!m_count)
    failure = "DLL_IFACE: class_desc_count failed\n";
  if (!failure) {
    m_api_version = reinterpret_cast<GetApiVersionFn>(bind_entry(m_library, PLUGIN_SYMBOL_API_VERSION));
    if (!m_api_version)
      failure = "DLL_IFACE: class_api_version failed\n";
  }
  if (!failure) {
    m_dll_name = reinterpret_cast<GetDllNameFn>(bind_entry(m_library, PLUGIN_SYMBOL_DLL_NAME));
    if (!m_dll_name)
      failure = "DLL_IFACE: class_dll_name failed\n";
  }
  if (!failure) {
    m_classdesc = reinterpret_cast<GetClassDescFn>(bind_entry(m_library, PLUGIN_SYMBOL_CLASSDESC));
    if (!m_classdesc)
      failure = "DLL_IFACE: class_classdesc failed\n";
  }
  // Any binding failure closes the library before reporting, so a failed module keeps no pointers
  // into it.
  if (failure) {
    unload();
    debug_output(failure);
    return false;
  }
  return true;
}
