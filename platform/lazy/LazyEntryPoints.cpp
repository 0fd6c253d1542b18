#include "LazyEntryPoints.h"

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>

void* lazy_library_symbol(const char* file, const char* name)
{
  // Opening a library that is already open answers its handle; the handle is kept for the
  // life of the process, as a link-time dependency would be.
  void* library = dlopen(file, RTLD_NOW | RTLD_GLOBAL);
  void* symbol = library ? dlsym(library, name) : nullptr;
  if (!symbol) {
    const char* reason = dlerror();
    std::fprintf(stderr, "cannot use %s from %s: %s\n", name, file, reason ? reason : "not found");
    std::fflush(stderr);
    std::_Exit(1);
  }
  return symbol;
}
