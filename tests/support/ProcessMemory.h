#pragma once
// Memory figures of this process from /proc/self/status, in kilobytes: "VmPeak" (the most
// address space it has held, allocations never touched included), "VmRSS", "VmHWM".
// -1 when the field cannot be read.
#include <cstdio>
#include <cstdlib>
#include <cstring>

inline long long process_status_kb(const char* field)
{
  std::FILE* file = std::fopen("/proc/self/status", "r");
  if (!file)
    return -1;
  char line[256];
  long long value = -1;
  const size_t length = std::strlen(field);
  while (std::fgets(line, sizeof(line), file)) {
    if (std::strncmp(line, field, length) == 0 && line[length] == ':') {
      value = std::atoll(line + length + 1);
      break;
    }
  }
  std::fclose(file);
  return value;
}
