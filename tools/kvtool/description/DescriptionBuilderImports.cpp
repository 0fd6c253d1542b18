// DescriptionBuilderC: the import list (folders and imported files) and the stored
// payloads that are loaded once the whole list exists.
#include "description/DescriptionBuilderC.h"

#include "anim/ActiveSpanC.h"
#include "anim/AnimControllerC.h"
#include "anim/AnimFileKeyC.h"
#include "anim/AnimTcbKeyC.h"
#include "composition/CompositionC.h"
#include "composition/LayerTrackC.h"
#include "contracts/EffectBaseC.h"
#include "contracts/GizmoBaseC.h"
#include "CurrentDirectory.h"
#include "description/Base64.h"
#include "description/ClassLookup.h"
#include "description/DescriptionNames.h"
#include "description/ImageSettingsC.h"
#include "description/SceneFileContextC.h"
#include "description/SceneImportNotes.h"
#include "description/StoredPayload.h"
#include "DeviceSetC.h"
#include "GraphicsDriverC.h"
#include "imports/ImportableBaseC.h"
#include "imports/ImportHandleC.h"
#include "imports/ImportListC.h"
#include "params/ColorParameterC.h"
#include "params/FileParameterC.h"
#include "params/FloatParameterC.h"
#include "params/IntParameterC.h"
#include "params/ParameterC.h"
#include "params/TextParameterC.h"
#include "params/Vector2ParameterC.h"
#include "params/Vector3ParameterC.h"
#include "registry/ClassDescC.h"
#include "registry/ClassRegistryC.h"
#include "registry/WellKnownIds.h"
#include "session/ShowDocumentC.h"
#include "session/ToolSessionC.h"
#include "stream/ChunkReaderC.h"
#include "stream/ChunkWriterC.h"
#include "time/TimeBaseC.h"

#include <algorithm>
#include <cstdlib>
#include <climits>
#include <cmath>
#include <filesystem>
#include <set>

using nlohmann::json;

namespace {

// Limit on folder nesting. The top-level list is read at depth 0 and each folder reads its items
// one deeper, so 64 nested folders still build and a 65th folder's items fail.
const int MAX_FOLDER_DEPTH = 64;

} // namespace

// `parent` is the m_entries index of the enclosing folder, and items are built in list order. The
// first failing item stops the walk, with its error already recorded.
bool DescriptionBuilderC::build_imports(const json& items, const std::string& path, int parent, int depth)
{
  if (depth > MAX_FOLDER_DEPTH)
    return fail(path, "folders are nested more than " + std::to_string(MAX_FOLDER_DEPTH) + " deep");
  if (!items.is_array())
    return fail(path, "imports are a list of files, folders and importers");
  for (size_t i = 0; i < items.size(); ++i) {
    // Each element gets its own path, so an error points at the element rather than at the whole
    // list.
    if (!build_import(items[i], element(path, i), parent, depth))
      return false;
  }
  return true;
}

bool DescriptionBuilderC::build_import(const json& item, const std::string& path, int parent, int depth)
{
  // A bare string is shorthand for {"file": ...}. Recursing on the expanded object applies every
  // object rule to it, including an importer found by extension and a name taken from the file.
  if (item.is_string())
    return build_import(json{{"file", item}}, path, parent, depth);
  if (!item.is_object())
    return fail(path, "an import is a file name or an object");
  // Any object with "folder" is a folder whatever else it holds; build_folder then allows only
  // "folder" and "items".
  if (item.contains("folder"))
    return build_folder(item, path, parent, depth);
  // The error text also lists "folder" and "items", because those two were dispatched above and
  // are valid here.
  static const std::initializer_list<const char*> allowed = {"file",   "class",  "name", "settings", "stored_name",
                                                             "scene",  "source", "data", "add"};
  std::string unknown = unknown_key(item, allowed);
  if (!unknown.empty())
    return fail(member(path, unknown), "unknown entry (known: folder, items, " + allowed_list(allowed) + ")");

  std::string file;
  // An empty file name is refused like a non-text one. An empty `file` below means "no file
  // given".
  if (item.contains("file")) {
    if (!item["file"].is_string() || item["file"].get<std::string>().empty())
      return fail(member(path, "file"), "the file name must be a text");
    file = item["file"].get<std::string>();
  }
  PluginClass::ClassDescC* descriptor = nullptr;
  std::string name;
  // The class is resolved before the name. Both may fall back on `file`: the class through its
  // extension and the name through its file part.
  if (!find_import_class(item, path, file, descriptor) || !find_import_name(item, path, file, name))
    return false;

  // The static_cast below relies on find_import_class having already refused classes whose type is
  // not an importer.
  ObjectRootC* object = descriptor->create_instance();
  if (!object)
    return fail(path, "the importer could not be created");
  ImportableBaseC* importable = static_cast<ImportableBaseC*>(object);
  // The handle joins the document's import list before settings, stored data or the file are
  // checked. A later failure leaves it there, so cleanup depends on the failed build.
  ImportHandleC* handle = m_document->m_imports->add_importable(importable, 0);
  handle->set_parent(parent);
  handle->set_name(name.c_str());
  // An entry's position in m_entries is its number: load_stored resolves stored references by this
  // index, and folders and files adopted from scenes take numbers in the same sequence.
  m_entries.push_back(handle);
  // find_import_name has already refused duplicates, so this never replaces an existing entry.
  m_imports_by_name[name] = handle;

  // Only importers that ImageSettingsC::handles accepts take "settings"; any other importer fails
  // here even if its settings object is valid.
  if (item.contains("settings")) {
    std::string error;
    if (!ImageSettingsC::handles(descriptor))
      return fail(member(path, "settings"), std::string("importer \"") + trim_text(descriptor->get_name()) +
                                                "\" has no settings kvtool knows");
    if (!ImageSettingsC::apply(importable, item["settings"], error))
      return fail(member(path, "settings"), error);
  }
  // Entries with "data", "scene" or "source" are deferred to m_pending. Their payload can then
  // refer to imports declared later in the list, by name for "source" or by entry number in stored
  // patches.
  const bool stored = item.contains("data") || item.contains("scene") || item.contains("source");
  // "stored_name" needs a real file import: it is refused with any stored payload and when no
  // "file" was given.
  if (item.contains("stored_name") && (stored || file.empty()))
    return fail(member(path, "stored_name"), "a stored name belongs to an imported file");
  // "add" is accepted only on a file import whose importer class name is KEO_SCENE_CLASS_NAME.
  if (item.contains("add") && (stored || file.empty() || trim_text(descriptor->get_name()) != KEO_SCENE_CLASS_NAME))
    return fail(member(path, "add"), std::string("\"add\" belongs to a \"") + KEO_SCENE_CLASS_NAME +
                                         "\" import of a file");
  if (stored) {
    m_pending.push_back(PendingLoad{importable, path, item});
    return true;
  }
  if (!file.empty())
    return import_file(item, path, parent, importable, descriptor, file);
  // With neither a file nor a stored payload, the importer must be able to create empty content.
  // An entry with only "class" and "name" fails for importers that cannot.
  if (!importable->can_create_empty() || !importable->create_empty(nullptr))
    return fail(path, "importer \"" + trim_text(descriptor->get_name()) + "\" needs a \"file\"");
  return true;
}

// The folder is added with its index captured first, and that index becomes the parent of every
// item inside it. "items" is optional, so an empty folder is valid. Folders are not entered in
// m_imports_by_name, so names never find them and two folders may share a name.
bool DescriptionBuilderC::build_folder(const json& item, const std::string& path, int parent, int depth)
{
  std::string unknown = unknown_key(item, {"folder", "items"});
  if (!unknown.empty())
    return fail(member(path, unknown), "unknown entry of a folder (known: folder, items)");
  if (!item["folder"].is_string())
    return fail(member(path, "folder"), "the folder name must be a text");
  ImportHandleC* handle = m_document->m_imports->add_folder(item["folder"].get<std::string>().c_str(), 0);
  handle->set_parent(parent);
  const int number = static_cast<int>(m_entries.size());
  m_entries.push_back(handle);
  if (item.contains("items"))
    return build_imports(item["items"], member(path, "items"), number, depth + 1);
  return true;
}

// An explicit "class" wins over the file's extension. The not-an-importer error points at "class"
// only when the class was named explicitly.
bool DescriptionBuilderC::find_import_class(const json& item, const std::string& path, const std::string& file,
                                            PluginClass::ClassDescC*& descriptor)
{
  if (item.contains("class")) {
    std::string error;
    descriptor = find_class(m_registry, item["class"], error);
    if (!descriptor)
      return fail(member(path, "class"), error);
  } else if (!file.empty()) {
    descriptor = find_importer_for_file(m_registry, file);
    if (!descriptor)
      return fail(member(path, "file"), "no importer is registered for the extension of \"" + file +
                                            "\" (name one with \"class\")");
  } else {
    return fail(path, "an import needs a \"file\" or a \"class\"");
  }
  if (!class_type_is_importable(descriptor->get_class_type()))
    return fail(item.contains("class") ? member(path, "class") : path,
                std::string("class \"") + trim_text(descriptor->get_name()) + "\" is not an importer");
  return true;
}

bool DescriptionBuilderC::find_import_name(const json& item, const std::string& path, const std::string& file,
                                           std::string& name)
{
  // An explicit name must be non-empty text; without one, a file import is named by
  // ImportListC::file_part of its file.
  if (item.contains("name")) {
    if (!item["name"].is_string() || item["name"].get<std::string>().empty())
      return fail(member(path, "name"), "the name must be a non-empty text");
    name = item["name"].get<std::string>();
  } else if (!file.empty()) {
    name = ImportListC::file_part(file.c_str());
  } else {
    return fail(path, "an import without a file needs a \"name\"");
  }
  // The uniqueness check covers derived names as well as explicit ones. For example, "a/x.png" and
  // "b/x.png" collide if their file parts are equal, and one of them needs a "name".
  if (m_imports_by_name.count(name))
    return fail(path, "a second import named \"" + name + "\" (give one a different \"name\")");
  return true;
}

// Builds a bit mask from the "add" words. A missing "add" or an empty list yields 0, and repeated
// words are harmless because the flags are OR'ed together. A non-text element gets flag 0 and
// fails like an unknown word.
bool DescriptionBuilderC::read_scene_additions(const json& item, const std::string& path, int& additions)
{
  additions = 0;
  if (!item.contains("add"))
    return true;
  const json& words = item["add"];
  if (!words.is_array())
    return fail(member(path, "add"), "\"add\" is a list of \"camera\", \"light\" and \"material\"");
  for (size_t i = 0; i < words.size(); ++i) {
    const int flag = words[i].is_string() ? scene_addition_flag(words[i].get<std::string>()) : 0;
    if (!flag)
      return fail(element(member(path, "add"), i), "expected \"camera\", \"light\" or \"material\"");
    additions |= flag;
  }
  return true;
}

bool DescriptionBuilderC::import_file(const json& item, const std::string& path, int parent,
                                      ImportableBaseC* importable, PluginClass::ClassDescC* descriptor,
                                      const std::string& file)
{
  // The dependency is recorded as a path under the description's folder, and it is recorded before
  // the existence check, so a missing file still appears in get_dependencies.
  const std::string full = (std::filesystem::path(m_directory) / file).string();
  m_dependencies.push_back(full);
  std::error_code ignored;
  if (!std::filesystem::is_regular_file(file, ignored))
    return fail(member(path, "file"), "file \"" + file + "\" not found (looked in " + m_directory + ")");
  int additions = 0;
  // "add" is read only here, so it affects only file imports, as build_import already required.
  if (!read_scene_additions(item, path, additions))
    return false;
  // Files the imported file names (a scene's textures) are imported from beside it and
  // become entries of the same folder, after it.
  SceneFileContextC context(m_registry, m_document->m_imports, file);
  context.set_scene_additions(additions);
  // Runs before load_file so that a scene's custom-attribute keys see the composition's time base.
  prepare_default_effect(importable);
  const bool loaded = importable->load_file(file.c_str(), &context);
  // Adoption runs before the load result is checked, so handles the context already added get a
  // parent and entry number whether or not the load succeeded.
  adopt_context_files(context, parent);
  if (!loaded)
    return fail(member(path, "file"), "importer \"" + trim_text(descriptor->get_name()) + "\" could not read \"" +
                                          file + "\"");
  // The name passed here is derived the same way as in find_import_name. "name" was already
  // checked to be text there.
  report_scene(context, path, importable, file,
               item.contains("name") ? item["name"].get<std::string>() : ImportListC::file_part(file.c_str()));
  // The stored name is applied after the load, and only image importers (those
  // ImageSettingsC::handles accepts) may have one.
  if (item.contains("stored_name")) {
    std::string error;
    if (!ImageSettingsC::handles(descriptor))
      return fail(member(path, "stored_name"), "only the image importers' stored names can be set");
    if (!item["stored_name"].is_string())
      return fail(member(path, "stored_name"), "the stored name must be a text");
    if (!ImageSettingsC::set_stored_name(m_registry, importable, item["stored_name"].get<std::string>(), error))
      return fail(member(path, "stored_name"), error);
  }
  return true;
}

// Files brought along by an import get the importing file's parent and the next entry numbers, in
// the order the context added them. A name already taken keeps its first holder, so a texture with
// the same name as an earlier import does not redirect lookups to itself.
void DescriptionBuilderC::adopt_context_files(const SceneFileContextC& context, int parent)
{
  for (ImportHandleC* added : context.get_added()) {
    added->set_parent(parent);
    m_entries.push_back(added);
    const std::string added_name = added->get_name() ? added->get_name() : "";
    if (!added_name.empty() && !m_imports_by_name.count(added_name))
      m_imports_by_name[added_name] = added;
    // An added entry whose importable has a filename is also recorded as a dependency, under the
    // description's folder.
    if (const char* added_file = added->get_importable() ? added->get_importable()->get_filename() : nullptr)
      m_dependencies.push_back((std::filesystem::path(m_directory) / added_file).string());
  }
}

void DescriptionBuilderC::report_scene(const SceneFileContextC& context, const std::string& path,
                                       ImportableBaseC* importable, const std::string& file,
                                       const std::string& name)
{
  // Every message is prefixed with the description file and the entry's path, like the errors.
  const std::string where = m_file_name + ": " + path + ": ";
  for (const std::string& text : context.get_warnings())
    m_warnings.push_back(where + text);
  for (const std::string& text : context.get_notes())
    m_notes.push_back(where + text);
  // A negative camera count ends the report after the context's messages. The sub-material and
  // missing-camera warnings are produced only for importables that report a count.
  if (scene_camera_count(importable) < 0)
    return;
  for (const std::string& text : sub_material_warnings(file))
    m_warnings.push_back(where + text);
  if (scene_camera_count(importable) == 0)
    m_warnings.push_back(where + no_camera_text(name) +
                         " (ask for one with \"add\": [\"camera\", \"light\"])");
}

// The effect is created, initialised and released at once, so nothing is kept. The work is skipped
// when there is no descriptor, when its class type is not 1, when the composition is missing, or
// when creation fails.
void DescriptionBuilderC::prepare_default_effect(ImportableBaseC* importable)
{
  PluginClass::ClassDescC* descriptor = m_registry.find_class(importable->get_default_effect());
  CompositionC* composition = m_document->m_composition;
  if (!descriptor || descriptor->get_class_type() != 1 || !composition)
    return;
  ObjectRootC* object = descriptor->create_instance();
  if (!object)
    return;
  EffectBaseC* effect = static_cast<EffectBaseC*>(object);
  TimeBaseC time_base(composition->get_beats_per_minute(), composition->get_beat_divisions(),
                      composition->get_time_setting_a());
  effect->initialize(INITIALIZE_START, nullptr, &time_base);
  effect->release();
}

// Loads the chunks into the importable and then fills its reference slots. Each patch pairs a slot
// with an entry number; for example, number 3 becomes m_entries[3], the fourth entry built,
// counting folders and adopted files. A load result other than 0, a null slot, or a number outside
// m_entries fails the build.
bool DescriptionBuilderC::load_stored(ImportableBaseC* importable, const std::vector<uint8_t>& chunks,
                                      const std::string& path)
{
  std::vector<std::string> errors;
  std::vector<std::pair<ImportHandleC**, int>> patches;
  int result = load_from_payload(m_registry, importable, chunks, patches, errors);
  // Only the first of the payload loader's errors is quoted.
  if (result != 0)
    return fail(path, "the importer could not read its stored data (result " + std::to_string(result) + ")" +
                          (errors.empty() ? std::string() : ": " + errors.front()));
  for (const auto& patch : patches) {
    if (patch.second < 0 || patch.second >= static_cast<int>(m_entries.size()) || !patch.first)
      return fail(path, "the stored data refers to import entry " + std::to_string(patch.second) +
                            ", which does not exist");
    *patch.first = m_entries[patch.second];
  }
  return true;
}

// Loads one deferred entry from its "data", "scene" or "source". "data" must stand alone, and when
// both "scene" and "source" are present the scene branch runs. Because the whole import list
// exists by now, names and entry numbers in the payload can point anywhere in it.
bool DescriptionBuilderC::finish_pending(const PendingLoad& pending)
{
  const json& item = pending.description;
  ImportableBaseC* importable = pending.importable;
  std::vector<uint8_t> chunks;
  if (item.contains("data")) {
    if (item.contains("scene") || item.contains("source"))
      return fail(pending.path, "\"data\" cannot be combined with \"scene\" or \"source\"");
    // Both non-text data and text that decode_base64 rejects give the same error.
    if (!item["data"].is_string() || !decode_base64(item["data"].get<std::string>(), chunks))
      return fail(member(pending.path, "data"), "data must be base64 text");
    return load_stored(importable, chunks, member(pending.path, "data"));
  }
  if (item.contains("scene")) {
    if (importable->get_class_id() != CID_SCENE_IMPORT)
      return fail(member(pending.path, "scene"), std::string("a nested scene belongs to the \"Scene\" importer, not \"") +
                                                     importable->get_class_name() + "\"");
    // The nested scene is built into a temporary composition and serialised into `chunks`. The
    // composition is released whether either step succeeded or not.
    CompositionC* composition = new CompositionC(true);
    bool ok = build_composition(item["scene"], member(pending.path, "scene"), composition);
    if (ok)
      ok = scene_payload(composition, chunks) == 0;
    composition->release();
    if (!ok)
      return m_error.empty() ? fail(member(pending.path, "scene"), "the nested scene could not be stored") : false;
    return load_stored(importable, chunks, member(pending.path, "scene"));
  }
  if (importable->get_class_id() != CID_SCENE_TO_IMAGE)
    return fail(member(pending.path, "source"), std::string("a source scene belongs to the \"Scene to Image\" importer, not \"") +
                                                    importable->get_class_name() + "\"");
  ImportHandleC* source = nullptr;
  // A null "source" is allowed: it leaves `source` null and stores -1 as the source id.
  if (!find_import(item["source"], member(pending.path, "source"), source))
    return false;
  if (source && (!source->get_importable() || source->get_importable()->get_class_id() != CID_SCENE_IMPORT))
    return fail(member(pending.path, "source"), "the source must be a \"Scene\" import");
  // A missing name is stored as empty text; build_import already checked that "name", if given, is
  // text.
  std::string name = item.contains("name") ? item["name"].get<std::string>() : std::string();
  if (scene_to_image_payload(name, source ? source->get_id() : -1, chunks) != 0)
    return fail(pending.path, "the item could not be stored");
  return load_stored(importable, chunks, pending.path);
}
