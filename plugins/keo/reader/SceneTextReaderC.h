#pragma once
// SceneTextReaderC: reads a 3D scene text file ("*3DSMAX_ASCIIEXPORT" keyword format) in one
// pass into a SceneDataC: materials, meshes (mesh 0 stays the empty one), cameras, lights,
// the scene graph and the scene timing, with animation tracks and custom attributes.
//
// The reader reads the top level and "*GROUP" blocks and the "*SCENE" block itself and
// hands every other block to a part of its own: lines come from a SceneLineSourceC, fields
// from a SceneFieldScannerC, and nodes, meshes, materials, cameras, lights, tracks and
// custom attributes are read by their readers; a SceneGraphBuilderC attaches the nodes, and
// a SceneJobThreadC finishes meshes and prepares node tracks while the scan goes on.
//
// Ownership: the reader owns what it read until take_scene moves it out; the import context
// is not owned. Failure: read answers false when the file cannot be opened and when it holds
// no scene text (no "*3DSMAX_ASCIIEXPORT" line and no block the reader knows), with a result
// code and a message; malformed content of a scene text is read as far as it goes, and
// what was read stays.
#include "model/SceneDataC.h"
#include "reader/SceneAttributeReaderC.h"
#include "reader/SceneCameraReaderC.h"
#include "reader/SceneLightReaderC.h"
#include "reader/SceneLineSourceC.h"
#include "reader/SceneMaterialReaderC.h"
#include "reader/SceneMeshReaderC.h"
#include "reader/SceneNodeReaderC.h"
#include "reader/SceneReadPartC.h"
#include "reader/SceneTrackReaderC.h"

#include <cstddef>
#include <string>

class ImportContextC;
class SceneItemC;

// Results of SceneTextReaderC::read.
enum SceneTextReadResult {
  SCENE_TEXT_READ = 0,
  // The file could not be opened.
  SCENE_TEXT_NOT_OPENED = 1,
  // The file holds no scene text.
  SCENE_TEXT_NOT_SCENE = 2,
};

class SceneTextReaderC {
public:
  // Characters of a line piece, of a first token and of a quoted or parenthesised text.
  static const int LINE_LENGTH = SceneLineSourceC::LINE_LENGTH;
  static const int TOKEN_LENGTH = SceneLineSourceC::TOKEN_LENGTH;
  static const int TEXT_LENGTH = SceneLineSourceC::TEXT_LENGTH;
  // Deepest "*GROUP" nesting read as groups (deeper groups are skipped as blocks) and
  // levels of the scene graph (a node that would lie deeper becomes a root).
  static const int MAX_GROUP_DEPTH = 64;
  static const int MAX_GRAPH_DEPTH = SceneDataC::MAX_GRAPH_DEPTH;
  static const size_t COPY_BLOCK = SceneLineSourceC::COPY_BLOCK;
  static const size_t READ_CHUNK = SceneLineSourceC::READ_CHUNK;

  SceneTextReaderC();
  SceneTextReaderC(const SceneTextReaderC&) = delete;
  SceneTextReaderC& operator=(const SceneTextReaderC&) = delete;
  ~SceneTextReaderC();

  // Reads the whole file; false when it cannot be opened (nothing read) or holds no scene
  // text (get_result and get_error_text say which).
  bool read(const char* file_name, ImportContextC* context);
  // A SceneTextReadResult for the last read.
  int get_result() const { return m_result; }
  // Why the last read failed; empty after a read that succeeded.
  const std::string& get_error_text() const { return m_error_text; }

  // The lists and timing read so far.
  SceneDataC& get_scene() { return m_scene; }
  // Moves the five lists and the timing into `target` (whose own items are deleted first);
  // the reader is left with empty lists.
  void take_scene(SceneDataC& target);
  // The node of that name in the graph read so far: the first a depth-first search over
  // the roots in order (each subtree in pre-order) meets; exact names.
  SceneItemC* find_item(const char* name);
  int get_format_version() const { return m_format_version; }

private:
  void read_group(const std::string& group_name, int depth);
  // One top-level or group line; false for a line it does not handle.
  bool read_top_level_line(const std::string& group_name, int depth, SceneItemC*& head);
  void read_scene_block();

  SceneDataC m_scene;
  SceneReadStateC m_state;
  SceneTrackReaderC m_tracks;
  SceneMaterialReaderC m_materials;
  SceneAttributeReaderC m_attributes;
  SceneMeshReaderC m_meshes;
  SceneNodeReaderC m_nodes;
  SceneCameraReaderC m_cameras;
  SceneLightReaderC m_lights;

  int m_format_version = 0;
  // A header line or a block the reader knows was read.
  bool m_found_scene_text = false;
  int m_result = SCENE_TEXT_READ;
  std::string m_error_text;
};
