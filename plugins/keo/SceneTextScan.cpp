#include "SceneTextScan.h"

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
// 10^-k as doubles (each the nearest double to it). For an integer m up to 2^24 and k up to
// 9, m * 10^-k in double precision rounded to float is the float nearest to m / 10^k, as
// the float division gives it: the double product is within 2^-52 of the quotient
// relatively, and a quotient that is no float lies at least 2^-46 (relatively) from every
// midpoint between two floats (the test SceneTextScan.ReciprocalsDivideExactly checks
// every m and k).
const double RECIPROCALS_OF_TEN[] = {1e0, 1e-1, 1e-2, 1e-3, 1e-4, 1e-5, 1e-6, 1e-7, 1e-8, 1e-9};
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

#ifdef __SSE2__
// White space or NUL (bit i for p[i]) in 16 bytes, and NUL alone.
struct BlockSeparators {
  unsigned separator;
  unsigned end;
};

inline BlockSeparators block_separators(const char* p)
{
  const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  // '\t' ... '\r' are the bytes at most 4 above '\t'.
  const __m128i above_tab = _mm_sub_epi8(block, _mm_set1_epi8('\t'));
  const __m128i controls = _mm_cmpeq_epi8(_mm_min_epu8(above_tab, _mm_set1_epi8(4)), above_tab);
  const __m128i ends = _mm_cmpeq_epi8(block, _mm_setzero_si128());
  const __m128i separators = _mm_or_si128(_mm_or_si128(ends, _mm_cmpeq_epi8(block, _mm_set1_epi8(' '))), controls);
  return {static_cast<unsigned>(_mm_movemask_epi8(separators)), static_cast<unsigned>(_mm_movemask_epi8(ends))};
}

// The tokens (runs of characters other than white space, up to the end of the text) of
// 16 * Blocks bytes from the window's start (at most 64), as bit masks: where each token
// starts and the separator that ends it. Tokens are taken in order; past the window the
// next one is read, so a token never crosses the window's end. Finding the next token
// takes a few operations on the masks, whatever the characters before it.
template <int Blocks>
class TokenWindow {
public:
  explicit TokenWindow(const char* text) { load(text); }

  enum Next { TOKEN, END, TOO_LONG };

  // The next token: its start and its length; END at the end of the text, TOO_LONG for a
  // token longer than a window.
  inline __attribute__((always_inline)) Next next(const char*& token, int& length)
  {
    if (__builtin_expect(m_starts && m_ends, 1)) {
      const int start = __builtin_ctzll(m_starts);
      m_starts &= m_starts - 1;
      token = m_base + start;
      length = __builtin_ctzll(m_ends) - start;
      m_ends &= m_ends - 1;
      return TOKEN;
    }
    return next_window(token, length);
  }

private:
  Next next_window(const char*& token, int& length)
  {
    for (;;) {
      if (m_starts && m_ends)
        return next(token, length);
      if (m_starts) {
        // A token runs past the window: the window starts again at the token.
        const int start = __builtin_ctzll(m_starts);
        if (start == 0)
          return TOO_LONG;
        load(m_base + start);
      } else {
        if (m_complete)
          return END;
        load(m_base + 16 * Blocks);
      }
    }
  }

  // Every window starts after white space or at a token's start: a character at bit 0 that
  // is no white space starts a token.
  inline __attribute__((always_inline)) void load(const char* p)
  {
    m_base = p;
    uint64_t separators = 0;
    m_complete = false;
    for (int i = 0; i < Blocks; ++i) {
      const BlockSeparators block = block_separators(p + 16 * i);
      separators |= static_cast<uint64_t>(block.separator) << (16 * i);
      if (block.end) {
        // Nothing past the end of the text is read as a token.
        separators |= ~0ull << (16 * i + __builtin_ctz(block.end));
        m_complete = true;
        break;
      }
    }
    const uint64_t after_separator = (separators << 1) | 1u;
    m_starts = ~separators & after_separator;
    m_ends = separators & ~after_separator;
    if (Blocks < 4) {
      // Nothing past the window either.
      const uint64_t window = (1ull << (Blocks < 4 ? 16 * Blocks : 0)) - 1;
      m_starts &= window;
      m_ends &= window;
    }
  }

  const char* m_base = nullptr;
  uint64_t m_starts = 0;
  uint64_t m_ends = 0;
  bool m_complete = false;
};

const uint64_t ZERO_DIGITS = 0x3030303030303030ull;
const uint64_t HIGH_BITS = 0x8080808080808080ull;

// Decimal digits placed one a byte in the top bytes of a word, the first highest (in the
// lowest of those bytes), zeros below: their value.
inline uint64_t placed_digits_value(uint64_t v)
{
  v = (v * 10 + (v >> 8)) & 0x00FF00FF00FF00FFull;
  v = (v * 100 + (v >> 16)) & 0x0000FFFF0000FFFFull;
  return (v * 10000 + (v >> 32)) & 0xFFFFFFFFull;
}

// Eight bytes from p less '0' each (the text has room past its end).
inline uint64_t digit_word(const char* p)
{
  uint64_t word;
  memcpy(&word, p, 8);
  return word - ZERO_DIGITS;
}

// The high bit of every byte of a digit_word that is no digit: below '0' (or borrowing),
// or above '9'. Carries and borrows only run from such a byte upwards, so the lowest one
// is exact, and so is a run of digits from the first byte.
inline uint64_t not_digits(uint64_t d)
{
  return (d | (d + 0x7676767676767676ull)) & HIGH_BITS;
}

// 1 for a sign ('+' or '-'), else 0; `negative` whether it is '-'. Without branches: the
// signs of numbers change from one to the next.
inline int sign_length(char c, int& negative)
{
  negative = c == '-';
  return negative | (c == '+');
}

// A token as "%d" reads it whole: "[+-]digits" of at most nine digits; the usual ones of
// up to eight digits with as few operations and branches as can be, the others by
// scan_int.
inline __attribute__((always_inline)) bool token_int(const char* token, int length, int& value)
{
  int negative;
  const int sign = sign_length(token[0], negative);
  const int n = length - sign;
  const uint64_t d = digit_word(token + sign);
  // (The shifts are kept below 64 for every length; only those of 1 to 8 are used.)
  const int unused_bytes = (8 - n) & 7;
  if (__builtin_expect((n >= 1) & (n <= 8) & ((not_digits(d) & (~0ull >> (8 * unused_bytes))) == 0), 1)) {
    const int magnitude = static_cast<int>(placed_digits_value(d << (8 * unused_bytes)));
    // -magnitude when negative: (m ^ -1) + 1, or (m ^ 0) + 0.
    value = (magnitude ^ -negative) + negative;
    return true;
  }
  const char* p = token;
  return scan_int<true>(p, value);
}

// A token as "%f" reads it whole (see scan_float): the usual ones, "[+-]digits.digits"
// with at most eight digits in all and up to 2^24 without the point, with as few
// operations and branches as can be, the others by scan_float.
inline __attribute__((always_inline)) bool token_float(const char* token, int length, float& value)
{
  int negative;
  const int sign = sign_length(token[0], negative);
  const char* first = token + sign;
  const int n = length - sign;
  const uint64_t whole_digits = digit_word(first);
  // The whole digits run up to the first byte that is no digit: the point, followed by the
  // decimals up to the end of the token.
  const int whole = __builtin_ctzll(not_digits(whole_digits) | (1ull << 63)) >> 3;
  const int decimals = n - whole - 1;
  const int total = whole + decimals;
  const uint64_t decimal_digits = digit_word(first + whole + 1);
  const bool usual = (whole >= 1) & (decimals >= 1) & (total <= 8) & (first[whole] == '.') &
                     ((not_digits(decimal_digits) & (~0ull >> (8 * ((8 - decimals) & 7)))) == 0);
  if (__builtin_expect(usual, 1)) {
    // Both runs in one word, the whole digits above the decimals, the point left out.
    const uint64_t whole_part = (whole_digits << (8 * (8 - total))) & (~0ull >> (8 * decimals));
    const uint64_t decimal_part = decimal_digits << (8 * (8 - decimals));
    const uint64_t mantissa = placed_digits_value(whole_part | decimal_part);
    if (__builtin_expect(mantissa <= (1u << 24), 1)) {
      const float magnitude = static_cast<float>(static_cast<double>(mantissa) * RECIPROCALS_OF_TEN[decimals]);
      // Negation flips the sign bit alone: done without a branch.
      uint32_t bits;
      memcpy(&bits, &magnitude, 4);
      bits ^= static_cast<uint32_t>(negative) << 31;
      memcpy(&value, &bits, 4);
      return true;
    }
  }
  const char* p = token;
  return scan_float<true>(p, value);
}

// The conversions of a kinds string of the common form "[s][i]d...f...": a token, a skipped
// integer, integers, then floats.
struct Shape {
  bool token;
  bool skipped;
  int ints;
  int floats;
};

inline bool shape_of(const char* kinds, Shape& shape)
{
  const char* k = kinds;
  shape.token = *k == 's';
  k += shape.token;
  shape.skipped = *k == 'i';
  k += shape.skipped;
  const char* ints = k;
  while (*k == 'd')
    ++k;
  shape.ints = static_cast<int>(k - ints);
  const char* floats = k;
  while (*k == 'f')
    ++k;
  shape.floats = static_cast<int>(k - floats);
  return *k == '\0' && shape.ints + shape.floats <= MAX_FIELDS;
}

// A token longer than a window: left to the general scan.
const int SCAN_TOO_LONG = SCAN_UNSURE - 1;

// scan_fields_in<true> over the tokens of the text, for kinds of the common form: the same
// answers, the fields assigned (ints, then floats) in `fields`.
template <int Blocks>
inline __attribute__((always_inline)) int scan_shape(const char* line, const Shape& shape, Field* fields)
{
  typedef TokenWindow<Blocks> Window;
  Window window(line);
  int assigned = 0;
  const char* token;
  int length;
  // The end of the input: sscanf answers the fields assigned so far, or EOF when none was
  // (left to sscanf).
#define KV_NEXT_TOKEN()                                                                                              \
  switch (window.next(token, length)) {                                                                              \
  case Window::TOKEN:                                                                                                \
    break;                                                                                                           \
  case Window::END:                                                                                                  \
    return assigned == 0 ? SCAN_UNSURE : assigned;                                                                   \
  case Window::TOO_LONG:                                                                                             \
    return SCAN_TOO_LONG;                                                                                            \
  }
  if (shape.token) {
    KV_NEXT_TOKEN();
  }
  if (shape.skipped) {
    KV_NEXT_TOKEN();
    int unused;
    if (!token_int(token, length, unused))
      return SCAN_UNSURE;
  }
  for (int i = 0; i < shape.ints; ++i) {
    KV_NEXT_TOKEN();
    if (!token_int(token, length, fields[assigned].i))
      return SCAN_UNSURE;
    ++assigned;
  }
  for (int i = 0; i < shape.floats; ++i) {
    KV_NEXT_TOKEN();
    if (!token_float(token, length, fields[assigned].f))
      return SCAN_UNSURE;
    ++assigned;
  }
#undef KV_NEXT_TOKEN
  return assigned;
}

// scan_shape of a shape fixed at compile time.
template <bool Token, bool Skipped, int Ints, int Floats>
int scan_fixed_shape(const char* line, Field* fields)
{
  const Shape shape = {Token, Skipped, Ints, Floats};
  return scan_shape<4>(line, shape, fields);
}

int scan_any_shape(const char* line, const Shape& shape, Field* fields)
{
  return scan_shape<4>(line, shape, fields);
}

// The shapes the scene text reader scans: list lines (with or without their keyword) and
// key lines.
int scan_known_shape(const char* line, const Shape& shape, Field* fields)
{
  const int key = (shape.token ? 1 : 0) | (shape.skipped ? 2 : 0) | (shape.ints << 2) | (shape.floats << 7);
#define KV_SHAPE(token, skipped, ints, floats) ((token) | (skipped) << 1 | (ints) << 2 | (floats) << 7)
  switch (key) {
  case KV_SHAPE(1, 1, 0, 3):
    return scan_fixed_shape<true, true, 0, 3>(line, fields);
  case KV_SHAPE(1, 1, 0, 2):
    return scan_fixed_shape<true, true, 0, 2>(line, fields);
  case KV_SHAPE(1, 1, 3, 0):
    return scan_fixed_shape<true, true, 3, 0>(line, fields);
  case KV_SHAPE(0, 1, 0, 3):
    return scan_fixed_shape<false, true, 0, 3>(line, fields);
  case KV_SHAPE(0, 1, 0, 2):
    return scan_fixed_shape<false, true, 0, 2>(line, fields);
  case KV_SHAPE(0, 1, 3, 0):
    return scan_fixed_shape<false, true, 3, 0>(line, fields);
  case KV_SHAPE(0, 0, 1, 6):
    return scan_fixed_shape<false, false, 1, 6>(line, fields);
  case KV_SHAPE(0, 0, 1, 8):
    return scan_fixed_shape<false, false, 1, 8>(line, fields);
  case KV_SHAPE(0, 0, 1, 9):
    return scan_fixed_shape<false, false, 1, 9>(line, fields);
  case KV_SHAPE(0, 0, 1, 12):
    return scan_fixed_shape<false, false, 1, 12>(line, fields);
  default:
    return scan_any_shape(line, shape, fields);
  }
#undef KV_SHAPE
}
#endif

} // namespace

int scan_fields(const char* line, const char* kinds, void* const* out)
{
  return scan_fields_in<false>(line, kinds, out);
}

int scan_fields_padded(const char* line, const char* kinds, void* const* out)
{
#ifdef __SSE2__
  Shape shape;
  if (shape_of(kinds, shape)) {
    Field fields[MAX_FIELDS];
    const int n = scan_known_shape(line, shape, fields);
    if (n != SCAN_TOO_LONG) {
      // Ints and floats alike are four bytes, each copied to its own field.
      for (int field = 0; field < n; ++field)
        memcpy(out[field], &fields[field], sizeof fields[field]);
      return n;
    }
  }
#endif
  return scan_fields_in<true>(line, kinds, out);
}

int scan_token_int_padded(const char* text, int* value)
{
#ifdef __SSE2__
  // A label and its number usually fit in 16 bytes.
  const Shape shape = {true, false, 1, 0};
  Field field;
  const int n = scan_shape<1>(text, shape, &field);
  if (n == 1)
    *value = field.i;
  if (n != SCAN_TOO_LONG)
    return n;
#endif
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
