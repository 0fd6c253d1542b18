#pragma once
// SceneFileContextC: the import context kvtool gives an importer whose file names further
// files (a 3D scene naming its textures). A named file is taken from the import list when an
// entry of that file name is there already; otherwise it is looked for by its base name,
// without regard to case, in the folder of the importing file, imported through the
// importer registered for its extension and appended to the list. A picture in a format
// without importer (BMP, TGA, ...) is converted to PNG (TextureConverterC) and appended as
// a "PNG Image" stored under the base name with ".png". A file that is not found gets no
// handle (the importer's own "not found" case) and a warning that names the places looked
// in. Messages never wait for a user; the reload question of a scene gets the answer given
// on the command line; the scene additions asked for are answered, and the importer's
// notes about them kept.
//
// Ownership: refers to the registry and the list; the importables it makes belong to the
// list from the moment they are added.
#include "imports/ImportContextC.h"

#include <string>
#include <vector>

class ClassRegistryC;
class ImportListC;

class SceneFileContextC : public ImportContextC {
public:
  SceneFileContextC(ClassRegistryC& registry, ImportListC* list, const std::string& importing_file,
                    int reload_answer = RELOAD_KEEP_ATTRIBUTES);

  ImportHandleC* get_file_handle(const char* path, SuperClassIdent super_class_filter,
                                 ClassIdentC class_filter) override;
  bool can_show_message_boxes() override;
  int ask_reload_attributes(bool* remember) override;
  int get_scene_additions() override { return m_scene_additions; }
  void add_note(const char* text) override;

  // The SceneAdditions flags the importer is asked for (none by default).
  void set_scene_additions(int additions) { m_scene_additions = additions; }
  // What was added or converted, and what could not be found or read, in order.
  const std::vector<std::string>& get_notes() const { return m_notes; }
  const std::vector<std::string>& get_warnings() const { return m_warnings; }

  // The handles this context appended to the list, in order.
  const std::vector<ImportHandleC*>& get_added() const { return m_added; }

  // The file of that base name (any case) in the folder, or "" when there is none.
  static std::string find_beside(const std::string& folder, const std::string& base_name);

private:
  // A picture without importer, converted to PNG and appended (null with a warning when it
  // cannot be read).
  ImportHandleC* import_converted(const std::string& path, const std::string& file);

  ClassRegistryC& m_registry;
  ImportListC* m_list;
  std::string m_folder;
  int m_reload_answer;
  int m_scene_additions = 0;
  std::vector<ImportHandleC*> m_added;
  std::vector<std::string> m_notes;
  std::vector<std::string> m_warnings;
};
