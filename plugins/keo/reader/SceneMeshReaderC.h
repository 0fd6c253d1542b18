#pragma once
// SceneMeshReaderC: the "*MESH" block of a geometry object (counts first, then lists that
// read exactly as many lines as their counts say, each followed by its closing line) and
// the "*MORPH" block (morph keys and morph-target vertex lists).
//
// A face line gives its corners after "A:", "B:" and "C:" and its smoothing groups after
// "SG:"; a line without "SG:" takes them from its "*MESH_SMOOTHING" field (a list of group
// numbers 1 to 32, each one bit of the face's mask), and a line with neither repeats the
// previous face's groups.
//
// Meshes read completely are finished (normals) on the job thread while the scan goes on;
// a file that ends inside a list leaves its mesh unfinished.
#include "reader/SceneReadPartC.h"

#include <cstdint>

class SceneMeshC;
class SceneObjectC;

class SceneMeshReaderC : private SceneReadPartC {
public:
  explicit SceneMeshReaderC(SceneReadStateC& state) : SceneReadPartC(state) {}

  // Reads the block whose keyword line is the current line into the mesh; false when the
  // file ended inside a list.
  bool read_mesh(SceneMeshC* mesh);
  // Reads the morph block into the object's morph track and morph targets.
  void read_morph(SceneObjectC* object);

  // The smoothing-group mask of a "*MESH_SMOOTHING" field: `text` follows the keyword.
  static uint32_t smoothing_mask(const char* text);

private:
  enum MeshList { LIST_VERTICES, LIST_TEXTURE_VERTICES, LIST_COLOR_VERTICES, LIST_TEXTURE_FACES, LIST_COLOR_FACES };
  // Reads `count` list lines (their keywords are not looked at), then the list's closing
  // line. False when the file ended inside the list.
  bool read_list(int count, const char* kinds, MeshList list, SceneMeshC* mesh);
  void read_faces(int count, SceneMeshC* mesh);
  void read_morph_keys(int count, class MorphTrackC* track);
  void read_morph_targets(SceneObjectC* object);
  // The fields of a list line (the line buffer or a line in place).
  int scan_list_line(const char* line, const char* kinds, std::initializer_list<void*> fields) const
  {
    return scan_text(line, line == m_lines.line() ? m_lines.keyword_end() : nullptr, kinds, fields);
  }
  void finish(SceneMeshC* mesh);
};
