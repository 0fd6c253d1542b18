#pragma once
// Shared-library loading. Libraries are opened with RTLD_NOW | RTLD_LOCAL so that a
// module's symbols never leak into the global namespace of the process.

// Opens the library at the path (a path without a slash is taken relative to the
// current directory, not searched for). Returns null on failure and writes dlerror's
// text to the debug output.
void* library_open(const char* path);

// Looks up an exported symbol; null when the library does not export it.
void* library_symbol(void* library, const char* name);

// Closes a library opened with library_open; null is ignored.
void library_close(void* library);
