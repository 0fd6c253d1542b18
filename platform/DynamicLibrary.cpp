#include "DynamicLibrary.h"

#include "DebugOutput.h"

#include <dlfcn.h>
#include <link.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

bool library_file_is_whole(const char* path)
{
  FILE* file = std::fopen(path, "rb");
  if (!file)
    return false;
  std::vector<unsigned char> data;
  unsigned char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
    data.insert(data.end(), buffer, buffer + n);
  std::fclose(file);

  ElfW(Ehdr) header;
  if (data.size() < sizeof(header))
    return false;
  std::memcpy(&header, data.data(), sizeof(header));
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != (sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32) ||
      header.e_phentsize != sizeof(ElfW(Phdr)) || header.e_phnum == 0)
    return false;
  const unsigned long long size = data.size();
  const unsigned long long table_end =
      static_cast<unsigned long long>(header.e_phoff) + static_cast<unsigned long long>(header.e_phnum) * sizeof(ElfW(Phdr));
  if (header.e_phoff > size || table_end > size)
    return false;
  // Every segment the loader maps must lie inside the file: a segment past its end is
  // mapped all the same, and touching it kills the process.
  for (unsigned i = 0; i < header.e_phnum; ++i) {
    ElfW(Phdr) segment;
    std::memcpy(&segment, data.data() + header.e_phoff + i * sizeof(ElfW(Phdr)), sizeof(segment));
    const unsigned long long offset = segment.p_offset;
    const unsigned long long length = segment.p_filesz;
    if (offset > size || length > size - offset)
      return false;
  }
  return true;
}

void* library_open(const char* path)
{
  if (!path || !*path)
    return nullptr;
  if (!library_file_is_whole(path)) {
    debug_print("%s: not a complete shared library\n", path);
    return nullptr;
  }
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
