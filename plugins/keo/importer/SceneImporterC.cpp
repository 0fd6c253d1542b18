/*
 * Holds one imported scene and moves it between two forms: a scene text file, read in load_file,
 * and the chunked record written by save and read back by load. load_file reads into a separate
 * SceneTextReaderC first, so a failed read leaves the current scene untouched. On success it may
 * swap custom-attribute gizmos with the old items, take the reader's scene, let SceneFramingC add
 * items and then number the graph. save writes the four lists before the graph, and load rebuilds
 * parent links through the id map m_loaded, which is filled and cleared within one load call. The
 * file-reference list is cached behind m_references_valid, which load_file, load and restore
 * reset.
 */
#include "importer/SceneImporterC.h"

#include "anim/AnimControllerC.h"
#include "anim/AnimFileKeyC.h"
#include "anim/AnimKeyC.h"
#include "gizmos/CAGizmoC.h"
#include "importer/SceneFramingC.h"
#include "importer/SceneTreeWalk.h"
#include "imports/ImportContextC.h"
#include "math/Saturate.h"
#include "model/CameraNodeC.h"
#include "model/SceneCameraC.h"
#include "model/SceneDataC.h"
#include "model/SceneLightC.h"
#include "model/SceneMaterialC.h"
#include "model/SceneMeshC.h"
#include "objects/SceneObjectC.h"
#include "objects/SceneObjectFactory.h"
#include "objects/SpecialObjectC.h"
#include "params/FileParameterC.h"
#include "reader/SceneTextReaderC.h"
#include "registry/WellKnownIds.h"
#include "stream/ChunkLoop.h"
#include "stream/ChunkReaderC.h"
#include "stream/ChunkWriterC.h"
#include "time/TimeBaseC.h"

#include <climits>
#include <cmath>
#include <cstdio>

namespace {

// Chunk ids of the importer's own record. Items write their records inside these chunks, so an
// item's own ids (CameraNodeC also uses 0x1000) live one level down and do not clash.
const uint32_t CHUNK_HEADER = 0x1000;
const uint32_t CHUNK_OBJECT = 0x2000;
const uint32_t CHUNK_CAMERA = 0x3000;
const uint32_t CHUNK_LIGHT = 0x4000;
const uint32_t CHUNK_MATERIAL = 0x5000;
const uint32_t CHUNK_CAMERA_NODE = 0x6000;
const uint32_t CHUNK_MESH = 0x7000;
const size_t MAX_FILE_NAME = 255;

// The information text of every importer of the module.
char g_info[SceneImporterC::INFO_LENGTH + 1];
// "Do not ask next time": the answer kept until the module is unloaded (-1: none).
int g_stored_reload_answer = -1;

// Bounds-checked lookup: a negative or too large index answers null instead of reading past the
// vector; index 3 of a three-entry list gives null.
template <class T>
T* at(const std::vector<T*>& list, int index)
{
  return index >= 0 && index < static_cast<int>(list.size()) ? list[static_cast<size_t>(index)] : nullptr;
}

// The handles a custom-attribute file parameter refers to: those of its file keys when it
// is animated and keyed, else its static handle.
void add_parameter_references(ParameterC* parameter, std::vector<ImportHandleC*>& out)
{
  // Only file parameters can refer to files; null or any other type adds nothing.
  if (!parameter || parameter->get_type() != PARAM_TYPE_FILE)
    return;
  FileParameterC* file = static_cast<FileParameterC*>(parameter);
  AnimControllerC* controller = file->get_controller();
  // An animated parameter with keys contributes each file key's handle, skipping keys of another
  // class or with no file, and then returns without its static handle; otherwise only the static
  // handle counts.
  if (file->is_animated() && controller && controller->get_key_count() > 0) {
    for (int i = 0; i < controller->get_key_count(); ++i) {
      AnimKeyC* key = controller->get_key(i);
      if (key && key->get_key_class() == KEY_CLASS_FILE) {
        if (ImportHandleC* handle = static_cast<AnimFileKeyC*>(key)->get_file())
          out.push_back(handle);
      }
    }
    return;
  }
  if (ImportHandleC* handle = file->get_file(0))
    out.push_back(handle);
}

} // namespace

// Owns a fresh scene and points m_scene at it; the snapshot constructor below owns none and leaves
// m_scene null until restore hands it the source's scene.
SceneImporterC::SceneImporterC() : m_own_scene(std::make_unique<SceneDataC>()), m_scene(m_own_scene.get()) {}

SceneImporterC::SceneImporterC(DataObjectC* source) : ImportableBaseC(source), m_scene(nullptr) {}

SceneImporterC::~SceneImporterC() = default;

ObjectRootC* SceneImporterC::create()
{
  return new SceneImporterC();
}

DataObjectC* SceneImporterC::create(DataObjectC* source)
{
  return new SceneImporterC(source);
}

int SceneImporterC::copy(DataObjectC*)
{
  return 0;
}

int SceneImporterC::restore(DataObjectC* other)
{
  // Null, itself, or an object of another class id leaves this importer unchanged.
  if (!other || other == this || static_cast<ImportableBaseC*>(other)->get_class_id() != CID_KEO_SCENE_IMPORT)
    return 0;
  SceneImporterC* source = static_cast<SceneImporterC*>(other);
  m_file_name = source->m_file_name;
  // The reference cache is dropped because the scene it was built from may now be a different one.
  m_references_valid = 0;
  m_references.clear();
  // A snapshot shares the lists; an owner keeps its own (two owners never hold one list).
  if (is_snapshot())
    m_scene = source->m_scene;
  else if (m_scene && source->m_scene && m_scene != source->m_scene) {
    // An owner copies only the four timing values into its own lists' scene; when both already use
    // the same scene there is nothing to copy.
    m_scene->frame_speed = source->m_scene->frame_speed;
    m_scene->ticks_per_frame = source->m_scene->ticks_per_frame;
    m_scene->first_frame = source->m_scene->first_frame;
    m_scene->last_frame = source->m_scene->last_frame;
  }
  return 0;
}

const char* SceneImporterC::get_filename()
{
  return m_file_name.c_str();
}

int SceneImporterC::get_stored_reload_answer()
{
  return g_stored_reload_answer;
}

void SceneImporterC::set_stored_reload_answer(int answer)
{
  g_stored_reload_answer = answer;
}

int SceneImporterC::reload_answer(ImportContextC* context)
{
  // A stored answer wins without asking; otherwise any reply other than
  // RELOAD_ATTRIBUTES_FROM_FILE counts as keep, and it is stored module-wide only when the user
  // ticked remember.
  if (g_stored_reload_answer >= 0)
    return g_stored_reload_answer;
  // Without anyone to ask, the question counts as closed: the edited attributes stay.
  if (!context)
    return RELOAD_KEEP_ATTRIBUTES;
  bool remember = false;
  const int answer =
      context->ask_reload_attributes(&remember) == RELOAD_ATTRIBUTES_FROM_FILE ? RELOAD_ATTRIBUTES_FROM_FILE
                                                                              : RELOAD_KEEP_ATTRIBUTES;
  if (remember)
    g_stored_reload_answer = answer;
  return answer;
}

void SceneImporterC::keep_edited_attributes(SceneTextReaderC& reader)
{
  std::vector<SceneItemC*> changed;
  for (SceneItemC* root : m_scene->roots) {
    // Walks the old graph; each item whose name the new file has again swaps gizmos with that new
    // item, so the new item gets the edited attributes and each gizmo still has one holder.
    for_each_in_tree(root, [&](SceneItemC* old_item) {
      SceneItemC* new_item = reader.find_item(old_item->get_name());
      // With two old items of one name, both swap with the same new item in pre-order; the new
      // item ends with the later one's gizmo and the earlier one's gizmo passes to the later old
      // item.
      if (!new_item || new_item == old_item)
        return;
      CAGizmoC* kept = old_item->get_ca_gizmo();
      old_item->set_ca_gizmo(new_item->get_ca_gizmo());
      new_item->set_ca_gizmo(kept);
      changed.push_back(new_item);
    });
  }
  // Special objects look their attributes up again in the gizmo they now hold.
  for (SceneItemC* item : changed)
    item->finish_loading();
}

bool SceneImporterC::load_file(const char* file_name, ImportContextC* context)
{
  // A snapshot that was never restored has no scene to load into.
  if (!file_name || !m_scene)
    return false;
  SceneTextReaderC reader;
  if (!reader.read(file_name, context)) {
    // A file that is no scene text is named in the information text (a file that cannot
    // be opened leaves it as it was).
    if (reader.get_result() == SCENE_TEXT_NOT_SCENE)
      m_load_error = reader.get_error_text();
    return false;
  }
  m_load_error.clear();

  // A reload: unless the user takes the file's custom attributes, every item whose name
  // is found again hands its attributes to the new item of that name.
  if (!m_scene->roots.empty() && reload_answer(context) == RELOAD_KEEP_ATTRIBUTES)
    keep_edited_attributes(reader);

  // The swaps above need both graphs alive, so the reader's scene is taken only after them.
  reader.take_scene(*m_scene);
  // What the context asks to add (a camera, a light, a material) joins the scene before
  // the items are numbered.
  if (const int additions = context ? context->get_scene_additions() : 0) {
    const std::string notes = SceneFramingC::add(*m_scene, additions);
    // Splits the newline-separated notes: for "a\nb", end is 1 so note "a" and at becomes 2; then
    // end is npos, so "b" is the rest and at jumps to the size. A trailing newline adds no empty
    // note, since at reaches the size.
    for (size_t at = 0; at < notes.size();) {
      const size_t end = notes.find('\n', at);
      context->add_note(notes.substr(at, end - at).c_str());
      at = end == std::string::npos ? notes.size() : end + 1;
    }
  }
  // Name and references change only after a successful read, so a failed one keeps the old file
  // name.
  m_file_name = file_name;
  m_references_valid = 0;
  m_references.clear();
  // Numbered after the additions so the framing camera's node gets an id too; save writes these
  // ids as the parent links that load resolves.
  assign_item_ids();
  return true;
}

void SceneImporterC::assign_item_ids()
{
  if (m_scene)
    m_scene->assign_item_ids();
}

SceneItemC* SceneImporterC::find_parent(int id)
{
  if (!m_scene)
    return nullptr;
  // Roots in order, each in pre-order; the first match wins, later items of the same tree are
  // still visited but ignored, and the next root is not searched.
  SceneItemC* found = nullptr;
  for (SceneItemC* root : m_scene->roots) {
    for_each_in_tree(root, [&](SceneItemC* item) {
      if (!found && item->get_id() == id)
        found = item;
    });
    if (found)
      break;
  }
  return found;
}

int SceneImporterC::initialize(int, DeviceSetC*, TimeBaseC*)
{
  return 0;
}

// Built lazily from custom-attribute file parameters and object material textures; duplicates are
// kept, so a texture shared by two objects is listed twice.
void SceneImporterC::count_file_references()
{
  if (m_references_valid)
    return;
  m_references.clear();
  if (m_scene) {
    for (SceneItemC* root : m_scene->roots) {
      for_each_in_tree(root, [&](SceneItemC* item) {
        for (int i = 0; i < item->get_custom_attribute_count(); ++i)
          add_parameter_references(item->get_custom_attribute(i), m_references);
        if (item->get_kind() == SCENE_KIND_OBJECT) {
          SceneMaterialC* material = static_cast<SceneObjectC*>(item)->get_material();
          if (material && material->get_texture())
            m_references.push_back(material->get_texture());
        }
      });
    }
  }
  m_references_valid = 1;
}

int SceneImporterC::get_reference_file_count()
{
  count_file_references();
  return static_cast<int>(m_references.size());
}

ImportHandleC* SceneImporterC::get_reference_file(int index)
{
  count_file_references();
  return at(m_references, index);
}

SuperClassIdent SceneImporterC::get_super_class_id()
{
  return SC_IMPORT;
}

ClassIdentC SceneImporterC::get_class_id()
{
  return CID_KEO_SCENE_IMPORT;
}

const char* SceneImporterC::get_class_name()
{
  return "KEO 3D Scene";
}

const char* SceneImporterC::get_info()
{
  // A pending load error replaces the counts; snprintf cuts either text to INFO_LENGTH characters
  // plus the terminator.
  if (!m_load_error.empty()) {
    std::snprintf(g_info, sizeof(g_info), "%s", m_load_error.c_str());
    return g_info;
  }
  // Without a scene the counts come from a default-constructed SceneDataC. "nodes" counts roots
  // only, not their descendants.
  const SceneDataC empty_counts;
  const SceneDataC& scene = m_scene ? *m_scene : empty_counts;
  std::snprintf(g_info, sizeof(g_info), "%d nodes, %d meshes, %d cameras, %d materials, %d lights",
                static_cast<int>(scene.roots.size()), static_cast<int>(scene.meshes.size()),
                static_cast<int>(scene.cameras.size()), static_cast<int>(scene.materials.size()),
                static_cast<int>(scene.lights.size()));
  return g_info;
}

int SceneImporterC::eval_state(int, DeviceSetC*, TimeBaseC*)
{
  return 0;
}

int SceneImporterC::get_duration(TimeBaseC* time_base)
{
  if (!time_base || !m_scene)
    return 0;
  // The frame span is taken in double so the subtraction of two ints cannot overflow; frames 0 to
  // 100 give a span of 100, not 101, before conversion to ticks and back to int.
  const double frames = static_cast<double>(m_scene->last_frame) - static_cast<double>(m_scene->first_frame);
  return saturate_to_int(time_base->convert_to_ticks(frames, m_scene->frame_speed));
}

float SceneImporterC::get_start_label(TimeBaseC*)
{
  return m_scene ? static_cast<float>(m_scene->first_frame) : 0.0f;
}

float SceneImporterC::get_end_label(TimeBaseC*)
{
  return m_scene ? static_cast<float>(m_scene->last_frame) : 0.0f;
}

ClassIdentC SceneImporterC::get_default_effect()
{
  return CID_KEO_PLAYER;
}

void SceneImporterC::get_time_parameters(int& frame_speed, int& ticks_per_frame, int& first_frame, int& last_frame)
{
  // Without a scene the values come from a default-constructed SceneDataC.
  const SceneDataC defaults;
  const SceneDataC& scene = m_scene ? *m_scene : defaults;
  frame_speed = scene.frame_speed;
  ticks_per_frame = scene.ticks_per_frame;
  first_frame = scene.first_frame;
  last_frame = scene.last_frame;
}

const std::vector<SceneItemC*>& SceneImporterC::get_scenegraph()
{
  // A static empty vector lets a reference be returned when there is no scene.
  static const std::vector<SceneItemC*> none;
  return m_scene ? m_scene->roots.view() : none;
}

int SceneImporterC::get_scenegraphitem_count()
{
  return m_scene ? static_cast<int>(m_scene->roots.size()) : 0;
}

SceneItemC* SceneImporterC::get_scenegraphitem(int index)
{
  return m_scene ? m_scene->get_root(index) : nullptr;
}

int SceneImporterC::get_camera_count()
{
  return m_scene ? static_cast<int>(m_scene->cameras.size()) : 0;
}

SceneCameraC* SceneImporterC::get_camera(int index)
{
  return m_scene ? m_scene->get_camera(index) : nullptr;
}

int SceneImporterC::get_material_count()
{
  return m_scene ? static_cast<int>(m_scene->materials.size()) : 0;
}

SceneMaterialC* SceneImporterC::get_material(int index)
{
  return m_scene ? m_scene->get_material(index) : nullptr;
}

int SceneImporterC::get_light_count()
{
  return m_scene ? static_cast<int>(m_scene->lights.size()) : 0;
}

SceneLightC* SceneImporterC::get_light(int index)
{
  return m_scene ? m_scene->get_light(index) : nullptr;
}

int SceneImporterC::get_geometry_count()
{
  return m_scene ? static_cast<int>(m_scene->meshes.size()) : 0;
}

SceneMeshC* SceneImporterC::get_geometry(int index)
{
  return m_scene ? m_scene->get_geometry(index) : nullptr;
}

int SceneImporterC::save(ChunkWriterC* writer)
{
  if (!m_scene)
    return 0;
  SceneDataC& scene = *m_scene;
  // Header first, so on load the timing and name precede the items; the lists precede the graph.
  writer->begin_chunk(CHUNK_HEADER, 1);
  writer->write_string(m_file_name, MAX_FILE_NAME);
  writer->write_i32(scene.frame_speed);
  writer->write_i32(scene.ticks_per_frame);
  writer->write_i32(scene.first_frame);
  writer->write_i32(scene.last_frame);
  writer->end_chunk();
  int error = 0;
  // A null list entry still writes an empty chunk, so load creates one item per chunk and later
  // entries keep their list positions, which camera nodes refer to by index.
  auto save_item = [&](uint32_t chunk, SceneItemC* item) {
    writer->begin_chunk(chunk, 1);
    if (item) {
      const int result = item->save(writer);
      // Only the first item error is kept; the remaining items are still written.
      if (result && !error)
        error = result;
    }
    writer->end_chunk();
  };
  for (SceneCameraC* camera : scene.cameras)
    save_item(CHUNK_CAMERA, camera);
  for (SceneMaterialC* material : scene.materials)
    save_item(CHUNK_MATERIAL, material);
  // Mesh 0 is not written; on load each mesh chunk is appended after the meshes the scene already
  // holds.
  for (size_t i = 1; i < scene.meshes.size(); ++i)
    save_item(CHUNK_MESH, scene.meshes[i]);
  for (SceneLightC* light : scene.lights)
    save_item(CHUNK_LIGHT, light);
  for (SceneItemC* root : scene.roots)
    save_graph_item(writer, root, -1, error);
  // An item's error takes precedence over the writer's own error.
  return error ? error : writer->get_error();
}

void SceneImporterC::save_graph_item(ChunkWriterC* writer, SceneItemC* item, int parent_id, int& error)
{
  if (!item)
    return;
  // Children follow their parent; the graph is at most MAX_GRAPH_DEPTH levels deep, so
  // the recursion stays shallow.
  const int kind = item->get_kind();
  // Only objects and camera nodes are stored; any other kind is dropped with its whole subtree,
  // since it returns before the child loop.
  if (kind == SCENE_KIND_OBJECT) {
    writer->begin_chunk(CHUNK_OBJECT, 2);
    writer->write_u8(item->get_object_kind());
  } else if (kind == SCENE_KIND_CAMERA_NODE) {
    writer->begin_chunk(CHUNK_CAMERA_NODE, 1);
  } else {
    return;
  }
  // Parent id -1 marks a root.
  writer->write_i32(parent_id);
  writer->write_i32(item->get_id());
  const int result = item->save(writer);
  if (result && !error)
    error = result;
  writer->end_chunk();
  // Pre-order: a parent's chunk is closed before its children's, so load has met every parent
  // before its children.
  for (int i = 0; i < item->get_child_count(); ++i)
    save_graph_item(writer, item->get_child(i), item->get_id(), error);
}

void SceneImporterC::attach_loaded(std::unique_ptr<SceneItemC> item, int parent_id)
{
  SceneItemC* loaded = item.get();
  int level = 0;
  // Parent id -1 or an id not met yet makes the item a root.
  auto parent = parent_id == -1 ? m_loaded.end() : m_loaded.find(parent_id);
  // A child whose level would reach MAX_GRAPH_DEPTH becomes a root at level 0 instead; a parent at
  // level MAX_GRAPH_DEPTH - 2 still takes its child at MAX_GRAPH_DEPTH - 1.
  if (parent != m_loaded.end() && parent->second.level + 1 < MAX_GRAPH_DEPTH) {
    // The scene deletes children through their root.
    parent->second.item->add_child(item.release());
    level = parent->second.level + 1;
  } else {
    m_scene->roots.push_back(std::move(item));
  }
  // emplace keeps the first item of an id; a later duplicate is attached but is never found as a
  // parent.
  m_loaded.emplace(loaded->get_id(), LoadedItemC{loaded, level});
}

void SceneImporterC::index_loaded_items()
{
  m_loaded.clear();
  for (SceneItemC* root : m_scene->roots) {
    // An explicit stack, so the depth of an earlier graph does not matter; levels are recorded so
    // that attach_loaded's limit counts from the depth already held.
    std::vector<std::pair<SceneItemC*, int>> stack(1, {root, 0});
    while (!stack.empty()) {
      auto [item, level] = stack.back();
      stack.pop_back();
      if (!item)
        continue;
      m_loaded.emplace(item->get_id(), LoadedItemC{item, level});
      for (int i = item->get_child_count() - 1; i >= 0; --i)
        stack.push_back({item->get_child(i), level + 1});
    }
  }
}

int SceneImporterC::load_record(ChunkReaderC* reader, SceneItemC* item)
{
  item->set_owner(m_scene);
  const int result = item->load(reader);
  // A record with no chunk in it counts as success.
  return result == READ_NO_CHUNK ? READ_OK : result;
}

int SceneImporterC::load_header(ChunkReaderC* reader)
{
  SceneDataC& scene = *m_scene;
  std::string name;
  // Starts from the current values and applies them only when every read succeeded; on a read
  // error the name and timing stay unchanged.
  int32_t timing[4] = {scene.frame_speed, scene.ticks_per_frame, scene.first_frame, scene.last_frame};
  reader->read_string(name);
  for (int32_t& value : timing)
    reader->read_i32(value);
  if (const int error = reader->get_error())
    return error;
  m_file_name = name;
  scene.frame_speed = timing[0];
  scene.ticks_per_frame = timing[1];
  scene.first_frame = timing[2];
  scene.last_frame = timing[3];
  return READ_OK;
}

int SceneImporterC::load_graph_item(ChunkReaderC* reader, std::unique_ptr<SceneItemC> item)
{
  int32_t parent_id = -1;
  int32_t id = 0;
  reader->read_i32(parent_id);
  if (const int error = reader->read_i32(id))
    return error;
  item->set_id(id);
  if (const int error = load_record(reader, item.get()))
    return error;
  // Attached only after its record loaded; on an earlier return the unique_ptr deletes the item.
  attach_loaded(std::move(item), parent_id);
  return READ_OK;
}

template <class T>
int SceneImporterC::load_listed(ChunkReaderC* reader, OwnedListC<T>& list)
{
  std::unique_ptr<T> item = std::make_unique<T>();
  if (const int error = load_record(reader, item.get()))
    return error;
  list.push_back(std::move(item));
  return READ_OK;
}

int SceneImporterC::load_list_item(ChunkReaderC* reader, uint32_t chunk)
{
  SceneDataC& scene = *m_scene;
  if (chunk == CHUNK_CAMERA)
    return load_listed(reader, scene.cameras);
  if (chunk == CHUNK_LIGHT)
    return load_listed(reader, scene.lights);
  if (chunk == CHUNK_MATERIAL)
    return load_listed(reader, scene.materials);
  // Called only with the four list chunk ids, so the mesh list takes 0x7000.
  return load_listed(reader, scene.meshes);
}

int SceneImporterC::load(ChunkReaderC* reader)
{
  if (!m_scene)
    return 0;
  // Parents are found among the graph items loaded before, including those of an earlier
  // load into this importer.
  index_loaded_items();
  // Unknown chunk ids and versions answer READ_OK and are skipped, so the known parts still load.
  const int result = for_each_chunk(reader, [&](uint32_t chunk, uint32_t version) -> int {
    switch (chunk) {
    case CHUNK_HEADER:
      return version == 1 ? load_header(reader) : READ_OK;
    case CHUNK_OBJECT: {
      if (version != 1 && version != 2)
        return READ_OK;
      // Version 1 holds plain objects (kind 0).
      uint8_t kind = 0;
      if (version == 2) {
        if (const int error = reader->read_u8(kind))
          return error;
      }
      return load_graph_item(reader, create_scene_object(kind));
    }
    case CHUNK_CAMERA_NODE:
      return version == 1 ? load_graph_item(reader, std::make_unique<CameraNodeC>()) : READ_OK;
    case CHUNK_CAMERA:
    case CHUNK_LIGHT:
    case CHUNK_MATERIAL:
    case CHUNK_MESH:
      return version == 1 ? load_list_item(reader, chunk) : READ_OK;
    default:
      return READ_OK;
    }
  });
  // m_loaded holds pointers into the scene and is needed only while loading; the reference cache
  // is reset because the new items may refer to files.
  m_loaded.clear();
  m_references_valid = 0;
  m_references.clear();
  return result;
}
