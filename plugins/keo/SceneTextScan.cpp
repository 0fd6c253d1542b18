#include "SceneTextScan.h"

#include <clocale>
#include <cstdint>
#include <cstdlib>

namespace {

inline bool is_space(char c)
{
  return scan_class(c) == SCAN_SPACE;
}

inline bool is_digit(char c)
{
  return static_cast<unsigned>(c - '0') < 10u;
}

// The end of a number: white space or the end of the text.
inline bool ends_number(char c)
{
  return scan_class(c) <= SCAN_SPACE;
}

// Exact powers of ten as floats (10^10 still has an exact float form).
const float POWERS_OF_TEN[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
const int MAX_FIELDS = 16;

union Field {
  int i;
  float f;
};

// "[+-]digits" of at most nine digits ending at white space or the end of the line.
bool scan_int(const char*& p, int& value)
{
  const char* s = p;
  const bool negative = *s == '-';
  if (*s == '-' || *s == '+')
    ++s;
  int digits = 0;
  int magnitude = 0;
  while (is_digit(*s)) {
    if (++digits > 9)
      return false;
    magnitude = magnitude * 10 + (*s - '0');
    ++s;
  }
  if (digits == 0 || !ends_number(*s))
    return false;
  value = negative ? -magnitude : magnitude;
  p = s;
  return true;
}

// "[+-]digits[.digits]" ending at white space or the end of the line. Up to 2^24 as an
// integer over at most nine digits, the quotient of two exact floats is the correctly
// rounded value, as strtof gives it; other plain forms are converted by strtof itself.
bool scan_float(const char*& p, float& value)
{
  const char* s = p;
  const bool negative = *s == '-';
  if (*s == '-' || *s == '+')
    ++s;
  const char* first = s;
  uint64_t mantissa = 0;
  while (is_digit(*s)) {
    mantissa = mantissa * 10 + static_cast<uint64_t>(*s - '0');
    ++s;
  }
  const long digits = s - first;
  long decimals = 0;
  if (*s == '.') {
    const char* fraction = ++s;
    while (is_digit(*s)) {
      mantissa = mantissa * 10 + static_cast<uint64_t>(*s - '0');
      ++s;
    }
    decimals = s - fraction;
    if (decimals == 0)
      return false;
  }
  if (digits == 0 || !ends_number(*s))
    return false;
  if (digits + decimals <= 9 && mantissa <= (1u << 24)) {
    const float magnitude = static_cast<float>(mantissa) / POWERS_OF_TEN[decimals];
    value = negative ? -magnitude : magnitude;
  } else {
    value = strtof(p, nullptr);
  }
  p = s;
  return true;
}

} // namespace

int scan_fields(const char* line, const char* kinds, void* const* out)
{
  Field fields[MAX_FIELDS];
  int assigned = 0;
  const char* p = line;
  for (const char* kind = kinds; *kind; ++kind) {
    while (is_space(*p))
      ++p;
    if (*p == '\0') {
      // The end of the input: sscanf answers the fields assigned so far, or EOF when none
      // was (left to sscanf).
      if (assigned == 0)
        return SCAN_UNSURE;
      break;
    }
    switch (*kind) {
    case 's':
      while (*p && !is_space(*p))
        ++p;
      break;
    case 'i': {
      int unused;
      if (!scan_int(p, unused))
        return SCAN_UNSURE;
      break;
    }
    case 'd':
      if (assigned == MAX_FIELDS || !scan_int(p, fields[assigned].i))
        return SCAN_UNSURE;
      ++assigned;
      break;
    case 'f':
      if (assigned == MAX_FIELDS || !scan_float(p, fields[assigned].f))
        return SCAN_UNSURE;
      ++assigned;
      break;
    default:
      return SCAN_UNSURE;
    }
  }
  int field = 0;
  for (const char* kind = kinds; *kind && field < assigned; ++kind) {
    if (*kind == 'd')
      *static_cast<int*>(out[field]) = fields[field].i;
    else if (*kind == 'f')
      *static_cast<float*>(out[field]) = fields[field].f;
    else
      continue;
    ++field;
  }
  return assigned;
}

bool scan_fields_usable()
{
  const struct lconv* conventions = localeconv();
  return conventions && conventions->decimal_point && conventions->decimal_point[0] == '.' &&
         conventions->decimal_point[1] == '\0';
}
