/*
 * Reads one geometry or helper block into a new scene object and hands it to the graph builder.
 * The object exists only once a "*NODE_NAME" line has been read: create_node builds it, and a
 * later name line drops it and starts again. Each later line goes first to read_common (parent,
 * transform, custom attributes, animation) and, for geometry objects, then to read_geometry_line.
 * Node tracks are handed to the job thread as raw pointers through prepare_later. For that reason,
 * no object or track is deleted until wait_for_tracks has returned.
 */
#include "reader/SceneNodeReaderC.h"

#include "DebugOutput.h"
#include "model/SceneDataC.h"
#include "model/SceneMeshC.h"
#include "objects/SceneObjectC.h"
#include "objects/SceneObjectFactory.h"
#include "objects/SpecialObjectC.h"
#include "reader/SceneAttributeReaderC.h"
#include "reader/SceneMeshReaderC.h"
#include "reader/SceneNodeTransformC.h"
#include "reader/SceneTrackReaderC.h"
#include "tracks/RotationTrackC.h"
#include "tracks/Vector3TrackC.h"

#include <cstring>
#include <strings.h>

namespace {

// Kind code of a node-name prefix (case-insensitive); 0 for anything else.
uint8_t prefix_kind(const std::string& prefix)
{
  // Prefixes are compared without regard to case, so "Billboard" and "BILLBOARD" give the same
  // kind.
  static const struct {
    const char* name;
    uint8_t kind;
  } kinds[] = {
      {"billboard", OBJECT_KIND_BILLBOARD}, {"stream", OBJECT_KIND_STREAM},
      {"warp", OBJECT_KIND_WARP},           {"pnoise", OBJECT_KIND_NOISE},
      {"crossarray", OBJECT_KIND_CROSS_ARRAY}, {"texture", OBJECT_KIND_TEXTURE},
  };
  for (const auto& k : kinds) {
    if (strcasecmp(prefix.c_str(), k.name) == 0)
      return k.kind;
  }
  // An unknown prefix gives a plain object. For example, "foo->Box" becomes a plain object named
  // "Box".
  return OBJECT_KIND_PLAIN;
}

} // namespace

// Splits the name at the first "->". For example, "Billboard->Tree" gives the billboard kind and
// the name "Tree", and "a->b->c" gives the plain kind and the name "b->c". A name with no arrow is
// kept whole with the plain kind.
std::unique_ptr<SceneObjectC> SceneNodeReaderC::create_node(const char* full_name)
{
  const std::string text = full_name;
  const size_t arrow = text.find("->");
  uint8_t kind = OBJECT_KIND_PLAIN;
  std::string name = text;
  if (arrow != std::string::npos) {
    kind = prefix_kind(text.substr(0, arrow));
    name = text.substr(arrow + 2);
  }
  std::unique_ptr<SceneObjectC> object = create_scene_object(kind);
  object->set_name(name.c_str());
  object->set_object_kind(kind);
  return object;
}

// The job thread may still hold raw pointers to this object's tracks from prepare_later. Deleting
// the object before that work ends would leave those pointers dangling.
void SceneNodeReaderC::drop(std::unique_ptr<SceneObjectC>& object)
{
  if (!object)
    return;
  m_tracks.wait_for_tracks();
  object.reset();
}

// Returns true when the line was handled. False leaves the line to the block loop.
bool SceneNodeReaderC::read_common(SceneObjectC* object)
{
  if (is("*NODE_PARENT"))
    object->set_parent_name(quoted_text());
  else if (is("*NODE_TM"))
    SceneNodeTransformC(m_state).read_into(object);
  else if (is("*CUSTOM_ATTRIBUTES"))
    m_attributes.read(object);
  else if (is("*TM_ANIMATION"))
    read_animation(object);
  else
    return false;
  return true;
}

bool SceneNodeReaderC::read_geometry_line(SceneObjectC* object)
{
  SceneDataC& scene = m_state.scene;
  if (is("*MESH")) {
    // The index is size minus one, taken right after the push, and it is set before the mesh is
    // read. If the file ends inside a list, the object still points at its unfinished mesh,
    // because read_mesh's result is not checked.
    scene.meshes.push_back(std::make_unique<SceneMeshC>());
    SceneMeshC* mesh = scene.meshes.back();
    object->set_mesh_index(static_cast<int32_t>(scene.meshes.size() - 1));
    m_meshes.read_mesh(mesh);
  } else if (is("*MESH_REF")) {
    read_mesh_ref(object);
  } else if (is("*MORPH")) {
    m_meshes.read_morph(object);
  } else if (is("*MATERIAL_REF")) {
    int index = -1;
    // The unsigned cast turns a negative index into a huge one, so one comparison rejects both
    // negative and too-large values. For example, -1 becomes 4294967295. A line that fails to scan
    // or is out of range keeps the object's earlier material index.
    if (scan_line("sd", {&index}) == 1 && static_cast<uint32_t>(index) < scene.materials.size())
      object->set_material_index(index);
  } else if (is("*WIREFRAME_COLOR")) {
    // Fields missing from the line stay 0, and alpha is always 1.
    float c[3] = {0.0f, 0.0f, 0.0f};
    scan_line("sfff", {&c[0], &c[1], &c[2]});
    object->set_wire_color(RgbaC{c[0], c[1], c[2], 1.0f});
  } else {
    return false;
  }
  return true;
}

void SceneNodeReaderC::read_geometry(SceneItemC* head)
{
  std::unique_ptr<SceneObjectC> object;
  block([&] {
    if (is("*NODE_NAME")) {
      // A second name starts the object again.
      drop(object);
      object = create_node(quoted_text());
      return true;
    }
    // Lines that need the object have nothing to act on before its name (their blocks
    // are skipped).
    return object && (read_common(object.get()) || read_geometry_line(object.get()));
  });
  // A block that never had a name line attaches nothing.
  if (object) {
    object->finish_loading();
    m_state.graph.attach(std::move(object), head);
  }
}

void SceneNodeReaderC::read_helper(const std::string& group_name, int depth, SceneItemC*& head)
{
  std::unique_ptr<SceneObjectC> object;
  block([&] {
    if (is("*NODE_NAME")) {
      const char* full_name = quoted_text();
      // The head is about to be deleted, so it is cleared first and the group keeps no dangling
      // pointer.
      if (object && object.get() == head)
        head = nullptr;
      drop(object);
      object = create_node(full_name);
      // A helper named exactly like its group heads the group.
      if (depth > 0 && group_name == full_name)
        head = object.get();
      return true;
    }
    if (!object)
      return false;
    if (is("*HELPER_CLASS")) {
      static const char* const classes[] = {"Dummy",   "PointHelper", "Tape",     "GridHelp",   "Protractor",
                                            "Compass", "CylGizmo",    "BoxGyzmo", "SphereGizmo"};
      const char* text = quoted_text();
      // Class numbers start at 1, in the order of the table. An unknown class name leaves the
      // helper class untouched.
      for (int i = 0; i < 9; ++i) {
        if (strcmp(text, classes[i]) == 0)
          object->set_helper_class(static_cast<uint8_t>(i + 1));
      }
      return true;
    }
    return read_common(object.get());
  });
  if (object) {
    object->finish_loading();
    m_state.graph.attach(std::move(object), head);
  }
}

// The target is looked up among the nodes attached so far, so it must appear earlier in the file.
// When found, the object shares the target's mesh index and therefore its mesh.
void SceneNodeReaderC::read_mesh_ref(SceneObjectC* object)
{
  block([&] {
    if (!is("*REF_TARGET"))
      return false;
    SceneItemC* target = m_state.graph.find(quoted_text());
    if (target && target->get_kind() == SCENE_KIND_OBJECT)
      object->set_mesh_index(static_cast<SceneObjectC*>(target)->get_mesh_index());
    else
      debug_output("\a"); // beep
    return true;
  });
}

void SceneNodeReaderC::read_animation(SceneObjectC* object)
{
  // A node's tracks (the long ones of a file) are prepared on the job thread. A track
  // that replaces one the node already has waits until that one is done: replacing
  // deletes it.
  block([&] {
    if (is("*CONTROL_POS_TCB") || is("*CONTROL_POS_LINEAR") || is("*CONTROL_POS_TRACK")) {
      std::unique_ptr<Vector3TrackC> track = m_tracks.read_vector3(SceneTrackReaderC::KEYS_POSITION, false);
      // Setting the new track deletes the old one, which may still be queued on the job thread.
      if (object->get_position_track())
        m_tracks.wait_for_tracks();
      // The pointer is queued before ownership moves into the object. The object keeps the track
      // alive until drop or a later replacement waits.
      m_tracks.prepare_later(track.get());
      object->set_position_track(std::move(track));
    } else if (is("*CONTROL_ROT_TCB") || is("*CONTROL_ROT_LINEAR") || is("*CONTROL_ROT_TRACK")) {
      std::unique_ptr<RotationTrackC> track = m_tracks.read_rotation(false);
      if (object->get_rotation_track())
        m_tracks.wait_for_tracks();
      object->set_rotation_track(std::move(track));
    } else if (is("*CONTROL_SCALE_TCB") || is("*CONTROL_SCALE_LINEAR") || is("*CONTROL_SCALE_TRACK")) {
      std::unique_ptr<Vector3TrackC> scale;
      std::unique_ptr<RotationTrackC> scale_axis;
      m_tracks.read_scale(scale, scale_axis, false);
      // Both the scale track and the scale-axis track are replaced together, so the code waits if
      // either one exists.
      if (object->get_scale_track() || object->get_scale_axis_track())
        m_tracks.wait_for_tracks();
      m_tracks.prepare_later(scale.get());
      m_tracks.prepare_later(scale_axis.get());
      object->set_scale_track(std::move(scale));
      object->set_scale_axis_track(std::move(scale_axis));
    } else {
      return false;
    }
    return true;
  });
}
