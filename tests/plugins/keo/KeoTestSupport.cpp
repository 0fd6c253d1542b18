/*
 * Reads a shared test-material file whole and in binary mode into a string.
 */
#include "KeoTestSupport.h"

#include <fstream>
#include <sstream>

std::string read_testdata(const char* relative_path)
{
  std::ifstream file(std::string(KOLVANE_TESTDATA_DIR) + "/" + relative_path, std::ios::binary);
  std::stringstream text;
  // A file that cannot be opened copies nothing, so the answer is empty.
  text << file.rdbuf();
  return text.str();
}
