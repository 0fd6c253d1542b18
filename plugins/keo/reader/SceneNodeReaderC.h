#pragma once
// SceneNodeReaderC: the "*GEOMOBJECT" and "*HELPEROBJECT" blocks. The object is created by
// its "*NODE_NAME" line: a name "prefix->name" selects a special object kind by its prefix
// (billboard, stream, warp, pnoise, crossarray, texture; case-insensitive) and keeps the
// part behind the arrow. Lines before the name have no object to act on. Geometry objects
// read their mesh, mesh reference, morph, material reference and wire colour; both kinds
// read parent name, node transform, custom attributes and animation tracks. At the end the
// object finishes loading and is attached to the graph.
//
// A helper named exactly like its group heads the group: the nodes read after it in the
// group prefer it as their parent.
#include "reader/SceneReadPartC.h"

#include <memory>
#include <string>

class SceneAttributeReaderC;
class SceneItemC;
class SceneMeshReaderC;
class SceneObjectC;
class SceneTrackReaderC;

class SceneNodeReaderC : private SceneReadPartC {
public:
  SceneNodeReaderC(SceneReadStateC& state, SceneMeshReaderC& meshes, SceneTrackReaderC& tracks,
                   SceneAttributeReaderC& attributes)
      : SceneReadPartC(state), m_meshes(meshes), m_tracks(tracks), m_attributes(attributes)
  {
  }

  // Read the block whose keyword line is the current line; `head` is the group head, which
  // a helper of a group (depth above 0) named like it becomes.
  void read_geometry(SceneItemC* head);
  void read_helper(const std::string& group_name, int depth, SceneItemC*& head);

private:
  std::unique_ptr<SceneObjectC> create_node(const char* full_name);
  // The lines geometry objects and helpers share; false for others.
  bool read_common(SceneObjectC* object);
  bool read_geometry_line(SceneObjectC* object);
  void read_mesh_ref(SceneObjectC* object);
  void read_animation(SceneObjectC* object);
  // Ends an object started by an earlier name (once nothing works on its tracks).
  void drop(std::unique_ptr<SceneObjectC>& object);

  SceneMeshReaderC& m_meshes;
  SceneTrackReaderC& m_tracks;
  SceneAttributeReaderC& m_attributes;
};
