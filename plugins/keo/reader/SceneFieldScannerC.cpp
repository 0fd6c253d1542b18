#include "reader/SceneFieldScannerC.h"

#include <cstdio>
#include <cstring>

int SceneFieldScannerC::scan_exactly(const char* line, const char* kinds, std::initializer_list<void*> fields)
{
  void* out[MAX_FIELDS] = {};
  int count = 0;
  for (void* field : fields) {
    if (count < MAX_FIELDS)
      out[count++] = field;
  }
  // Each kind is at most four characters of format and a blank.
  char format[5 * 32 + 1];
  size_t n = 0;
  for (const char* k = kinds; *k && n + 5 < sizeof format; ++k) {
    const char* conversion = *k == 's' ? "%*s" : *k == 'i' ? "%*d" : *k == 'd' ? "%d" : "%f";
    if (n > 0)
      format[n++] = ' ';
    const size_t length = strlen(conversion);
    memcpy(format + n, conversion, length);
    n += length;
  }
  format[n] = '\0';
  // Arguments past the format's conversions are not used.
  return sscanf(line, format, out[0], out[1], out[2], out[3], out[4], out[5], out[6], out[7], out[8], out[9],
                out[10], out[11], out[12], out[13], out[14], out[15]);
}
