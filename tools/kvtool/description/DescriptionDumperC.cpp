/*
 * Turns a loaded session's music, devices, import list and composition into an ordered JSON
 * description, and queues the binary files that description refers to. dump clears per-run state
 * and gives each import handle its list index as id, plus a reference name, before anything else
 * is described, so file parameters found later can be written as names through handle_name.
 * Top-level imports are described recursively through folders. Image imports become files, with
 * unique paths from file_target, queued through add_file. Scene and scene-to-image imports are
 * read back into structured form when their payloads parse, and other imports become base64 data.
 * write_files puts the queued files on disk after dump; to_text renders the JSON.
 */
#include "description/DescriptionDumperC.h"

#include "anim/ActiveSpanC.h"
#include "anim/AnimControllerC.h"
#include "anim/AnimFileKeyC.h"
#include "anim/AnimTcbKeyC.h"
#include "composition/CompositionC.h"
#include "contracts/EffectBaseC.h"
#include "contracts/GizmoBaseC.h"
#include "description/Base64.h"
#include "description/ClassLookup.h"
#include "description/DescriptionNames.h"
#include "description/ImageSettingsC.h"
#include "description/StoredPayload.h"
#include "DeviceSetC.h"
#include "GraphicsDriverC.h"
#include "imports/ImportableBaseC.h"
#include "imports/ImportHandleC.h"
#include "imports/ImportListC.h"
#include "registry/ClassDescC.h"
#include "registry/ClassRegistryC.h"
#include "registry/WellKnownIds.h"
#include "session/ToolSessionC.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

using json = nlohmann::ordered_json;

namespace {

// Caps describe_import's recursion; a deeper folder sets m_error instead of recursing further.
const int MAX_FOLDER_DEPTH = 64;

// Whether a stored name can be used as a path below the description's folder.
bool plain_relative(const std::string& name)
{
  // Empty names, absolute names, backslashes and colons are rejected, as are "." and ".." parts,
  // so "tex/wood.png" passes while "C:\\tex\\a.png" and "../a.png" fail.
  if (name.empty() || name[0] == '/' || name.find('\\') != std::string::npos || name.find(':') != std::string::npos)
    return false;
  for (const auto& part : std::filesystem::path(name)) {
    if (part == ".." || part == ".")
      return false;
  }
  return true;
}

// Indents two spaces per level and puts each member of an object, or each element of an array that
// holds objects or arrays, on its own line. An array of scalars stays on one line, e.g. [1, 2, 3],
// and empty containers and scalars use dump. error_handler_t::replace substitutes invalid UTF-8
// instead of throwing.
void write_text(const json& value, int depth, std::string& out)
{
  // At depth 0 members are indented two spaces and the closing bracket sits at column 0.
  const std::string indent(static_cast<size_t>(depth + 1) * 2, ' ');
  const std::string closing(static_cast<size_t>(depth) * 2, ' ');
  if (value.is_object() && !value.empty()) {
    out += "{\n";
    size_t i = 0;
    for (auto it = value.begin(); it != value.end(); ++it, ++i) {
      out += indent + json(it.key()).dump() + ": ";
      write_text(it.value(), depth + 1, out);
      out += i + 1 < value.size() ? ",\n" : "\n";
    }
    out += closing + "}";
    return;
  }
  if (value.is_array() && !value.empty()) {
    bool plain = true;
    for (const json& element : value)
      plain = plain && !element.is_structured();
    if (plain) {
      out += "[";
      for (size_t i = 0; i < value.size(); ++i)
        out += (i ? ", " : "") + value[i].dump(-1, ' ', false, json::error_handler_t::replace);
      out += "]";
      return;
    }
    out += "[\n";
    for (size_t i = 0; i < value.size(); ++i) {
      out += indent;
      write_text(value[i], depth + 1, out);
      out += i + 1 < value.size() ? ",\n" : "\n";
    }
    out += closing + "]";
    return;
  }
  out += value.dump(-1, ' ', false, json::error_handler_t::replace);
}

} // namespace

std::string DescriptionDumperC::to_text(const json& description)
{
  std::string out;
  write_text(description, 0, out);
  return out + "\n";
}

DescriptionDumperC::DescriptionDumperC(ClassRegistryC& registry) : m_registry(registry), m_imports(nullptr) {}

DescriptionDumperC::~DescriptionDumperC()
{
  // Effects made by fresh_effect belong to the dumper and are released only here.
  for (EffectBaseC* effect : m_fresh)
    effect->release();
}

// Keeps one newly created instance per class id in m_fresh, found by a linear search. Returns null
// when the class is not registered, is not an effect, or cannot be created.
EffectBaseC* DescriptionDumperC::fresh_effect(EffectBaseC* effect)
{
  for (EffectBaseC* fresh : m_fresh) {
    if (fresh->get_class_id() == effect->get_class_id())
      return fresh;
  }
  PluginClass::ClassDescC* descriptor = m_registry.find_class(effect->get_class_id());
  if (!descriptor || descriptor->get_class_type() != CLASS_TYPE_EFFECT)
    return nullptr;
  ObjectRootC* object = descriptor->create_instance();
  if (!object)
    return nullptr;
  m_fresh.push_back(static_cast<EffectBaseC*>(object));
  return m_fresh.back();
}

// A null handle gives JSON null silently. A handle with no name from dump, such as a folder or a
// handle outside the list, gives null and a warning.
json DescriptionDumperC::handle_name(ImportHandleC* handle)
{
  if (!handle)
    return json();
  auto found = m_names.find(handle);
  if (found != m_names.end())
    return found->second;
  m_warnings.push_back("a file reference points outside the import list; written as null");
  return json();
}

bool DescriptionDumperC::dump(const std::string& music, DeviceSetC* devices, ImportListC* imports,
                              CompositionC* composition, const std::string& directory, const std::string& stem,
                              json& out)
{
  // Clearing every per-run member lets one dumper be reused, and clearing m_files keeps an earlier
  // run's files out of write_files.
  m_error.clear();
  m_warnings.clear();
  m_names.clear();
  m_written.clear();
  m_files.clear();
  m_imports = imports;
  m_directory = directory.empty() ? "." : directory;
  m_stem = stem;
  out = json::object();
  out["music"] = music;

  json device_list = json::array();
  if (devices) {
    for (int i = 0; i < devices->get_device_count(); ++i) {
      GraphicsDriverC* device = devices->get_device_at(i);
      if (device)
        device_list.push_back(json(class_reference(m_registry, device->get_class_id(), device->get_class_name())));
    }
  }
  // Unless m_full is set, a device list that is exactly the single default driver is left out, and
  // so is empty music.
  if (m_full || device_list != json::array({"OpenGL Device Driver"}))
    out["devices"] = device_list;
  if (!m_full && music.empty())
    out.erase("music");

  if (imports) {
    // Names first: file parameters anywhere refer to them.
    const std::vector<std::string> names = import_reference_names(imports);
    for (int i = 0; i < imports->get_handle_count(); ++i) {
      ImportHandleC* handle = imports->get_handle(i);
      handle->set_id(i);
      // Folders get no name, so a file reference to a folder is written as null by handle_name.
      if (!(handle->get_flags() & IMPORT_FLAG_FOLDER))
        m_names[handle] = names[static_cast<size_t>(i)];
    }
    json list = json::array();
    for (int i = 0; i < imports->get_handle_count(); ++i) {
      const int parent = imports->get_handle(i)->get_parent();
      // Entries inside a folder are described with it; any other parent counts as the top.
      if (parent < 0 || parent >= i || !(imports->get_handle(parent)->get_flags() & IMPORT_FLAG_FOLDER)) {
        json item = describe_import(i, 0);
        // The first error stops the dump, leaving out partly filled.
        if (!m_error.empty())
          return false;
        list.push_back(item);
      }
    }
    out["imports"] = list;
  }
  if (composition)
    out["composition"] = describe_composition(composition, false);
  return m_error.empty();
}

std::string DescriptionDumperC::file_target(const std::string& stored_name)
{
  // A plain relative name is kept. Any other name goes under "<stem>.files/" by its file part, and
  // if that is still not plain, the path "<stem>.files/file" is used.
  std::string target = plain_relative(stored_name) ? stored_name
                                                   : m_stem + ".files/" + ImportListC::file_part(stored_name.c_str());
  if (!plain_relative(target))
    target = m_stem + ".files/file";
  std::string candidate = target;
  // Numbering always starts from target, so repeats of "show.files/a.png" become
  // "show.files/2_a.png", then "show.files/3_a.png", not "3_2_a.png".
  for (int n = 2; m_written.count(candidate); ++n) {
    std::filesystem::path p(target);
    candidate = (p.parent_path() / (std::to_string(n) + "_" + p.filename().string())).string();
  }
  m_written.insert(candidate);
  return candidate;
}

json DescriptionDumperC::describe_import(int index, int depth)
{
  ImportHandleC* handle = m_imports->get_handle(index);
  if (handle->get_flags() & IMPORT_FLAG_FOLDER) {
    json items = json::array();
    if (depth >= MAX_FOLDER_DEPTH) {
      m_error = "import folders are nested more than " + std::to_string(MAX_FOLDER_DEPTH) + " deep";
      return json();
    }
    // Children are found only among later handles, matching dump's rule that a parent comes before
    // its entries.
    for (int i = index + 1; i < m_imports->get_handle_count(); ++i) {
      if (m_imports->get_handle(i)->get_parent() == index)
        items.push_back(describe_import(i, depth + 1));
    }
    json folder{{"folder", handle->get_name() ? handle->get_name() : ""}};
    if (!items.empty())
      folder["items"] = items;
    return folder;
  }
  ImportableBaseC* importable = handle->get_importable();
  const std::string name = m_names[handle];
  if (!importable)
    return json{{"name", name}};
  const ClassIdentC class_id = importable->get_class_id();
  json item = json::object();

  if (ImageSettingsC::handles(m_registry, class_id)) {
    const std::string stored = importable->get_filename() ? importable->get_filename() : "";
    const std::string target = file_target(stored);
    std::filesystem::path full = std::filesystem::path(m_directory) / target;
    std::vector<uint8_t> bytes;
    // On failure the partial item is returned and m_error is set; dump stops after the current
    // top-level item.
    if (!ImageSettingsC::export_bytes(importable, bytes)) {
      m_error = "import \"" + name + "\" holds no file data to write to " + full.string();
      return item;
    }
    add_file(full.string(), std::move(bytes));
    item["file"] = target;
    // A stored name that is no plain relative path (a Windows path, say) is kept as is.
    if (target != stored)
      item["stored_name"] = stored;
    PluginClass::ClassDescC* by_extension = find_importer_for_file(m_registry, target);
    // The class is written only when the importer chosen by the target's extension differs, so
    // reading back by extension yields the same class.
    if (!by_extension || by_extension->get_class_id() != class_id)
      item["class"] = json(class_reference(m_registry, class_id, importable->get_class_name()));
    // The name is written only when it differs from the target's file part.
    if (name != ImportListC::file_part(target.c_str()))
      item["name"] = name;
    item["settings"] = json(ImageSettingsC::describe(importable));
    return item;
  }

  item["class"] = json(class_reference(m_registry, class_id, importable->get_class_name()));
  item["name"] = name;
  std::vector<uint8_t> chunks;
  if (save_payload(importable, chunks) != 0) {
    m_error = "import \"" + name + "\" could not be stored";
    return item;
  }
  FilePatchList patches;
  std::vector<std::string> errors;
  // Scene payloads record file references as pointer and import-index pairs; this points each one
  // at the handle in m_imports, skipping indices outside the list, so describe_composition can
  // name them.
  auto resolve = [this, &patches]() {
    for (const auto& patch : patches) {
      if (patch.first && patch.second >= 0 && patch.second < m_imports->get_handle_count())
        *patch.first = m_imports->get_handle(patch.second);
    }
  };
  if (class_id == CID_SCENE_IMPORT) {
    CompositionC* scene = new CompositionC(true);
    if (read_scene_payload(m_registry, chunks, scene, patches, errors) == 0) {
      resolve();
      item["scene"] = describe_composition(scene, true);
      scene->release();
      return item;
    }
    // If the scene payload cannot be read, the import falls through to raw data below.
    scene->release();
  } else if (class_id == CID_SCENE_TO_IMAGE) {
    std::string stored_name;
    int source = -1;
    // A source reference replaces the data only when the payload reads and its stored name matches
    // the import's name; otherwise the raw payload is kept.
    if (read_scene_to_image_payload(chunks, stored_name, source) == 0 && stored_name == name) {
      item["source"] = source >= 0 && source < m_imports->get_handle_count() ? handle_name(m_imports->get_handle(source))
                                                                               : json();
      return item;
    }
  }
  // Fallback: the stored chunks are written as base64 text.
  item["data"] = encode_base64(chunks.data(), chunks.size());
  return item;
}

void DescriptionDumperC::add_file(const std::string& path, std::vector<uint8_t> bytes)
{
  m_files.emplace_back(path, std::move(bytes));
}

bool DescriptionDumperC::write_files(bool replace)
{
  // Every file is checked before any is written: a refusal leaves the folder as it was.
  if (!replace) {
    for (const auto& file : m_files) {
      std::vector<uint8_t> existing;
      std::error_code ignored;
      if (!std::filesystem::exists(file.first, ignored))
        continue;
      // An existing file with identical bytes is accepted, so writing an unchanged description
      // again does not fail; a file that cannot be read counts as differing.
      if (!read_whole_file(file.first, existing) || existing != file.second) {
        m_error = file.first + ": the file exists and differs (--force replaces it)";
        return false;
      }
    }
  }
  for (const auto& file : m_files) {
    std::error_code ignored;
    const std::filesystem::path parent = std::filesystem::path(file.first).parent_path();
    if (!parent.empty())
      std::filesystem::create_directories(parent, ignored);
    if (!write_whole_file(file.first, file.second.data(), file.second.size())) {
      m_error = "cannot write " + file.first;
      return false;
    }
  }
  return true;
}
