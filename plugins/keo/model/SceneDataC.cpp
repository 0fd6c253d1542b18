/*
 * Implements the scene container: bounds-checked lookups into its owned lists, mesh 0 as the
 * fallback geometry, and deletion and pre-order numbering of the scene graph.
 */
#include "model/SceneDataC.h"

#include "model/SceneCameraC.h"
#include "model/SceneItemC.h"
#include "model/SceneLightC.h"
#include "model/SceneMaterialC.h"
#include "model/SceneMeshC.h"

// Shared index check for the lists: a negative or too-large index answers null.
template <class T, class D>
static T* at(const OwnedListC<T, D>& list, int index)
{
  return index >= 0 && index < static_cast<int>(list.size()) ? list[static_cast<size_t>(index)] : nullptr;
}

SceneDataC::SceneDataC()
{
  // The empty mesh 0 gives get_geometry a fallback for any out-of-range index.
  meshes.push_back(std::make_unique<SceneMeshC>());
}

SceneDataC::~SceneDataC()
{
  clear();
}

void SceneDataC::delete_tree(SceneItemC* item)
{
  if (!item)
    return;
  // Uses get_all_children rather than get_child, so children past the 16-bit count are deleted
  // too; the children go before the parent.
  for (SceneItemC* child : item->get_all_children())
    delete_tree(child);
  delete item;
}

void SceneDataC::clear()
{
  // The graph first, then the lists.
  roots.clear();
  cameras.clear();
  materials.clear();
  lights.clear();
  meshes.clear();
}

SceneMaterialC* SceneDataC::get_material(int index) const
{
  return at(materials, index);
}

SceneCameraC* SceneDataC::get_camera(int index) const
{
  return at(cameras, index);
}

SceneLightC* SceneDataC::get_light(int index) const
{
  return at(lights, index);
}

SceneItemC* SceneDataC::get_root(int index) const
{
  return at(roots, index);
}

SceneMeshC* SceneDataC::get_geometry(int index) const
{
  // An out-of-range index falls back to mesh 0; for example, index 7 with three meshes answers
  // meshes[0].
  if (SceneMeshC* mesh = at(meshes, index))
    return mesh;
  return meshes.empty() ? nullptr : meshes[0];
}

SceneItemC* SceneDataC::find_item(const char* name) const
{
  for (SceneItemC* root : roots) {
    if (SceneItemC* found = SceneItemC::find_by_name(root, name))
      return found;
  }
  return nullptr;
}

// Pre-order numbering that returns the next free id: a root with two leaf children gets 0, the
// children get 1 and 2, and the call returns 3.
int32_t SceneDataC::number(SceneItemC* item, int32_t next)
{
  if (!item)
    return next;
  item->set_id(next++);
  item->set_owner(this);
  for (int i = 0; i < item->get_child_count(); ++i)
    next = number(item->get_child(i), next);
  return next;
}

void SceneDataC::assign_item_ids()
{
  int32_t next = 0;
  // Ids continue across roots, so the second root starts right after the first root's subtree.
  for (SceneItemC* root : roots)
    next = number(root, next);
}
