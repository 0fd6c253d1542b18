// The PNG importer's load: the input is a PNG file; the importer reads it from a document
// the way a saved show stores it (without its 8-byte signature). The input's length picks
// the transparency mode and the row order, so every mode meets every kind of file.
#include "FuzzSupport.h"
#include "PngImportC.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size > (1u << 24))
    return 0;
  const size_t skip = size >= 8 ? 8 : 0;
  std::vector<uint8_t> settings(31, 0);
  settings[0] = static_cast<uint8_t>(size % 3 == 0 ? -1 : 0); // mipmap mode
  settings[1] = static_cast<uint8_t>(static_cast<int>(size % 9) - 3); // transparency mode
  const double gamma = 1.0;
  std::memcpy(&settings[2], &gamma, sizeof(gamma));
  settings[10] = static_cast<uint8_t>((size / 9) % 2); // orientation
  PngImportC importer;
  fuzz_load_object(importer, fuzz_importer_document(settings, data + skip, size - skip));
  importer.get_info();
  return 0;
}
