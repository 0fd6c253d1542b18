#pragma once
// SceneDataC: one imported 3D scene: the five item lists (materials, meshes, scene-graph
// roots, cameras, lights) and the scene timing (frames per second, ticks per frame, first
// and last frame). Objects reach their mesh and material through it by index.
// A new scene holds the empty mesh 0, which means "no mesh".
//
// Ownership: owns every item of the five lists and, through the roots, the whole graph
// (children included: a root's deleter deletes its subtree); clear() and the destructor
// delete them.
#include "model/OwnedListC.h"

#include <cstdint>

class SceneCameraC;
class SceneItemC;
class SceneLightC;
class SceneMaterialC;
class SceneMeshC;

class SceneDataC {
public:
  // Levels a scene graph has at most, read from text or loaded from a document: a node that
  // would lie deeper becomes a root.
  static constexpr int MAX_GRAPH_DEPTH = 1000;

  SceneDataC();
  SceneDataC(const SceneDataC&) = delete;
  SceneDataC& operator=(const SceneDataC&) = delete;
  ~SceneDataC();

  // Deletes every item, the graph included; the mesh list is left empty.
  void clear();

  // Null when the index is out of range.
  SceneMaterialC* get_material(int index) const;
  SceneCameraC* get_camera(int index) const;
  SceneLightC* get_light(int index) const;
  SceneItemC* get_root(int index) const;
  // Mesh 0 for an index out of range (null only when there is no mesh at all).
  SceneMeshC* get_geometry(int index) const;

  // Depth-first over the roots in order, each subtree in pre-order; exact comparison.
  SceneItemC* find_item(const char* name) const;
  // Numbers the graph in pre-order from 0 and makes this scene every item's owner.
  void assign_item_ids();

  // Deletes an item and, for graph items, its subtree.
  static void delete_tree(SceneItemC* item);
  // The deleter of graph roots: the whole subtree.
  struct TreeDeleter {
    void operator()(SceneItemC* item) const { delete_tree(item); }
  };

  OwnedListC<SceneMaterialC> materials;
  OwnedListC<SceneMeshC> meshes;
  OwnedListC<SceneItemC, TreeDeleter> roots;
  OwnedListC<SceneCameraC> cameras;
  OwnedListC<SceneLightC> lights;
  int32_t frame_speed = 30;
  int32_t ticks_per_frame = 160;
  int32_t first_frame = 0;
  int32_t last_frame = 100;

private:
  int32_t number(SceneItemC* item, int32_t next);
};
