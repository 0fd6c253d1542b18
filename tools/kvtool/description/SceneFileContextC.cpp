/*
 * Resolves files that a scene importer asks for, and records what happened. get_file_handle tries
 * the import list first, then the importing file's folder (matching in any case). It then imports
 * the found file with the importer chosen for it, or, when no importer fits and the filters allow
 * any image, converts it to PNG through import_converted. Each added handle goes to m_added;
 * m_added also lets a picture that was already converted be found again by its PNG name. Warnings
 * and notes collect in order for the caller. Questions to the user get fixed answers.
 */
#include "description/SceneFileContextC.h"

#include "description/ClassLookup.h"
#include "description/ImageSettingsC.h"
#include "description/TextureConverterC.h"
#include "imports/ImportableBaseC.h"
#include "imports/ImportHandleC.h"
#include "imports/ImportListC.h"
#include "imports/ImportListContextC.h"
#include "registry/ClassDescC.h"
#include "registry/ClassRegistryC.h"
#include "registry/WellKnownIds.h"
#include "session/ToolSessionC.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <unistd.h>
#include <strings.h>

namespace {

// A file in the system's temporary folder, removed with the object.
class TemporaryFileC {
public:
  // mkstemps replaces XXXXXX and keeps the last name.size()+1 characters ("-" plus the name), so
  // the file keeps the name's extension. When temp_directory_path fails, /tmp is used. When no
  // file can be made, the path stays empty and write returns false.
  explicit TemporaryFileC(const std::string& name)
  {
    std::error_code error;
    std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    std::string pattern = ((error ? std::filesystem::path("/tmp") : folder) / ("kvtool-XXXXXX-" + name)).string();
    const int descriptor = mkstemps(pattern.data(), static_cast<int>(name.size()) + 1);
    if (descriptor >= 0) {
      ::close(descriptor);
      m_path = pattern;
    }
  }
  // Removes the file when the object goes away, which is after the importer has read it.
  ~TemporaryFileC()
  {
    if (!m_path.empty())
      std::remove(m_path.c_str());
  }
  TemporaryFileC(const TemporaryFileC&) = delete;
  TemporaryFileC& operator=(const TemporaryFileC&) = delete;
  bool write(const std::vector<uint8_t>& bytes)
  {
    return !m_path.empty() && write_whole_file(m_path, bytes.data(), bytes.size());
  }
  const std::string& path() const { return m_path; }

private:
  std::string m_path;
};

} // namespace

SceneFileContextC::SceneFileContextC(ClassRegistryC& registry, ImportListC* list, const std::string& importing_file,
                                     int reload_answer)
    : m_registry(registry), m_list(list), m_reload_answer(reload_answer)
{
  // For "scene.ase" with no folder part this is "", which find_beside treats as ".".
  m_folder = std::filesystem::path(importing_file).parent_path().string();
}

std::string SceneFileContextC::find_beside(const std::string& folder, const std::string& base_name)
{
  // An empty base name matches nothing.
  if (base_name.empty())
    return std::string();
  const std::filesystem::path directory = folder.empty() ? std::filesystem::path(".") : std::filesystem::path(folder);
  std::error_code error;
  // An exact name first, then any entry whose name differs only in case (the listing is
  // sorted, so the choice among several does not depend on the file system's order).
  const std::filesystem::path exact = directory / base_name;
  if (std::filesystem::is_regular_file(exact, error))
    return folder.empty() ? base_name : exact.string();
  std::vector<std::string> names;
  // Stops quietly at the first listing error; whatever was matched by then is still used.
  for (std::filesystem::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (strcasecmp(name.c_str(), base_name.c_str()) == 0 && std::filesystem::is_regular_file(it->path(), error))
      names.push_back(name);
  }
  if (names.empty())
    return std::string();
  std::sort(names.begin(), names.end());
  return folder.empty() ? names.front() : (directory / names.front()).string();
}

ImportHandleC* SceneFileContextC::get_file_handle(const char* path, SuperClassIdent super_class_filter,
                                                  ClassIdentC class_filter)
{
  if (!m_list || !path)
    return nullptr;
  ImportListContextC in_list(m_list);
  // An entry already in the import list wins over any file on disk.
  if (ImportHandleC* handle = in_list.get_file_handle(path, super_class_filter, class_filter))
    return handle;
  const std::string base_name = ImportListC::file_part(path);
  const std::string file = find_beside(m_folder, base_name);
  if (file.empty()) {
    m_warnings.push_back("texture \"" + std::string(path) + "\" not found: looked for \"" + base_name +
                         "\" (any case) among the import list's files and in the folder \"" +
                         (m_folder.empty() ? std::string(".") : m_folder) + "\"");
    return nullptr;
  }
  PluginClass::ClassDescC* descriptor = find_importer_for_file(m_registry, file);
  // Conversion is tried only when no importer is registered for the file and the request allows
  // any image class.
  if (!descriptor && (super_class_filter == SC_NONE || super_class_filter == SC_IMAGE) && class_filter == CID_NONE)
    return import_converted(path, file);
  if (!descriptor || !(super_class_filter == SC_NONE || descriptor->get_super_class_id() == super_class_filter) ||
      !(class_filter == CID_NONE || descriptor->get_class_id() == class_filter)) {
    m_warnings.push_back("texture \"" + std::string(path) + "\": \"" + file + "\" has no image importer");
    return nullptr;
  }
  ObjectRootC* object = descriptor->create_instance();
  if (!object)
    return nullptr;
  ImportableBaseC* importable = static_cast<ImportableBaseC*>(object);
  // The instance is released here because it is not yet in the list; after add_importable the list
  // owns it.
  if (!importable->load_file(file.c_str(), nullptr)) {
    importable->release();
    m_warnings.push_back("texture \"" + std::string(path) + "\": importer \"" + trim_text(descriptor->get_name()) +
                         "\" could not read \"" + file + "\"");
    return nullptr;
  }
  ImportHandleC* handle = m_list->add_importable(importable, 0);
  handle->set_name(ImportListC::file_part(file.c_str()));
  m_added.push_back(handle);
  return handle;
}

ImportHandleC* SceneFileContextC::import_converted(const std::string& path, const std::string& file)
{
  // A picture asked for again (by another material) is the entry converted before.
  const std::string name = TextureConverterC::png_name(file);
  // The handle is looked up by the converted PNG name, so two materials naming the same picture
  // share one entry.
  for (ImportHandleC* added : m_added) {
    if (added->get_name() && name == added->get_name())
      return added;
  }
  std::vector<uint8_t> png;
  std::string error;
  // Looked up by the ".png" name, so this finds the importer registered for PNG files.
  PluginClass::ClassDescC* descriptor = find_importer_for_file(m_registry, name);
  if (!descriptor || !TextureConverterC::convert(file, png, error)) {
    m_warnings.push_back("texture \"" + path + "\": \"" + file + "\" cannot be converted to PNG: " +
                         (descriptor ? error : std::string("no PNG importer is registered")));
    return nullptr;
  }
  // The PNG importer reads files: the PNG goes through a temporary file, and the importer
  // then stores the converted name.
  TemporaryFileC temporary(name);
  ImportableBaseC* importable = static_cast<ImportableBaseC*>(descriptor->create_instance());
  if (!importable || !temporary.write(png) || !importable->load_file(temporary.path().c_str(), nullptr) ||
      !ImageSettingsC::set_stored_name(m_registry, importable, name, error)) {
    if (importable)
      importable->release();
    m_warnings.push_back("texture \"" + path + "\": the PNG converted from \"" + file + "\" could not be imported");
    return nullptr;
  }
  ImportHandleC* handle = m_list->add_importable(importable, 0);
  handle->set_name(name.c_str());
  m_added.push_back(handle);
  m_notes.push_back("texture \"" + path + "\": converted \"" + file + "\" to PNG with stb_image (libstb; the player " +
                    "reads PNG and JPG only), stored as \"" + name + "\"");
  return handle;
}

void SceneFileContextC::add_note(const char* text)
{
  if (text && *text)
    m_notes.push_back(text);
}

bool SceneFileContextC::can_show_message_boxes()
{
  // Always false: no message box can be waited on.
  return false;
}

int SceneFileContextC::ask_reload_attributes(bool* remember)
{
  // remember is cleared, so each reload question gets m_reload_answer again.
  if (remember)
    *remember = false;
  return m_reload_answer;
}
