#pragma once
// Number scanning for the scene text reader: the fields of a line read exactly as sscanf
// reads them with a format of whitespace-separated conversions, for the plain forms the
// exporter writes (a token, integers, decimal numbers), answering "unsure" for anything
// else so that the caller runs sscanf itself. Results, including the count of assigned
// fields, equal sscanf's for every line answered.

// A line the fast scan does not read; the caller runs sscanf instead.
static const int SCAN_UNSURE = -2;

// Scans `line` by `kinds`, one letter per conversion of the equivalent format:
// 's' = "%*s", 'i' = "%*d" (skipped), 'd' = "%d", 'f' = "%f". `out` holds one pointer per
// assigning conversion ('d': int*, 'f': float*), in order. Answers the number of fields
// assigned, or SCAN_UNSURE (then nothing is assigned).
int scan_fields(const char* line, const char* kinds, void* const* out);

// Whether the fast scan applies in the current C locale (its decimal point is '.').
bool scan_fields_usable();
