#include "reader/SceneTextScan.h"

#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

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

// A run of up to seven decimal digits read from eight bytes at once (the text has room
// past its end): answers the run's length, and its value in `value`; 8 when the eight bytes
// are all digits (the run may go on: the caller reads it digit by digit).
inline int digit_run(const char* s, uint64_t& value)
{
  uint64_t word;
  memcpy(&word, s, 8);
  const uint64_t d = word - 0x3030303030303030ull;
  // The high bit of every byte that is no digit: below '0' (or borrowing), or above '9'.
  // Carries and borrows only run from such a byte upwards, so the lowest one is exact.
  const uint64_t not_digit = (d | (d + 0x7676767676767676ull)) & 0x8080808080808080ull;
  if (!not_digit)
    return 8;
  const int n = __builtin_ctzll(not_digit) >> 3;
  if (n == 0) {
    value = 0;
    return 0;
  }
  // The run's digits moved to the top bytes (the first digit highest), zeros below, then
  // combined pairwise.
  uint64_t v = d << (8 * (8 - n));
  v = (v * 10 + (v >> 8)) & 0x00FF00FF00FF00FFull;
  v = (v * 100 + (v >> 16)) & 0x0000FFFF0000FFFFull;
  v = (v * 10000 + (v >> 32)) & 0xFFFFFFFFull;
  value = v;
  return n;
}

// "[+-]digits" of at most nine digits ending at white space or the end of the line.
template <bool Padded>
bool scan_int(const char*& p, int& value)
{
  const char* s = p;
  const bool negative = *s == '-';
  if (*s == '-' || *s == '+')
    ++s;
  int digits = 0;
  int magnitude = 0;
  if (Padded) {
    uint64_t run = 0;
    const int n = digit_run(s, run);
    if (n < 8) {
      if (n == 0 || !ends_number(s[n]))
        return false;
      value = negative ? -static_cast<int>(run) : static_cast<int>(run);
      p = s + n;
      return true;
    }
  }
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
template <bool Padded>
bool scan_float(const char*& p, float& value)
{
  const char* s = p;
  const bool negative = *s == '-';
  if (*s == '-' || *s == '+')
    ++s;
  if (Padded) {
    // Both runs shorter than eight digits: the same counts and mantissa as the loops below.
    uint64_t whole = 0;
    const int digits = digit_run(s, whole);
    if (digits > 0 && digits < 8) {
      const char* t = s + digits;
      uint64_t fraction = 0;
      int decimals = 0;
      bool runs_known = true;
      if (*t == '.') {
        decimals = digit_run(t + 1, fraction);
        if (decimals == 0)
          return false;
        runs_known = decimals < 8;
        t += 1 + decimals;
      }
      if (runs_known) {
        if (!ends_number(*t))
          return false;
        if (digits + decimals <= 9) {
          const uint64_t mantissa = whole * static_cast<uint64_t>(POWERS_OF_TEN[decimals]) + fraction;
          if (mantissa <= (1u << 24)) {
            const float magnitude = static_cast<float>(mantissa) / POWERS_OF_TEN[decimals];
            value = negative ? -magnitude : magnitude;
            p = t;
            return true;
          }
        }
        value = strtof(p, nullptr);
        p = t;
        return true;
      }
    }
  }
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

// The end of the token at p: the first white space or end of the text.
template <bool Padded>
const char* token_end(const char* p)
{
#ifdef __SSE2__
  if (Padded) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i blank = _mm_set1_epi8(' ');
    const __m128i tab = _mm_set1_epi8('\t');
    const __m128i four = _mm_set1_epi8(4);
    for (;; p += 16) {
      const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      // '\t' ... '\r' are the bytes at most 4 above '\t'.
      const __m128i above_tab = _mm_sub_epi8(block, tab);
      const __m128i controls = _mm_cmpeq_epi8(_mm_min_epu8(above_tab, four), above_tab);
      const __m128i ends =
          _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, zero), _mm_cmpeq_epi8(block, blank)), controls);
      if (const int mask = _mm_movemask_epi8(ends))
        return p + __builtin_ctz(static_cast<unsigned>(mask));
    }
  }
#endif
  while (*p && !is_space(*p))
    ++p;
  return p;
}

template <bool Padded>
int scan_fields_in(const char* line, const char* kinds, void* const* out)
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
      p = token_end<Padded>(p);
      break;
    case 'i': {
      int unused;
      if (!scan_int<Padded>(p, unused))
        return SCAN_UNSURE;
      break;
    }
    case 'd':
      if (assigned == MAX_FIELDS || !scan_int<Padded>(p, fields[assigned].i))
        return SCAN_UNSURE;
      ++assigned;
      break;
    case 'f':
      if (assigned == MAX_FIELDS || !scan_float<Padded>(p, fields[assigned].f))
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

} // namespace

int scan_fields(const char* line, const char* kinds, void* const* out)
{
  return scan_fields_in<false>(line, kinds, out);
}

int scan_fields_padded(const char* line, const char* kinds, void* const* out)
{
  return scan_fields_in<true>(line, kinds, out);
}

int scan_token_int_padded(const char* text, int* value)
{
  // scan_fields_in<true>(text, "sd", {value}) written out.
  const char* p = text;
  while (is_space(*p))
    ++p;
  if (*p == '\0')
    return SCAN_UNSURE;
  p = token_end<true>(p);
  while (is_space(*p))
    ++p;
  int v;
  if (*p == '\0' || !scan_int<true>(p, v))
    return SCAN_UNSURE;
  *value = v;
  return 1;
}

bool scan_fields_usable()
{
  const struct lconv* conventions = localeconv();
  return conventions && conventions->decimal_point && conventions->decimal_point[0] == '.' &&
         conventions->decimal_point[1] == '\0';
}
