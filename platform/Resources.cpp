#include "Resources.h"

#include <cstring>
#include <strings.h>

// Defined by the generated resource source of a program; absent in programs without
// embedded resources, which then find nothing.
extern const ResourceEntry kolvane_resource_table[] __attribute__((weak));
extern const int kolvane_resource_count __attribute__((weak));

namespace {

const ResourceEntry* g_table = nullptr;
int g_count = 0;
bool g_replaced = false;

} // namespace

void set_resource_table(const ResourceEntry* entries, int count)
{
  g_replaced = entries != nullptr;
  g_table = entries;
  g_count = entries ? count : 0;
}

const void* find_resource(const char* name, const char* type, int* size)
{
  if (size)
    *size = 0;
  if (!name || !type)
    return nullptr;
  const ResourceEntry* table = g_table;
  int count = g_count;
  if (!g_replaced) {
    table = &kolvane_resource_count ? kolvane_resource_table : nullptr;
    count = &kolvane_resource_count ? kolvane_resource_count : 0;
  }
  for (int i = 0; table && i < count; ++i) {
    const ResourceEntry& entry = table[i];
    // Resource names and types compare without regard to case.
    if (strcasecmp(entry.name, name) != 0 || strcasecmp(entry.type, type) != 0)
      continue;
    if (!entry.data || entry.end < entry.data)
      return nullptr;
    if (size)
      *size = static_cast<int>(entry.end - entry.data);
    return entry.data;
  }
  return nullptr;
}
