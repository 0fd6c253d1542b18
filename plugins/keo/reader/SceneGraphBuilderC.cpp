/*
 * Builds the scene's node tree as nodes are read. attach picks the parent (the head by name, else
 * find), checks the depth, and gives ownership to the parent or to the scene's roots. add records
 * the node's parent, index and level in m_places and updates m_by_name. path rebuilds a node's
 * index path from m_places, and precedes compares such paths to keep, for a repeated name, the
 * node earliest in pre-order. clear forgets both maps but not the nodes.
 */
#include "reader/SceneGraphBuilderC.h"

#include "model/SceneDataC.h"
#include "model/SceneItemC.h"

#include <algorithm>
#include <cstring>

void SceneGraphBuilderC::attach(std::unique_ptr<SceneItemC> owned, SceneItemC* head)
{
  SceneItemC* node = owned.get();
  const char* parent_name = node->get_parent_name();
  SceneItemC* parent = nullptr;
  // An empty parent name skips the search, so the node becomes a root.
  if (*parent_name) {
    if (head && head != node && strcmp(head->get_name(), parent_name) == 0)
      parent = head;
    else
      parent = find(parent_name);
  }
  // A node naming itself as parent is made a root.
  if (parent == node)
    parent = nullptr;
  if (parent) {
    const auto place = m_places.find(parent);
    // Levels count from 0 at the roots: a parent at level 2 gives level 3, and a parent with no
    // recorded place counts as a root.
    const int level = place != m_places.end() ? place->second.level + 1 : 1;
    if (level < SceneDataC::MAX_GRAPH_DEPTH) {
      // The child count before adding is the new child's index.
      const int index = parent->get_child_count();
      // The scene deletes children through their root.
      parent->add_child(owned.release());
      add(node, parent, index, level);
      return;
    }
  }
  m_scene.roots.push_back(std::move(owned));
  add(node, nullptr, static_cast<int>(m_scene.roots.size() - 1), 0);
}

void SceneGraphBuilderC::add(SceneItemC* node, SceneItemC* parent, int index, int level)
{
  m_places[node] = PlaceC{parent, index, level};
  const std::string name = node->get_name();
  const auto first = m_by_name.emplace(name, node);
  // The first node of a name is stored as it is.
  if (first.second)
    return;
  // The node a search in pre-order meets first answers for the name (a node joining
  // never changes the order of those already there).
  if (precedes(node, first.first->second))
    first.first->second = node;
}

SceneItemC* SceneGraphBuilderC::find(const char* name) const
{
  if (!name)
    return nullptr;
  const auto found = m_by_name.find(name);
  return found != m_by_name.end() ? found->second : nullptr;
}

void SceneGraphBuilderC::clear()
{
  m_places.clear();
  m_by_name.clear();
}

void SceneGraphBuilderC::path(SceneItemC* node, std::vector<int>& indices) const
{
  indices.clear();
  for (SceneItemC* at = node; at;) {
    const auto place = m_places.find(at);
    if (place == m_places.end())
      break;
    // Indices are gathered from the node up to its root, then reversed.
    indices.push_back(place->second.index);
    at = place->second.parent;
  }
  std::reverse(indices.begin(), indices.end());
}

bool SceneGraphBuilderC::precedes(SceneItemC* a, SceneItemC* b) const
{
  // Pre-order is the order of the index paths, an ancestor before its descendants.
  std::vector<int> path_a, path_b;
  path(a, path_a);
  path(b, path_b);
  // For example, {0, 2} precedes {0, 2, 1}, because a prefix comes first, and {0, 3} precedes {1,
  // 0}.
  return std::lexicographical_compare(path_a.begin(), path_a.end(), path_b.begin(), path_b.end());
}
