#pragma once
#include <cstddef>

// Copies the current directory into the buffer; false when it does not fit or cannot be read.
bool get_current_directory(char* buffer, size_t size);

// Makes the directory current; false on failure.
bool set_current_directory(const char* path);
