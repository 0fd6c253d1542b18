#pragma once
// SceneFieldScannerC: reads the number fields of a scene text line. Fields are read exactly
// as sscanf reads them with the equivalent format; the plain forms an exporter writes are
// read by the fast scan of SceneTextScan.h, and anything that scan is unsure of by sscanf
// itself, so the results (the count of assigned fields included) are always sscanf's.
//
// A format is given as kinds, one letter per conversion: 's' = "%*s", 'i' = "%*d",
// 'd' = "%d" (an int*), 'f' = "%f" (a float*). Every text scanned needs COPY_BLOCK readable
// bytes past its end (the line source's lines and the copies of its lines have them).
#include "reader/SceneTextScan.h"

#include <initializer_list>

class SceneFieldScannerC {
public:
  // Most assigning conversions in one format.
  static const int MAX_FIELDS = 16;

  // Whether the fast scan applies in the current C locale; asked again for every read.
  void check_locale() { m_fast = scan_fields_usable(); }

  // The fields of `line` by `kinds`, as sscanf(line, format of kinds, fields...) reads them.
  // `after_token` is where the first token of the line ends when that is known (then a
  // leading 's' need not be scanned again), else null.
  int scan(const char* line, const char* after_token, const char* kinds, std::initializer_list<void*> fields) const
  {
    if (m_fast) {
      const char* text = line;
      const char* rest = kinds;
      if (after_token && rest[0] == 's') {
        text = after_token;
        ++rest;
      }
      const int result = rest[0] == 's' && rest[1] == 'd' && rest[2] == '\0'
                             ? scan_token_int_padded(text, static_cast<int*>(*fields.begin()))
                             : scan_fields_padded(text, rest, fields.begin());
      if (result != SCAN_UNSURE)
        return result;
    }
    return scan_exactly(line, kinds, fields);
  }

private:
  // sscanf with the format of `kinds`.
  static int scan_exactly(const char* line, const char* kinds, std::initializer_list<void*> fields);

  bool m_fast = false;
};
