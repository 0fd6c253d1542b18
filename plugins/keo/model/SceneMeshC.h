#pragma once
// SceneMeshC: the shared geometry of scene objects: vertices, faces as corner vertex
// indices with a smoothing-group mask per face, texture and colour vertices with their own
// face indices, and the normals finish() derives (one per face, one per corner). Objects
// refer to meshes by index; mesh 0 of a scene is empty and means "no mesh".
// Stored as one chunk per list (version 1: a 32-bit count, then the elements): 0x1000
// corner vertex indices, 0x1001 texture-face indices, 0x1002 vertices, 0x1003 texture
// vertices, 0x1004 smoothing groups, 0x1005 colour-face indices, 0x1006 colour vertices
// (red, green, blue; alpha 1 on load). Loading finishes the mesh.
//
// Failure: element queries out of range answer a zero element; indices that name no
// vertex count as a zero vertex; load answers the first read error, and a count larger
// than its chunk is a short read.
#include "math/RgbaC.h"
#include "math/Vec2C.h"
#include "math/Vec3C.h"
#include "model/SceneItemC.h"

#include <cstdint>
#include <vector>

class SceneMeshC : public SceneItemC {
public:
  int get_kind() override { return SCENE_KIND_MESH; }
  // Meshes are not animated.
  void evaluate(int scene_time, int document_time) override;
  int save(ChunkWriterC* writer) override;
  int load(ChunkReaderC* reader) override;

  // Appending, in file order.
  virtual void add_face(uint32_t a, uint32_t b, uint32_t c);
  virtual void add_smoothing_group(uint32_t group);
  virtual void add_texture_face(uint32_t a, uint32_t b, uint32_t c);
  virtual void add_color_face(uint32_t a, uint32_t b, uint32_t c);
  virtual void add_vertex(const Vec3C& v);
  virtual void add_texture_vertex(const Vec2C& uv);
  virtual void add_color_vertex(const RgbaC& color);

  virtual int get_face_count();
  virtual int get_corner_count();
  virtual int get_vertex_count();
  virtual int get_texture_vertex_count();
  virtual int get_color_vertex_count();
  virtual int get_texture_face_count();
  virtual int get_color_face_count();
  virtual int get_smoothing_group_count();

  // Corner c (0 ... 3 x faces - 1) of the faces.
  virtual uint32_t get_corner_vertex_index(int corner);
  virtual uint32_t get_corner_texture_index(int corner);
  virtual uint32_t get_corner_color_index(int corner);
  virtual Vec3C get_vertex(int index);
  virtual void set_vertex(int index, const Vec3C& v);
  virtual Vec2C get_texture_vertex(int index);
  virtual RgbaC get_color_vertex(int index);
  virtual Vec3C get_face_normal(int face);
  virtual Vec3C get_corner_normal(int corner);
  // The face's mask; -1 (all bits) when the mesh has no smoothing group for it.
  virtual uint32_t get_smoothing_group(int face);

  // Face normals, then corner normals: each corner averages the normals of every face at
  // its vertex whose smoothing group shares a bit with its own (its own face counting once
  // more); a face of group 0 stays flat.
  virtual void finish();
  // Takes the room finish fills, so that a finish run on another thread writes into memory
  // of the caller's choosing.
  void reserve_normals();

private:
  std::vector<uint32_t> m_corners;
  std::vector<uint32_t> m_texture_corners;
  std::vector<uint32_t> m_color_corners;
  std::vector<uint32_t> m_smoothing;
  std::vector<Vec3C> m_vertices;
  std::vector<Vec3C> m_corner_normals;
  std::vector<Vec3C> m_face_normals;
  std::vector<Vec2C> m_texture_vertices;
  std::vector<RgbaC> m_color_vertices;
};
