#pragma once
// SceneItemC: the base of everything an imported 3D scene holds: objects and camera nodes
// in the scene graph, cameras, lights, materials and meshes in their lists. An item has a
// name, the name of its parent (used while the graph is built), an id (numbered over the
// graph), a transform matrix, the special-object kind code, optional custom attributes
// (a CAGizmoC) and child items.
// Stored record (inside the owner class's chunk): 0x1000 version 2 name, parent name and
// kind code (version 1: the names only); 0x2000 version 2 the custom-attribute gizmo, when
// there is one; 0x3000 version 2 the child count and the children's ids.
//
// Ownership: owns its custom-attribute gizmo and its helper objects. Children are not
// owned here: the scene that holds the graph deletes them (SceneDataC). The owner scene is
// not owned. Failure: queries out of range answer null or -1; load answers the first read
// error and skips unknown chunks.
#include "math/Affine3C.h"
#include "math/Vec3C.h"

#include <cstdint>
#include <string>
#include <vector>

class CAGizmoC;
class ChunkReaderC;
class ChunkWriterC;
class ObjectRootC;
class ParameterC;
class SceneDataC;

// Item kinds.
enum SceneItemKind {
  SCENE_KIND_OBJECT = 0x1000,
  SCENE_KIND_CAMERA = 0x2000,
  SCENE_KIND_LIGHT = 0x3000,
  SCENE_KIND_CAMERA_NODE = 0x4000,
  SCENE_KIND_MATERIAL = 0x5000,
  SCENE_KIND_MESH = 0x6000,
};

class SceneItemC {
public:
  SceneItemC();
  SceneItemC(const SceneItemC&) = delete;
  SceneItemC& operator=(const SceneItemC&) = delete;

  // Operation order shared by every scene item.
  virtual ~SceneItemC();
  virtual int get_kind() = 0;
  // Helper objects live and die with the item; null is ignored.
  virtual void add_owned_object(ObjectRootC* object);
  virtual int get_owned_object_count();
  virtual ObjectRootC* get_owned_object(int index);
  // Releases the object.
  virtual void remove_owned_object(int index);
  // Creates the gizmo (named after the item) when missing; the parameter gets the gizmo's
  // next parameter id and the gizmo as parent. The item owns it from then on.
  virtual void add_custom_attribute(ParameterC* parameter);
  virtual int get_custom_attribute_count();
  virtual ParameterC* get_custom_attribute(int index);
  // Releases the parameter.
  virtual void remove_custom_attribute(int index);
  // Case-insensitive; -1 when there is none.
  virtual int find_custom_attribute(const char* name);
  virtual void add_child(SceneItemC* child);
  virtual int get_child_count();
  // Every child, also past the 65,535 that the stored count and get_child_count answer
  // (what owns the graph deletes them all). Not part of the virtual-operation order.
  const std::vector<SceneItemC*>& get_all_children() const { return m_children; }
  virtual SceneItemC* get_child(int index);
  // Takes the child out of the list without deleting it.
  virtual void remove_child(int index);
  virtual CAGizmoC* get_ca_gizmo();
  // Replaces the pointer; the previous gizmo is not released (items swap gizmos this way).
  virtual void set_ca_gizmo(CAGizmoC* gizmo);
  virtual void set_name(const char* name);
  virtual const char* get_name();
  virtual void set_parent_name(const char* name);
  virtual const char* get_parent_name();
  virtual void set_matrix(const Affine3C& matrix);
  virtual const Affine3C& get_matrix();
  // The item's own position at the time plus the world position of the first item named
  // like its parent (searched in the roots' subtrees in order, each in pre-order). Only
  // positions add up.
  virtual Vec3C get_world_position(int time, const std::vector<SceneItemC*>& roots);
  virtual uint8_t get_object_kind();
  virtual void set_object_kind(uint8_t kind);
  virtual void set_id(int32_t id);
  virtual int32_t get_id();
  virtual int save(ChunkWriterC* writer);
  virtual int load(ChunkReaderC* reader);
  // Called when the item is complete (after reading a scene file or loading).
  virtual void finish_loading();
  virtual void evaluate(int scene_time, int document_time) = 0;
  virtual int get_reserved();

  // Where the item's position comes from for get_world_position: zero for most kinds.
  virtual Vec3C get_own_position(int time);

  void set_owner(SceneDataC* owner) { m_owner = owner; }
  SceneDataC* get_owner() const { return m_owner; }
  // Ids of the children as the last load read them (-1 for an empty slot).
  const std::vector<int32_t>& get_loaded_child_ids() const { return m_loaded_child_ids; }

  // Pre-order search of the subtree for the first item of that name (exact comparison).
  static SceneItemC* find_by_name(SceneItemC* root, const char* name);

protected:
  std::vector<ObjectRootC*> m_owned;
  std::string m_name;
  std::string m_parent_name;
  int32_t m_id = 0;
  Affine3C m_matrix;
  uint8_t m_object_kind = 0;
  CAGizmoC* m_ca_gizmo = nullptr;
  std::vector<SceneItemC*> m_children;
  std::vector<int32_t> m_loaded_child_ids;
  SceneDataC* m_owner = nullptr;
};
