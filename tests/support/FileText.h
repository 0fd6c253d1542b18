#pragma once
// The whole content of a file as a string; empty when it cannot be read.
#include <fstream>
#include <sstream>
#include <string>

inline std::string read_file_text(const std::string& path)
{
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}
