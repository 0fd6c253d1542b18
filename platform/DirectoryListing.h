#pragma once
#include <string>
#include <vector>

// Names (without directory) of the regular files in the directory whose names match the
// shell pattern, sorted byte-wise so that the order is stable across machines.
// A missing or unreadable directory gives an empty list.
std::vector<std::string> list_directory(const char* directory, const char* pattern);
