// kvtool's description parser: the input is a show description (JSON with comments); it is
// built into a document with every built-in class, and a document that builds is written
// out as kvtool would store it. The position index that errors use also scans every input,
// whether the parser accepts it or not. Imported files are read from KOLVANE_FUZZ_DESCRIPTION_DIR
// (scripts/fuzz.sh points it at a folder of one-pixel copies of the show's pictures).
#include "description/DescriptionBuilderC.h"
#include "description/JsonPositionsC.h"
#include "FuzzSupport.h"
#include "player/BuiltinClasses.h"
#include "session/DocumentWriterC.h"
#include "session/ShowDocumentC.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size > (1u << 20))
    return 0;
  static ClassRegistryC* const registry = [] {
    ClassRegistryC* made = new ClassRegistryC();
    register_builtin_classes(*made);
    return made;
  }();
  static const std::string directory = [] {
    const char* given = std::getenv("KOLVANE_FUZZ_DESCRIPTION_DIR");
    return std::string(given && *given ? given : ".");
  }();
  const std::string text(reinterpret_cast<const char*>(data), size);
  JsonPositionsC(text).describe("/composition/layers/0");
  ShowDocumentC document;
  DescriptionBuilderC builder(*registry);
  if (builder.build_text(text, "fuzz.json", directory, document)) {
    std::vector<uint8_t> stored;
    DocumentWriterC::write_memory(document, stored);
  }
  return 0;
}
