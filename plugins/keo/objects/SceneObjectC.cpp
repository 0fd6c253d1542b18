/*
 * Implements the plain scene object: its accessors, time evaluation, the interleaved vertex array
 * and the chunked record. Evaluation copies each present track's value at the scene time into the
 * field it animates, and morphs the mesh when there is a morph track. render_vertex_array builds
 * the array from the mesh and refills it corner by corner, and draw_vertex_array hands it to
 * glInterleavedArrays. The mesh and material are looked up through the owning scene by index and
 * never held. Saving writes the fixed chunks and then only the tracks that exist; loading
 * dispatches chunk by chunk.
 */
#include "objects/SceneObjectC.h"

#include "format/KeoChunks.h"
#include "model/MorphTrackC.h"
#include "model/SceneDataC.h"
#include "model/SceneMeshC.h"
#include "stream/ChunkReaderC.h"
#include "stream/ChunkWriterC.h"
#include "tracks/RotationTrackC.h"
#include "tracks/SceneTrackIo.h"
#include "tracks/Vector3TrackC.h"

#include <GL/gl.h>
#include <algorithm>

namespace {

// Chunk ids of the object's record: the 0x1000 range holds fixed data and the 0x2000 range holds
// tracks.
const uint32_t CHUNK_ITEM = 0x1000;
const uint32_t CHUNK_TRANSFORM = 0x1001;
const uint32_t CHUNK_MATERIAL = 0x1003;
const uint32_t CHUNK_MORPH_TARGETS = 0x1005;
const uint32_t CHUNK_MESH = 0x1006;
const uint32_t CHUNK_POSITION_TRACK = 0x2000;
const uint32_t CHUNK_ROTATION_TRACK = 0x2001;
const uint32_t CHUNK_SCALE_TRACK = 0x2002;
const uint32_t CHUNK_SCALE_AXIS_TRACK = 0x2003;
const uint32_t CHUNK_MORPH_TRACK = 0x2004;

void write_vec3(ChunkWriterC* writer, const Vec3C& v)
{
  writer->write_f32(v.x);
  writer->write_f32(v.y);
  writer->write_f32(v.z);
}

void write_quaternion(ChunkWriterC* writer, const QuaternionC& q)
{
  writer->write_f32(q.x);
  writer->write_f32(q.y);
  writer->write_f32(q.z);
  writer->write_f32(q.w);
}

} // namespace

// Floats per corner for each layout; for example, T2F_C4F_N3F_V3F is 2 + 4 + 3 + 3 = 12. An
// unknown code gives 0, which makes build_vertex_array size an empty array.
int vertex_array_stride(int format)
{
  switch (format) {
  case VA_FORMAT_N3F_V3F:
    return 6;
  case VA_FORMAT_C4F_N3F_V3F:
    return 10;
  case VA_FORMAT_T2F_N3F_V3F:
    return 8;
  case VA_FORMAT_T2F_C4F_N3F_V3F:
    return 12;
  default:
    return 0;
  }
}

SceneObjectC::SceneObjectC() : m_scale(0.0f, 0.0f, 0.0f) {}

SceneObjectC::~SceneObjectC() = default;

void SceneObjectC::set_position(const Vec3C& position)
{
  m_position = position;
}

Vec3C SceneObjectC::get_position()
{
  return m_position;
}

void SceneObjectC::set_scale(const Vec3C& scale)
{
  m_scale = scale;
}

Vec3C SceneObjectC::get_scale()
{
  return m_scale;
}

void SceneObjectC::set_scale_axis(const QuaternionC& rotation)
{
  m_scale_axis = rotation;
}

QuaternionC SceneObjectC::get_scale_axis()
{
  return m_scale_axis;
}

void SceneObjectC::set_rotation(const QuaternionC& rotation)
{
  m_rotation = rotation;
}

QuaternionC SceneObjectC::get_rotation()
{
  return m_rotation;
}

void SceneObjectC::set_position_track(std::unique_ptr<Vector3TrackC> track)
{
  m_position_track = std::move(track);
}

Vector3TrackC* SceneObjectC::get_position_track()
{
  return m_position_track.get();
}

void SceneObjectC::set_rotation_track(std::unique_ptr<RotationTrackC> track)
{
  m_rotation_track = std::move(track);
}

RotationTrackC* SceneObjectC::get_rotation_track()
{
  return m_rotation_track.get();
}

void SceneObjectC::set_scale_track(std::unique_ptr<Vector3TrackC> track)
{
  m_scale_track = std::move(track);
}

Vector3TrackC* SceneObjectC::get_scale_track()
{
  return m_scale_track.get();
}

void SceneObjectC::set_scale_axis_track(std::unique_ptr<RotationTrackC> track)
{
  m_scale_axis_track = std::move(track);
}

RotationTrackC* SceneObjectC::get_scale_axis_track()
{
  return m_scale_axis_track.get();
}

void SceneObjectC::set_morph_track(std::unique_ptr<MorphTrackC> track)
{
  m_morph_track = std::move(track);
}

MorphTrackC* SceneObjectC::get_morph_track()
{
  return m_morph_track.get();
}

void SceneObjectC::set_wire_color(const RgbaC& color)
{
  m_wire_color = color;
}

RgbaC SceneObjectC::get_wire_color()
{
  return m_wire_color;
}

void SceneObjectC::set_mesh_index(int32_t index)
{
  m_mesh_index = index;
}

int32_t SceneObjectC::get_mesh_index()
{
  return m_mesh_index;
}

void SceneObjectC::set_material_index(int32_t index)
{
  m_material_index = index;
}

int32_t SceneObjectC::get_material_index()
{
  return m_material_index;
}

bool SceneObjectC::has_morph_track()
{
  return m_morph_track != nullptr;
}

MorphTargetC* SceneObjectC::get_morph_target(int index)
{
  // Negative or too-large indexes give null. The pointer stays valid only until the target list is
  // resized or replaced, which load does by swapping.
  return index >= 0 && index < static_cast<int>(m_morph_targets.size()) ? &m_morph_targets[static_cast<size_t>(index)]
                                                                         : nullptr;
}

std::vector<MorphTargetC>& SceneObjectC::get_morph_targets()
{
  return m_morph_targets;
}

void SceneObjectC::set_helper_class(uint8_t helper_class)
{
  m_helper_class = helper_class;
}

uint8_t SceneObjectC::get_helper_class()
{
  return m_helper_class;
}

void SceneObjectC::set_draw_host(SceneDrawHostC*) {}

SceneMeshC* SceneObjectC::get_mesh()
{
  // Resolved through the owning scene on every call rather than cached, so a changed index takes
  // effect at once; without an owner the result is null.
  return m_owner ? m_owner->get_geometry(m_mesh_index) : nullptr;
}

SceneMaterialC* SceneObjectC::get_material()
{
  return m_owner ? m_owner->get_material(m_material_index) : nullptr;
}

Vec3C SceneObjectC::get_own_position(int time)
{
  // Unlike evaluate_object, this reads the position track without storing the result, so
  // m_position is left unchanged.
  return m_position_track ? m_position_track->evaluate(time) : m_position;
}

void SceneObjectC::evaluate(int scene_time, int)
{
  evaluate_object(scene_time);
}

void SceneObjectC::evaluate_object(int scene_time)
{
  if (m_position_track)
    m_position = m_position_track->evaluate(scene_time);
  if (m_scale_track)
    m_scale = m_scale_track->evaluate(scene_time);
  if (m_scale_axis_track)
    m_scale_axis = m_scale_axis_track->evaluate(scene_time);
  if (m_rotation_track)
    m_rotation = m_rotation_track->evaluate(scene_time);
  if (m_morph_track) {
    // The morph track writes into m_morph_targets using the mesh. Without a mesh it is skipped,
    // but the object is still marked evaluated, which makes render_vertex_array refill on every
    // call.
    if (SceneMeshC* mesh = get_mesh())
      m_morph_track->evaluate(scene_time, mesh, m_morph_targets);
    m_evaluated = 1;
  }
}

void SceneObjectC::render_vertex_array()
{
  // Returns early unless the array is dirty (which it is initially and after free_vertex_array) or
  // a morph track has run.
  if (!m_dirty && !m_evaluated)
    return;
  // Mesh index 0 never builds an array, so draw_vertex_array finds none and draws nothing.
  if (m_mesh_index == 0)
    return;
  // The array is built only once and later calls just refill it, so the first format stays in use
  // until free_vertex_array.
  if (!m_has_vertex_array)
    build_vertex_array();
  fill_vertex_array();
  m_dirty = 0;
}

void SceneObjectC::draw_vertex_array()
{
  if (!m_has_vertex_array || m_vertex_array_length <= 0)
    return;
  // The format code is also the GL enum, and stride 0 lets GL derive the spacing from it.
  glInterleavedArrays(static_cast<GLenum>(m_vertex_array_format), 0, m_vertex_array.data());
  glDrawArrays(static_cast<GLenum>(m_primitive), 0, m_vertex_array_length);
}

void SceneObjectC::build_vertex_array()
{
  SceneMeshC* mesh = get_mesh();
  if (!mesh)
    return;
  const bool textured = mesh->get_texture_vertex_count() > 0;
  const bool coloured = mesh->get_color_vertex_count() > 0;
  // The format follows the mesh's contents; a mesh with both texture and colour vertices, for
  // example, gets T2F_C4F_N3F_V3F at 12 floats per corner.
  if (textured && coloured)
    m_vertex_array_format = VA_FORMAT_T2F_C4F_N3F_V3F;
  else if (textured)
    m_vertex_array_format = VA_FORMAT_T2F_N3F_V3F;
  else if (coloured)
    m_vertex_array_format = VA_FORMAT_C4F_N3F_V3F;
  else
    m_vertex_array_format = VA_FORMAT_N3F_V3F;
  // There is one entry per face corner, so a vertex shared by several faces is repeated; the
  // zero-filled storage is then written by fill_vertex_array.
  m_vertex_array_length = mesh->get_corner_count();
  m_vertex_array.assign(static_cast<size_t>(m_vertex_array_length * vertex_array_stride(m_vertex_array_format)), 0.0f);
  m_primitive = GL_TRIANGLES;
  m_has_vertex_array = true;
}

void SceneObjectC::free_vertex_array()
{
  m_vertex_array.clear();
  m_vertex_array.shrink_to_fit();
  m_has_vertex_array = false;
  m_vertex_array_length = 0;
  m_dirty = 1;
}

void SceneObjectC::fill_vertex_array()
{
  if (SceneMeshC* mesh = get_mesh())
    fill_from_mesh(mesh);
}

void SceneObjectC::fill_from_mesh(SceneMeshC* mesh)
{
  const int stride = vertex_array_stride(m_vertex_array_format);
  const bool textured = m_vertex_array_format == VA_FORMAT_T2F_N3F_V3F || m_vertex_array_format == VA_FORMAT_T2F_C4F_N3F_V3F;
  const bool coloured = m_vertex_array_format == VA_FORMAT_C4F_N3F_V3F || m_vertex_array_format == VA_FORMAT_T2F_C4F_N3F_V3F;
  // The mesh may have changed size since the array was built.
  const int corners = std::min(m_vertex_array_length, mesh->get_corner_count());
  for (int corner = 0; corner < corners; ++corner) {
    // Each corner's fields are written in GL's interleaved order: texture coordinates, colour,
    // normal, position. With stride 12, corner 3 starts at float 36.
    float* out = &m_vertex_array[static_cast<size_t>(corner * stride)];
    if (textured) {
      const Vec2C uv = mesh->get_texture_vertex(static_cast<int>(mesh->get_corner_texture_index(corner)));
      *out++ = uv.x;
      *out++ = uv.y;
    }
    if (coloured) {
      const RgbaC c = mesh->get_color_vertex(static_cast<int>(mesh->get_corner_color_index(corner)));
      *out++ = c.r;
      *out++ = c.g;
      *out++ = c.b;
      *out++ = c.a;
    }
    const Vec3C n = mesh->get_corner_normal(corner);
    *out++ = n.x;
    *out++ = n.y;
    *out++ = n.z;
    const Vec3C v = mesh->get_vertex(static_cast<int>(mesh->get_corner_vertex_index(corner)));
    *out++ = v.x;
    *out++ = v.y;
    *out++ = v.z;
  }
}

int SceneObjectC::save(ChunkWriterC* writer)
{
  return save_object(writer);
}

int SceneObjectC::load(ChunkReaderC* reader)
{
  return load_object(reader);
}

int SceneObjectC::save_object(ChunkWriterC* writer)
{
  // Evaluating at time 0 first means the stored fields hold the tracks' time-0 values, not the
  // values from the last evaluated time.
  evaluate(0, 0);
  writer->begin_chunk(CHUNK_ITEM, 1);
  SceneItemC::save(writer);
  writer->end_chunk();
  writer->begin_chunk(CHUNK_TRANSFORM, 1);
  write_vec3(writer, m_position);
  write_quaternion(writer, m_rotation);
  write_vec3(writer, m_scale);
  write_quaternion(writer, m_scale_axis);
  // Only red, green and blue are stored; load keeps the current alpha.
  writer->write_f32(m_wire_color.r);
  writer->write_f32(m_wire_color.g);
  writer->write_f32(m_wire_color.b);
  writer->end_chunk();
  writer->begin_chunk(CHUNK_MATERIAL, 1);
  writer->write_i32(m_material_index);
  writer->end_chunk();
  writer->begin_chunk(CHUNK_MESH, 1);
  writer->write_i32(m_mesh_index);
  writer->end_chunk();
  save_track_chunk(writer, CHUNK_POSITION_TRACK, 1, m_position_track);
  save_track_chunk(writer, CHUNK_ROTATION_TRACK, 1, m_rotation_track);
  save_track_chunk(writer, CHUNK_SCALE_TRACK, 1, m_scale_track);
  save_track_chunk(writer, CHUNK_SCALE_AXIS_TRACK, 1, m_scale_axis_track);
  if (m_morph_track) {
    save_track_chunk(writer, CHUNK_MORPH_TRACK, 1, m_morph_track);
    writer->begin_chunk(CHUNK_MORPH_TARGETS, 1);
    // The header holds the target count and a per-target vertex count taken from the first target.
    // Shorter targets are padded with zero vectors, and longer ones lose their extra vertices.
    const size_t per_target = m_morph_targets.empty() ? 0 : m_morph_targets[0].size();
    writer->write_u32(static_cast<uint32_t>(m_morph_targets.size()));
    writer->write_u32(static_cast<uint32_t>(per_target));
    for (const MorphTargetC& target : m_morph_targets) {
      // Every target is stored with the first one's vertex count.
      for (size_t v = 0; v < per_target; ++v)
        write_vec3(writer, v < target.size() ? target[v] : Vec3C());
    }
    writer->end_chunk();
  }
  return writer->get_error();
}

int SceneObjectC::load_object(ChunkReaderC* reader)
{
  // The handler answers 0 to go on, or the result of a failed read. Chunks of another version and
  // unknown ids are skipped by answering 0.
  return for_each_chunk(reader, [&](uint32_t id, uint32_t version) -> int {
    if (version != 1)
      return 0;
    switch (id) {
    case CHUNK_ITEM:
      return SceneItemC::load(reader);
    case CHUNK_TRANSFORM: {
      // The 17 floats are position 3, rotation 4, scale 3, scale-axis rotation 4 and wire colour
      // 3, in the order save_object writes them.
      float v[17];
      if (const int result = read_floats(reader, v, 17))
        return result;
      m_position = Vec3C(v);
      m_rotation = QuaternionC(v[3], v[4], v[5], v[6]);
      m_scale = Vec3C(v + 7);
      m_scale_axis = QuaternionC(v[10], v[11], v[12], v[13]);
      m_wire_color = RgbaC(v[14], v[15], v[16], m_wire_color.a);
      return 0;
    }
    case CHUNK_MATERIAL:
      return reader->read_i32(m_material_index);
    case CHUNK_MESH:
      return reader->read_i32(m_mesh_index);
    case CHUNK_POSITION_TRACK:
      return load_track_chunk(reader, m_position_track);
    case CHUNK_ROTATION_TRACK:
      return load_track_chunk(reader, m_rotation_track);
    case CHUNK_SCALE_TRACK:
      return load_track_chunk(reader, m_scale_track);
    case CHUNK_SCALE_AXIS_TRACK:
      return load_track_chunk(reader, m_scale_axis_track);
    case CHUNK_MORPH_TRACK:
      return load_track_chunk(reader, m_morph_track);
    case CHUNK_MORPH_TARGETS: {
      uint32_t count = 0, per_target = 0;
      int result = reader->read_u32(count);
      if (result == 0)
        result = reader->read_u32(per_target);
      if (result)
        return result;
      // Each vertex takes 12 bytes, so the claimed sizes are checked against the chunk, in 64
      // bits, before anything is allocated. For example, 2 targets of 100 vertices need 2400
      // bytes, and any larger claim answers READ_SHORT.
      if (static_cast<uint64_t>(count) * per_target * 12 > static_cast<uint64_t>(reader->get_chunk_size()))
        return READ_SHORT;
      // Targets are read into a temporary and swapped in only after every vertex has been read, so
      // a failed read leaves the previous targets in place.
      std::vector<MorphTargetC> targets(count, MorphTargetC(per_target));
      for (MorphTargetC& target : targets) {
        for (Vec3C& v : target) {
          float xyz[3];
          if ((result = read_floats(reader, xyz, 3)))
            return result;
          v = Vec3C(xyz);
        }
      }
      m_morph_targets.swap(targets);
      return 0;
    }
    default:
      return 0;
    }
  });
}
