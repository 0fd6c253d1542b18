#pragma once
// SceneImporterC ("KEO 3D Scene"): the importable that holds one imported 3D scene: the five
// item lists and the scene timing (a SceneDataC), read from a scene text file, stored whole
// inside the document and loaded from there. The scene player draws it.
//
// Stored form: 0x1000 file name and timing; one 0x3000 per camera, 0x5000 per material,
// 0x7000 per mesh from mesh 1 on, 0x4000 per light (all version 1); then the graph in
// pre-order: objects as 0x2000 version 2 (object kind, parent id, id, record), camera nodes
// as 0x6000 version 1 (parent id, id, record).
// When the import context asks for it, load_file adds a framing camera, a light and a
// material to the scene it read (SceneFramingC) and tells the context what it added.
//
// Ownership: owns its scene (every item of the five lists and the graph), unless it is a
// restore snapshot, which shares its source's. Failure: load_file answers false and keeps
// the previous scene when the file cannot be opened or holds no scene text (get_info then
// says so until the next successful load); load answers the first read error and
// keeps what was read; list queries out of range answer null (mesh 0 for geometry).
#include "imports/ImportableBaseC.h"
#include "model/SceneDataC.h"
#include "registry/ClassIdentC.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace PluginClass {
class ClassDescC;
}
class SceneCameraC;
class SceneItemC;
class SceneLightC;
class SceneMaterialC;
class SceneMeshC;
class SceneTextReaderC;

static const ClassIdentC CID_KEO_SCENE_IMPORT(0x7031F600, 0x748B4C00);
static const ClassIdentC CID_KEO_PLAYER(0x0B492400, 0x52474F00);

class SceneImporterC : public ImportableBaseC {
public:
  // Levels of the graph (the scene text reader's limit too); deeper items become roots, so
  // that every walk over the graph stays shallow whatever a document holds.
  static constexpr int MAX_GRAPH_DEPTH = SceneDataC::MAX_GRAPH_DEPTH;
  // Characters of the information text (the module-wide buffer holds one more).
  static constexpr int INFO_LENGTH = 255;

  SceneImporterC();
  // Snapshot: shares the source's scene.
  explicit SceneImporterC(DataObjectC* source);
  ~SceneImporterC() override;

  ObjectRootC* create() override;
  DataObjectC* create(DataObjectC* source) override;
  // Does nothing.
  int copy(DataObjectC* other) override;
  // Takes over the other importer's file name, reference flag and timing; a snapshot also
  // shares its scene.
  int restore(DataObjectC* other) override;
  int save(ChunkWriterC* writer) override;
  int load(ChunkReaderC* reader) override;

  const char* get_filename() override;
  bool load_file(const char* file_name, ImportContextC* context) override;
  // Does nothing.
  int initialize(int reason, DeviceSetC* device_set, TimeBaseC* time_base) override;
  int get_reference_file_count() override;
  ImportHandleC* get_reference_file(int index) override;
  SuperClassIdent get_super_class_id() override;
  ClassIdentC get_class_id() override;
  const char* get_class_name() override;
  // "%d nodes, %d meshes, %d cameras, %d materials, %d lights" in a buffer shared by every
  // importer of the module.
  const char* get_info() override;
  // Does nothing: the player evaluates the items.
  int eval_state(int time, DeviceSetC* device_set, TimeBaseC* time_base) override;
  int get_duration(TimeBaseC* time_base) override;
  float get_start_label(TimeBaseC* time_base) override;
  float get_end_label(TimeBaseC* time_base) override;
  // "KEO Player".
  ClassIdentC get_default_effect() override;

  // Frames per second, ticks per frame, first and last frame.
  void get_time_parameters(int& frame_speed, int& ticks_per_frame, int& first_frame, int& last_frame);
  const std::vector<SceneItemC*>& get_scenegraph();
  int get_scenegraphitem_count();
  SceneItemC* get_scenegraphitem(int index);
  int get_camera_count();
  SceneCameraC* get_camera(int index);
  int get_material_count();
  SceneMaterialC* get_material(int index);
  int get_light_count();
  SceneLightC* get_light(int index);
  int get_geometry_count();
  SceneMeshC* get_geometry(int index);
  // The scene itself (null only for a snapshot that was never restored).
  SceneDataC* get_scene() { return m_scene; }

  // Numbers the graph in pre-order from 0 and makes the scene every item's owner.
  void assign_item_ids();
  // Depth-first search of the graph for the item with this id (null when there is none).
  SceneItemC* find_parent(int id);

  // The module-wide answer of "Do not ask next time" (-1: none stored), for tests.
  static int get_stored_reload_answer();
  static void set_stored_reload_answer(int answer);

private:
  // The answer to the custom-attributes question of a reload.
  static int reload_answer(ImportContextC* context);
  // Rebuilds the reference list when it is not valid.
  void count_file_references();
  void save_graph_item(ChunkWriterC* writer, SceneItemC* item, int parent_id, int& error);
  // Attaches a loaded graph item under the item of parent id (or as a root).
  void attach_loaded(std::unique_ptr<SceneItemC> item, int parent_id);
  // A reload that keeps the edited custom attributes: every old item whose name the new
  // file has again exchanges its attribute gizmo with the new item.
  void keep_edited_attributes(SceneTextReaderC& reader);
  // The steps of load: the graph items already held, by id; the 0x1000 header; one graph
  // item (parent id, id, record); one item of the camera, light, material or mesh list; one
  // item's record. An item that fails to load is deleted with its owner.
  void index_loaded_items();
  int load_header(ChunkReaderC* reader);
  int load_graph_item(ChunkReaderC* reader, std::unique_ptr<SceneItemC> item);
  int load_list_item(ChunkReaderC* reader, uint32_t chunk);
  int load_record(ChunkReaderC* reader, SceneItemC* item);
  template <class T>
  int load_listed(ChunkReaderC* reader, OwnedListC<T>& list);

  // The importer's own scene (none for a snapshot).
  std::unique_ptr<SceneDataC> m_own_scene;
  // The scene in use: the own one, or the source's for a snapshot.
  SceneDataC* m_scene;
  std::string m_file_name;
  // Why the last load_file found no scene text (the information text says it); empty
  // after a successful load.
  std::string m_load_error;
  uint8_t m_references_valid = 0;
  std::vector<ImportHandleC*> m_references;
  // While loading: the graph items loaded so far by id (the first of an id wins) and
  // their graph levels.
  struct LoadedItemC {
    SceneItemC* item;
    int level;
  };
  std::unordered_map<int, LoadedItemC> m_loaded;
};

// The class descriptors of the module: "KEO 3D Scene " and "KEO Player" (static objects;
// never deleted).
PluginClass::ClassDescC* get_scene_importer_desc();
PluginClass::ClassDescC* get_scene_player_desc();
