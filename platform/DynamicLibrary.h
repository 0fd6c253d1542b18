#pragma once
// Shared-library loading. Libraries are opened with RTLD_NOW | RTLD_LOCAL so that a
// module's symbols never leak into the global namespace of the process.

// Opens the library at the path (a path without a slash is taken relative to the
// current directory, not searched for). Returns null on failure and writes dlerror's
// text to the debug output. A file that is not a whole shared library of this machine's
// class (see library_file_is_whole) is refused before the dynamic loader sees it.
void* library_open(const char* path);

// Whether the file holds an ELF header of this machine's class whose program headers,
// and every segment they describe, lie inside the file. The dynamic loader maps segments
// without checking that, and a file cut short then crashes the process (SIGBUS).
bool library_file_is_whole(const char* path);

// Looks up an exported symbol; null when the library does not export it.
void* library_symbol(void* library, const char* name);

// Closes a library opened with library_open; null is ignored.
void library_close(void* library);

// Whether the library of that file name ("libOpenGL.so.0", compared with the loaded
// objects' names without their folders) is loaded in the process; never loads it.
bool library_is_loaded(const char* file);

// Whether an OpenGL library is loaded. Without one no context can be current, so code
// that asks whether one is (glGetString answers null without) can skip asking, which would
// load the library into programs that only read documents.
bool opengl_library_is_loaded();
