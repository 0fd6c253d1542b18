#include "DynamicLibrary.h"

#include "DebugOutput.h"

#include <dlfcn.h>
#include <string>

void* library_open(const char* path)
{
  if (!path || !*path)
    return nullptr;
  std::string name = path;
  // dlopen searches the library path for names without a slash; a module file is
  // always meant relative to the current directory.
  if (name.find('/') == std::string::npos)
    name = "./" + name;
  void* library = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    const char* error = dlerror();
    debug_output(error ? error : "dlopen failed");
    debug_output("\n");
  }
  return library;
}

void* library_symbol(void* library, const char* name)
{
  if (!library || !name)
    return nullptr;
  dlerror();
  return dlsym(library, name);
}

void library_close(void* library)
{
  if (library)
    dlclose(library);
}
