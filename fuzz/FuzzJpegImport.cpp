// The JPEG importer's load: the input is a JPEG file; the importer reads it from a document
// the way a saved show stores it. The input's length picks the transparency mode.
#include "FuzzSupport.h"
#include "JpgImportC.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size > (1u << 24))
    return 0;
  std::vector<uint8_t> settings(21, 0);
  settings[0] = static_cast<uint8_t>(size % 3 == 0 ? -1 : 0); // mipmap mode
  settings[1] = static_cast<uint8_t>(static_cast<int>(size % 9) - 3); // transparency mode
  JpgImportC importer;
  fuzz_load_object(importer, fuzz_importer_document(settings, data, size));
  importer.get_info();
  return 0;
}
