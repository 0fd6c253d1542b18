#pragma once
// SceneMaterialReaderC: the "*MATERIAL_LIST" block (a count, then that many material
// blocks in a row, each opened by the line after the previous one) and the texture
// references of materials and custom attributes. A texture path name.ext!atx.rest is
// requested as name.ext.atx; the import context turns paths into import handles, and a
// path it cannot resolve is reported on the debug output.
#include "reader/SceneReadPartC.h"

#include <string>

class ImportHandleC;
class SceneTrackReaderC;

class SceneMaterialReaderC : private SceneReadPartC {
public:
  SceneMaterialReaderC(SceneReadStateC& state, SceneTrackReaderC& tracks) : SceneReadPartC(state), m_tracks(tracks) {}

  // Reads the list block whose keyword line is the current line; the materials are appended
  // to the scene's list.
  void read_list();
  // Reads a "*MAP_DIFFUSE" block: its "*BITMAP" path, empty without one.
  std::string read_map_block();
  // The path requested for a texture path.
  static std::string requested_path(const std::string& path);
  // The import handle of a texture path, or null (then `failure_message` is written).
  ImportHandleC* texture_handle(const std::string& path, const char* failure_message);

private:
  void read_material();

  SceneTrackReaderC& m_tracks;
};
