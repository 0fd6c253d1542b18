#pragma once
// Debugger output channel. On Linux it is standard error; texts are written unchanged
// (callers supply their own line feeds).

// Writes the text as it is (nothing while the channel is quiet).
void debug_output(const char* text);

// Tools that print their own messages keep the channel quiet unless asked to be verbose.
void set_debug_output_quiet(bool quiet);

// Formats printf-style into a 256-byte buffer (at most 255 characters) and writes it.
void debug_print(const char* format, ...) __attribute__((format(printf, 1, 2)));
