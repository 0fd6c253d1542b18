#pragma once
// Number scanning for the scene text reader: the fields of a line read exactly as sscanf
// reads them with a format of whitespace-separated conversions, for the plain forms the
// exporter writes (a token, integers, decimal numbers), answering "unsure" for anything
// else so that the caller runs sscanf itself. Results, including the count of assigned
// fields, equal sscanf's for every line answered.

// A line the fast scan does not read; the caller runs sscanf instead.
static const int SCAN_UNSURE = -2;

// Character classes: the end of a text, white space as scanf sees it in the C locale, a
// decimal digit, anything else.
enum ScanCharClass { SCAN_END = 0, SCAN_SPACE = 1, SCAN_DIGIT = 2, SCAN_OTHER = 3 };

struct ScanCharClasses {
  unsigned char of[256];
};

constexpr ScanCharClasses make_scan_char_classes()
{
  ScanCharClasses classes{};
  for (int c = 1; c < 256; ++c)
    classes.of[c] = c == ' ' || (c >= '\t' && c <= '\r') ? SCAN_SPACE : (c >= '0' && c <= '9' ? SCAN_DIGIT : SCAN_OTHER);
  classes.of[0] = SCAN_END;
  return classes;
}

inline constexpr ScanCharClasses SCAN_CHAR_CLASSES = make_scan_char_classes();

inline int scan_class(char c)
{
  return SCAN_CHAR_CLASSES.of[static_cast<unsigned char>(c)];
}

// Scans `line` by `kinds`, one letter per conversion of the equivalent format:
// 's' = "%*s", 'i' = "%*d" (skipped), 'd' = "%d", 'f' = "%f". `out` holds one pointer per
// assigning conversion ('d': int*, 'f': float*), in order. Answers the number of fields
// assigned, or SCAN_UNSURE (then nothing is assigned).
int scan_fields(const char* line, const char* kinds, void* const* out);

// scan_fields for a text followed by at least 16 readable bytes past its end (whatever
// they hold), which it reads several bytes at a time. Same results.
int scan_fields_padded(const char* line, const char* kinds, void* const* out);

// scan_fields_padded(text, "sd", {value}).
int scan_token_int_padded(const char* text, int* value);

// Whether the fast scan applies in the current C locale (its decimal point is '.').
bool scan_fields_usable();
