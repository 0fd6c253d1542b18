#pragma once
// SceneGraphBuilderC: attaches the nodes a scene text names to the scene graph as they
// arrive. A node with an empty parent name becomes a new root; otherwise its parent is the
// group head when the head has that name, else the node of that name read so far (found
// through a map kept as nodes arrive); a node without a parent found becomes a root, and so
// does one that would lie deeper than the graph's level limit.
//
// When names repeat, the node found is the one a depth-first search over the roots in order
// (each subtree in pre-order) meets first.
//
// Ownership: attached nodes pass to the scene's roots or to their parents.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class SceneDataC;
class SceneItemC;

class SceneGraphBuilderC {
public:
  explicit SceneGraphBuilderC(SceneDataC& scene) : m_scene(scene) {}

  // Attaches the node under its parent or as a root.
  void attach(std::unique_ptr<SceneItemC> node, SceneItemC* head);
  // The node of that name in the graph built so far (exact, case-sensitive), or null.
  SceneItemC* find(const char* name) const;
  // Forgets the graph (after it was moved out of the scene).
  void clear();

private:
  struct PlaceC {
    SceneItemC* parent;
    // Index among the parent's children, or among the roots.
    int index;
    int level;
  };
  void add(SceneItemC* node, SceneItemC* parent, int index, int level);
  // Whether a comes before b in pre-order.
  bool precedes(SceneItemC* a, SceneItemC* b) const;
  // The indices from the root down to the node.
  void path(SceneItemC* node, std::vector<int>& indices) const;

  SceneDataC& m_scene;
  std::unordered_map<SceneItemC*, PlaceC> m_places;
  // For every name, the node of that name a pre-order search meets first.
  std::unordered_map<std::string, SceneItemC*> m_by_name;
};
