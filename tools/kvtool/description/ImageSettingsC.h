#pragma once
// ImageSettingsC: the one place where kvtool knows specific importer classes: the settings
// of the built-in image importers (transparency mode, mipmap mode, stencil colour, and for
// PNG gamma and orientation), set through the texture importer's own setters before the
// file is read, and the stored image file written back out for a dump. Everything else
// about importers goes through the generic importable interface.
//
// Failure: apply answers false with a reason for an unknown setting or a bad value.
#include "registry/ClassIdentC.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

class ClassRegistryC;
class ImportableBaseC;
namespace PluginClass {
class ClassDescC;
}

class ImageSettingsC {
public:
  // Whether objects of the class are the program's own image importers: the class is the
  // built-in descriptor, not merely one that answers the same identifier. Callers check
  // this before handing an importable to the operations below.
  static bool handles(PluginClass::ClassDescC* descriptor);
  // The same for an identifier as the registry resolves it.
  static bool handles(ClassRegistryC& registry, const ClassIdentC& class_id);
  static bool apply(ImportableBaseC* importable, const nlohmann::json& settings, std::string& error);
  // Every setting of the importer, in the form apply reads.
  static nlohmann::json describe(ImportableBaseC* importable);
  // Writes the image file as it was imported (the PNG importer stores it without its
  // signature). False when the importer holds no file data or the file cannot be written.
  static bool export_file(ImportableBaseC* importable, const std::string& path);
  // The same bytes in memory. False when the importer holds no file data.
  static bool export_bytes(ImportableBaseC* importable, std::vector<uint8_t>& bytes);
  // Makes the importer store the given file name instead of the one it was read from (the
  // name lives in the importer's chunk 0x1000). False with a reason on failure.
  static bool set_stored_name(ClassRegistryC& registry, ImportableBaseC* importable, const std::string& name,
                              std::string& error);
};
