/*
 * Resolves files that an imported scene refers to, for an import that runs without a user. A
 * request is first answered from the existing import list. Otherwise the file is searched for in
 * the importing file's folder, by exact name and then ignoring case. It is created and loaded
 * through the registry's importer for that file, added to the list, and remembered in m_added.
 * Message boxes are refused, and the reload question always gets the answer fixed at construction.
 */
#include "SceneFileContextC.h"

#include "ClassLookup.h"
#include "imports/ImportableBaseC.h"
#include "imports/ImportHandleC.h"
#include "imports/ImportListC.h"
#include "imports/ImportListContextC.h"
#include "registry/ClassDescC.h"
#include "registry/ClassRegistryC.h"
#include "registry/WellKnownIds.h"

#include <algorithm>
#include <filesystem>
#include <strings.h>

SceneFileContextC::SceneFileContextC(ClassRegistryC& registry, ImportListC* list, const std::string& importing_file,
                                     int reload_answer)
    : m_registry(registry), m_list(list), m_reload_answer(reload_answer)
{
  // Referenced files are looked up beside the importing file, whatever folder the reference itself
  // named.
  m_folder = std::filesystem::path(importing_file).parent_path().string();
}

// Returns the path of base_name in folder, or an empty string when it is not there. An empty
// folder means the current directory, and then the bare name is returned.
std::string SceneFileContextC::find_beside(const std::string& folder, const std::string& base_name)
{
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
  for (std::filesystem::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (strcasecmp(name.c_str(), base_name.c_str()) == 0 && std::filesystem::is_regular_file(it->path(), error))
      names.push_back(name);
  }
  if (names.empty())
    return std::string();
  // Among case-insensitive matches the smallest in byte order wins. For example, "Tex.PNG" with
  // "tex.png" and "TEX.png" present picks "TEX.png".
  std::sort(names.begin(), names.end());
  return folder.empty() ? names.front() : (directory / names.front()).string();
}

// SC_NONE and CID_NONE accept any importer. Any other filter value must equal the found importer's
// id, or nothing is created.
ImportHandleC* SceneFileContextC::get_file_handle(const char* path, SuperClassIdent super_class_filter,
                                                  ClassIdentC class_filter)
{
  if (!m_list || !path)
    return nullptr;
  ImportListContextC in_list(m_list);
  if (ImportHandleC* handle = in_list.get_file_handle(path, super_class_filter, class_filter))
    return handle;
  // Only the file part of the requested path is used for the search.
  const std::string file = find_beside(m_folder, ImportListC::file_part(path));
  if (file.empty())
    return nullptr;
  PluginClass::ClassDescC* descriptor = find_importer_for_file(m_registry, file);
  if (!descriptor || !(super_class_filter == SC_NONE || descriptor->get_super_class_id() == super_class_filter) ||
      !(class_filter == CID_NONE || descriptor->get_class_id() == class_filter))
    return nullptr;
  ObjectRootC* object = descriptor->create_instance();
  if (!object)
    return nullptr;
  ImportableBaseC* importable = static_cast<ImportableBaseC*>(object);
  // A file that fails to load has its new importer released, and nothing is added to the list.
  if (!importable->load_file(file.c_str(), nullptr)) {
    importable->release();
    return nullptr;
  }
  // The handle is named after the file's name without its folder.
  ImportHandleC* handle = m_list->add_importable(importable, 0);
  handle->set_name(ImportListC::file_part(file.c_str()));
  m_added.push_back(handle);
  return handle;
}

// Always false, since the import runs without a user to see a message box.
bool SceneFileContextC::can_show_message_boxes()
{
  return false;
}

// Always answers with the fixed reload_answer and asks the caller not to remember it.
int SceneFileContextC::ask_reload_attributes(bool* remember)
{
  if (remember)
    *remember = false;
  return m_reload_answer;
}
