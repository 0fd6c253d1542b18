/*
 * Thin wrappers over getcwd and chdir that answer false for a null or empty argument.
 */
#include "CurrentDirectory.h"

#include <unistd.h>

bool get_current_directory(char* buffer, size_t size)
{
  if (!buffer || size == 0)
    return false;
  return ::getcwd(buffer, size) != nullptr;
}

bool set_current_directory(const char* path)
{
  return path && ::chdir(path) == 0;
}
