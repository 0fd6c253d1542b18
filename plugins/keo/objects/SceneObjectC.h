#pragma once
// SceneObjectC: a geometry object or helper of the scene graph. It places a shared mesh
// (by index into its scene) with a position, rotation, scale and scale-axis rotation that
// tracks may animate, colours it with a material (by index) or its wire colour, may morph
// the mesh between targets, and keeps an interleaved vertex array of the mesh for drawing
// (texture coordinates, colours, normals and positions as the mesh has them).
// Stored record: 0x1000 item record; 0x1001 position, rotation, scale, scale-axis rotation,
// wire colour; 0x1003 material index; 0x1006 mesh index; 0x2000 ... 0x2003 the position,
// rotation, scale and scale-axis tracks when present; 0x2004 the morph track followed by
// 0x1005 the morph targets; all version 1. Objects are evaluated at time 0 before saving.
//
// Ownership: owns its tracks, morph targets and vertex array. Failure: an object whose
// mesh index is 0 has no vertex array and draws nothing; load answers the first read
// error.
#include "math/QuaternionC.h"
#include "math/RgbaC.h"
#include "math/Vec3C.h"
#include "model/SceneItemC.h"

#include <memory>
#include <vector>

class MorphTrackC;
class RotationTrackC;
class SceneDrawHostC;
class SceneMaterialC;
class SceneMeshC;
class Vector3TrackC;

typedef std::vector<Vec3C> MorphTargetC;

// OpenGL interleaved-array formats of the vertex array.
enum VertexArrayFormat {
  VA_FORMAT_N3F_V3F = 0x2A25,         // GL_N3F_V3F
  VA_FORMAT_C4F_N3F_V3F = 0x2A26,     // GL_C4F_N3F_V3F
  VA_FORMAT_T2F_N3F_V3F = 0x2A2B,     // GL_T2F_N3F_V3F
  VA_FORMAT_T2F_C4F_N3F_V3F = 0x2A2C, // GL_T2F_C4F_N3F_V3F
};

// Floats per corner of a vertex-array format (0 for other codes).
int vertex_array_stride(int format);

class SceneObjectC : public SceneItemC {
public:
  SceneObjectC();
  ~SceneObjectC() override;

  int get_kind() override { return SCENE_KIND_OBJECT; }
  int save(ChunkWriterC* writer) override;
  int load(ChunkReaderC* reader) override;
  // Tracks replace the fields they animate; a morph track morphs the mesh.
  void evaluate(int scene_time, int document_time) override;
  Vec3C get_own_position(int time) override;

  // Operation order of scene objects.
  virtual void set_position(const Vec3C& position);
  virtual Vec3C get_position();
  virtual void set_scale(const Vec3C& scale);
  virtual Vec3C get_scale();
  virtual void set_scale_axis(const QuaternionC& rotation);
  virtual QuaternionC get_scale_axis();
  virtual void set_rotation(const QuaternionC& rotation);
  virtual QuaternionC get_rotation();
  // A track set replaces (and deletes) the one held.
  virtual void set_position_track(std::unique_ptr<Vector3TrackC> track);
  virtual Vector3TrackC* get_position_track();
  virtual void set_rotation_track(std::unique_ptr<RotationTrackC> track);
  virtual RotationTrackC* get_rotation_track();
  virtual void set_scale_track(std::unique_ptr<Vector3TrackC> track);
  virtual Vector3TrackC* get_scale_track();
  virtual void set_scale_axis_track(std::unique_ptr<RotationTrackC> track);
  virtual RotationTrackC* get_scale_axis_track();
  virtual void set_morph_track(std::unique_ptr<MorphTrackC> track);
  virtual MorphTrackC* get_morph_track();
  virtual void set_wire_color(const RgbaC& color);
  virtual RgbaC get_wire_color();
  virtual void set_mesh_index(int32_t index);
  virtual int32_t get_mesh_index();
  virtual void set_material_index(int32_t index);
  virtual int32_t get_material_index();
  virtual bool has_morph_track();
  // Null when out of range.
  virtual MorphTargetC* get_morph_target(int index);
  virtual std::vector<MorphTargetC>& get_morph_targets();
  virtual void set_helper_class(uint8_t helper_class);
  virtual uint8_t get_helper_class();
  // Tells the object who draws it; plain objects need nothing from the host.
  virtual void set_draw_host(SceneDrawHostC* host);
  // Builds the array when missing and refills it when it is dirty or the mesh morphs.
  virtual void render_vertex_array();
  // Draws the array as triangles.
  virtual void draw_vertex_array();
  virtual void build_vertex_array();
  virtual void free_vertex_array();
  virtual void fill_vertex_array();

  // The object's mesh and material through its scene (null without one).
  SceneMeshC* get_mesh();
  SceneMaterialC* get_material();
  const std::vector<float>& get_vertex_array() const { return m_vertex_array; }
  int get_vertex_array_length() const { return m_vertex_array_length; }
  int get_vertex_array_format() const { return m_vertex_array_format; }
  int get_primitive() const { return m_primitive; }
  bool is_dirty() const { return m_dirty != 0; }
  bool is_evaluated() const { return m_evaluated != 0; }

protected:
  // The plain object's record, shared by the special objects.
  int save_object(ChunkWriterC* writer);
  int load_object(ChunkReaderC* reader);
  void evaluate_object(int scene_time);
  // Fills corner by corner from the mesh (the special objects may move the positions).
  void fill_from_mesh(SceneMeshC* mesh);

  Vec3C m_position;
  Vec3C m_scale;
  QuaternionC m_scale_axis;
  QuaternionC m_rotation;
  std::unique_ptr<Vector3TrackC> m_position_track;
  std::unique_ptr<RotationTrackC> m_rotation_track;
  std::unique_ptr<Vector3TrackC> m_scale_track;
  std::unique_ptr<RotationTrackC> m_scale_axis_track;
  RgbaC m_wire_color{0.0f, 0.0f, 0.0f, 1.0f};
  int32_t m_material_index = 0;
  uint8_t m_helper_class = 0;
  int32_t m_mesh_index = 0;
  std::vector<MorphTargetC> m_morph_targets;
  std::unique_ptr<MorphTrackC> m_morph_track;
  std::vector<float> m_vertex_array;
  bool m_has_vertex_array = false;
  int m_vertex_array_length = 0;
  int m_vertex_array_format = VA_FORMAT_N3F_V3F;
  int m_primitive = 4; // GL_TRIANGLES
  uint8_t m_dirty = 1;
  uint8_t m_evaluated = 0;
};
