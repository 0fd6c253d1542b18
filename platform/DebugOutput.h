#pragma once
// Debugger output channel. On Linux it is standard error; texts are written unchanged
// (callers supply their own line feeds).

// Writes the text as it is.
void debug_output(const char* text);

// Formats printf-style into a 256-byte buffer (at most 255 characters) and writes it.
void debug_print(const char* format, ...) __attribute__((format(printf, 1, 2)));
