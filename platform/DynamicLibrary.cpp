#include "DynamicLibrary.h"

#include "DebugOutput.h"

#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

bool library_file_is_whole(const char* path)
{
  // Only the headers are read; the file's size bounds the segments (a module with debug
  // information is megabytes long).
  FILE* file = std::fopen(path, "rb");
  if (!file)
    return false;
  struct stat status;
  ElfW(Ehdr) header;
  if (fstat(fileno(file), &status) != 0 || std::fread(&header, sizeof(header), 1, file) != 1) {
    std::fclose(file);
    return false;
  }
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != (sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32) ||
      header.e_phentsize != sizeof(ElfW(Phdr)) || header.e_phnum == 0) {
    std::fclose(file);
    return false;
  }
  const unsigned long long size = static_cast<unsigned long long>(status.st_size);
  const unsigned long long table_end =
      static_cast<unsigned long long>(header.e_phoff) + static_cast<unsigned long long>(header.e_phnum) * sizeof(ElfW(Phdr));
  std::vector<ElfW(Phdr)> segments(header.e_phnum);
  bool whole = header.e_phoff <= size && table_end <= size &&
               std::fseek(file, static_cast<long>(header.e_phoff), SEEK_SET) == 0 &&
               std::fread(segments.data(), sizeof(ElfW(Phdr)), segments.size(), file) == segments.size();
  std::fclose(file);
  // Every segment the loader maps must lie inside the file: a segment past its end is
  // mapped all the same, and touching it kills the process.
  for (size_t i = 0; whole && i < segments.size(); ++i) {
    const unsigned long long offset = segments[i].p_offset;
    const unsigned long long length = segments[i].p_filesz;
    if (offset > size || length > size - offset)
      whole = false;
  }
  return whole;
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

bool library_is_loaded(const char* file)
{
  // The loaded objects are walked rather than asked for with RTLD_NOLOAD, which reads the
  // loader's cache from disk on every call.
  struct Search {
    const char* file;
    bool found;
  } search{file, false};
  dl_iterate_phdr(
      [](struct dl_phdr_info* info, size_t, void* data) {
        Search* search = static_cast<Search*>(data);
        const char* name = info->dlpi_name ? info->dlpi_name : "";
        const char* slash = std::strrchr(name, '/');
        if (std::strcmp(slash ? slash + 1 : name, search->file) == 0)
          search->found = true;
        return search->found ? 1 : 0;
      },
      &search);
  return search.found;
}

bool opengl_library_is_loaded()
{
  return library_is_loaded("libOpenGL.so.0") || library_is_loaded("libGL.so.1");
}
