#pragma once
// Helpers of the keo tests: objects written into a one-chunk document and read back
// (OneChunkDocument.h), the shared test material's files.
#include "FileText.h"
#include "OneChunkDocument.h"

#include <cstdint>
#include <string>
#include <vector>

typedef std::vector<uint8_t> KeoBytes;

// The whole text of a file of the shared test material; empty when it is missing.
inline std::string read_testdata(const char* relative_path)
{
  return read_file_text(std::string(KOLVANE_TESTDATA_DIR) + "/" + relative_path);
}
