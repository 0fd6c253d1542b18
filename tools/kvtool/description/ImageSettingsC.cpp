/*
 * Maps the JSON settings of the built-in PNG and JPG importers onto the texture importer's
 * setters, and reads them back in the same form. Names in the small tables below work in both
 * directions: apply accepts a name or its integer, and describe writes the name wherever one
 * exists. export_bytes rebuilds the image file from the importer's stored data. set_stored_name
 * changes the stored file name by saving the importer to chunks, replacing one string chunk and
 * loading the chunks back into the same object. Each entry point first checks the class id, so the
 * static casts to TextureImportC and PngImportC rely on that check.
 */
#include "description/ImageSettingsC.h"

#include "BuiltinClassIds.h"
#include "description/StoredPayload.h"
#include "JpgImportC.h"
#include "PngImportC.h"
#include "registry/ClassRegistryC.h"
#include "session/ToolSessionC.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Written before the stored PNG data by export_bytes, so a PNG export is exactly 8 bytes longer
// than the stored data.
const uint8_t PNG_FILE_SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// One spelling accepted in JSON together with the mode constant it stands for.
struct NamedValue {
  const char* name;
  int value;
};

const NamedValue TRANSPARENCY_NAMES[] = {
    {"function", TRANSPARENCY_FUNCTION}, {"alpha", TRANSPARENCY_ALPHA},   {"solid", TRANSPARENCY_SOLID},
    {"stencil", TRANSPARENCY_STENCIL},   {"blend1", TRANSPARENCY_BLEND1}, {"blend2", TRANSPARENCY_BLEND2},
    {"blend3", TRANSPARENCY_BLEND3},     {"blend4", TRANSPARENCY_BLEND4}, {"blend5", TRANSPARENCY_BLEND5},
    {"blend6", TRANSPARENCY_BLEND6},     {"blend7", TRANSPARENCY_BLEND7}, {"blend8", TRANSPARENCY_BLEND8},
};
const NamedValue MIPMAP_NAMES[] = {
    {"none", MIPMAP_NONE}, {"filtered", MIPMAP_FILTERED}, {"point", MIPMAP_POINT}};

// Accepts a name (exact, case-sensitive match) or an integer equal to one of the table's values.
// Any other JSON type, or an integer outside the table, gives false and leaves out unchanged. For
// example, "alpha" and the integer value of TRANSPARENCY_ALPHA both yield TRANSPARENCY_ALPHA.
template <size_t N>
bool named_value(const nlohmann::json& value, const NamedValue (&names)[N], int& out)
{
  if (value.is_string()) {
    for (const NamedValue& entry : names) {
      if (value.get<std::string>() == entry.name) {
        out = entry.value;
        return true;
      }
    }
    return false;
  }
  if (value.is_number_integer()) {
    for (const NamedValue& entry : names) {
      if (value.get<long long>() == entry.value) {
        out = entry.value;
        return true;
      }
    }
  }
  return false;
}

// Falls back to the bare integer when the value has no name, so describe still reports a mode the
// table does not list.
template <size_t N>
nlohmann::json value_name(int value, const NamedValue (&names)[N])
{
  for (const NamedValue& entry : names) {
    if (entry.value == value)
      return entry.name;
  }
  return value;
}

// Joins the names in table order for error messages; MIPMAP_NAMES gives "none, filtered, point".
template <size_t N>
std::string choices(const NamedValue (&names)[N])
{
  std::string text;
  for (const NamedValue& entry : names)
    text += (text.empty() ? "" : ", ") + std::string(entry.name);
  return text;
}

} // namespace

// Compares descriptor pointers, so a registered class that merely shares an identifier does not
// qualify; null gives false.
bool ImageSettingsC::handles(PluginClass::ClassDescC* descriptor)
{
  return descriptor && (descriptor == get_png_import_desc() || descriptor == get_jpg_import_desc());
}

bool ImageSettingsC::handles(ClassRegistryC& registry, const ClassIdentC& class_id)
{
  return handles(registry.find_class(class_id));
}

namespace {
// Checks the importable's class id rather than its descriptor; the casts in apply, describe and
// export_bytes depend on this test.
bool is_image_importer(ImportableBaseC* importable)
{
  return importable &&
         (importable->get_class_id() == CID_PNG_IMPORT || importable->get_class_id() == CID_JPG_IMPORT);
}
} // namespace

bool ImageSettingsC::apply(ImportableBaseC* importable, const nlohmann::json& settings, std::string& error)
{
  if (!importable || !is_image_importer(importable)) {
    error = "this importer has no settings";
    return false;
  }
  if (!settings.is_object()) {
    error = "settings must be an object";
    return false;
  }
  // Keys are handled one by one, and each setter runs as soon as its value passes. On the first
  // bad key the function returns false, and the settings handled before it stay applied.
  const bool png = importable->get_class_id() == CID_PNG_IMPORT;
  TextureImportC* texture = static_cast<TextureImportC*>(importable);
  for (auto it = settings.begin(); it != settings.end(); ++it) {
    const std::string& key = it.key();
    const nlohmann::json& value = it.value();
    int number = 0;
    if (key == "transparency") {
      // The alpha mode is accepted only by the PNG importer. {"transparency":"alpha"} on a JPG
      // importer fails with the "(alpha only for PNG)" hint.
      if (!named_value(value, TRANSPARENCY_NAMES, number) || (number == TRANSPARENCY_ALPHA && !png)) {
        error = "transparency must be one of " + choices(TRANSPARENCY_NAMES) + (png ? "" : " (alpha only for PNG)");
        return false;
      }
      texture->set_transparency_mode(number);
    } else if (key == "mipmap") {
      if (!named_value(value, MIPMAP_NAMES, number)) {
        error = "mipmap must be one of " + choices(MIPMAP_NAMES);
        return false;
      }
      texture->set_mipmap_mode(number);
    } else if (key == "stencil") {
      // Exactly three integers, each from 0 to 255. [255, 0, 255] passes, while [256, 0, 0], [1.5,
      // 0, 0] or a two-element array fail.
      bool ok = value.is_array() && value.size() == 3;
      for (size_t i = 0; ok && i < 3; ++i)
        ok = value[i].is_number_integer() && value[i].get<long long>() >= 0 && value[i].get<long long>() <= 255;
      if (!ok) {
        error = "stencil must be [red, green, blue] with values 0 to 255";
        return false;
      }
      texture->set_stencil_color(value[0].get<int>(), value[1].get<int>(), value[2].get<int>());
    } else if (key == "gamma" && png) {
      if (!value.is_number()) {
        error = "gamma must be a number";
        return false;
      }
      static_cast<PngImportC*>(importable)->set_gamma(value.get<double>());
    } else if (key == "orientation" && png) {
      if (!value.is_number_integer() || value.get<long long>() < 0 || value.get<long long>() > 255) {
        error = "orientation must be an integer 0 to 255";
        return false;
      }
      static_cast<PngImportC*>(importable)->set_orientation(value.get<int>());
    } else {
      error = "unknown setting \"" + key + "\" (" +
              (png ? "transparency, mipmap, stencil, gamma, orientation" : "transparency, mipmap, stencil") + ")";
      return false;
    }
  }
  return true;
}

nlohmann::json ImageSettingsC::describe(ImportableBaseC* importable)
{
  // Stays an empty object for anything that is not an image importer.
  nlohmann::json settings = nlohmann::json::object();
  if (!importable || !is_image_importer(importable))
    return settings;
  TextureImportC* texture = static_cast<TextureImportC*>(importable);
  settings["transparency"] = value_name(texture->get_transparency_mode(), TRANSPARENCY_NAMES);
  settings["mipmap"] = value_name(texture->get_mipmap_mode(), MIPMAP_NAMES);
  const int* stencil = texture->get_stencil_color();
  settings["stencil"] = {stencil[0], stencil[1], stencil[2]};
  if (importable->get_class_id() == CID_PNG_IMPORT) {
    PngImportC* png = static_cast<PngImportC*>(importable);
    settings["gamma"] = png->get_gamma();
    settings["orientation"] = png->get_orientation();
  }
  return settings;
}

bool ImageSettingsC::export_bytes(ImportableBaseC* importable, std::vector<uint8_t>& bytes)
{
  if (!importable || !is_image_importer(importable))
    return false;
  TextureImportC* texture = static_cast<TextureImportC*>(importable);
  if (!texture->get_file_data())
    return false;
  // 8 for PNG, 0 for JPG. A PNG stored as 100 bytes exports as 108 bytes; for JPG the first memcpy
  // copies nothing.
  const size_t signature = importable->get_class_id() == CID_PNG_IMPORT ? sizeof(PNG_FILE_SIGNATURE) : 0;
  bytes.assign(signature + texture->get_file_size(), 0);
  std::memcpy(bytes.data(), PNG_FILE_SIGNATURE, signature);
  // Skips the copy for an empty file; the signature alone is still returned for a PNG.
  if (texture->get_file_size() > 0)
    std::memcpy(bytes.data() + signature, texture->get_file_data(), texture->get_file_size());
  return true;
}

bool ImageSettingsC::export_file(ImportableBaseC* importable, const std::string& path)
{
  std::vector<uint8_t> bytes;
  // No file is written when export_bytes fails.
  return export_bytes(importable, bytes) && write_whole_file(path, bytes.data(), bytes.size());
}

bool ImageSettingsC::set_stored_name(ClassRegistryC& registry, ImportableBaseC* importable, const std::string& name,
                                     std::string& error)
{
  // The chunk that holds the stored file name.
  const uint32_t FILE_NAME_CHUNK = 0x1000;
  if (!importable || !is_image_importer(importable)) {
    error = "only image importers store a file name kvtool can set";
    return false;
  }
  if (name.size() > 255) {
    error = "a stored name has at most 255 characters";
    return false;
  }
  std::vector<uint8_t> chunks;
  FilePatchList patches;
  std::vector<std::string> errors;
  // The name is changed by a round trip: serialise the importer to chunks, replace the string in
  // the name chunk, then load the chunks back into the same importable. A failure at any of the
  // three steps gives the same message.
  if (save_payload(importable, chunks) != 0 || !replace_string_chunk(chunks, FILE_NAME_CHUNK, name) ||
      load_from_payload(registry, importable, chunks, patches, errors) != 0) {
    error = "the stored name could not be set";
    return false;
  }
  return true;
}
