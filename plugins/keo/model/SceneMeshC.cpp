/*
 * Holds a mesh's index and vertex lists, answers range-checked queries on them, derives face and
 * corner normals, and stores each list as its own version-1 chunk. Faces are index triples in
 * m_corners. Texture and colour faces are parallel triples into their own vertex lists, and
 * m_smoothing holds one mask per face. The normal queries read only what finish last computed, so
 * finish has to run again after the corners or vertices change. load calls it after reading every
 * chunk, even when a read failed.
 */
#include "model/SceneMeshC.h"

#include "format/KeoChunks.h"
#include "stream/ChunkReaderC.h"
#include "stream/ChunkWriterC.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

const uint32_t CHUNK_CORNERS = 0x1000;
const uint32_t CHUNK_TEXTURE_CORNERS = 0x1001;
const uint32_t CHUNK_VERTICES = 0x1002;
const uint32_t CHUNK_TEXTURE_VERTICES = 0x1003;
const uint32_t CHUNK_SMOOTHING = 0x1004;
const uint32_t CHUNK_COLOR_CORNERS = 0x1005;
const uint32_t CHUNK_COLOR_VERTICES = 0x1006;

template <class T>
T element(const std::vector<T>& list, int index)
{
  // A negative or too-large index gives a value-initialised element, for example a zero vector or
  // 0.
  return index >= 0 && index < static_cast<int>(list.size()) ? list[static_cast<size_t>(index)] : T();
}

void write_u32_list(ChunkWriterC* writer, uint32_t id, const std::vector<uint32_t>& list)
{
  writer->begin_chunk(id, 1);
  writer->write_u32(static_cast<uint32_t>(list.size()));
  for (uint32_t value : list)
    writer->write_u32(value);
  writer->end_chunk();
}

// The element count of a list chunk, checked against what the chunk holds.
int read_count(ChunkReaderC* reader, int element_size, uint32_t& count)
{
  if (const int result = reader->read_u32(count))
    return result;
  // The count itself takes 4 of the chunk's bytes. Example: a 16-byte chunk that claims four
  // 4-byte elements needs 16 bytes but has 12 left, so the read is short. The product is 64-bit,
  // so a count near 2^32 times 12 cannot wrap.
  const int64_t room = static_cast<int64_t>(reader->get_chunk_size()) - 4;
  if (static_cast<int64_t>(count) * element_size > room)
    return READ_SHORT;
  return READ_OK;
}

int read_u32_list(ChunkReaderC* reader, std::vector<uint32_t>& list)
{
  uint32_t count = 0;
  int result = read_count(reader, 4, count);
  if (result)
    return result;
  // The values are built apart from the list and swapped in only on success, so a failed read
  // leaves the list unchanged.
  std::vector<uint32_t> values(count);
  for (uint32_t& value : values) {
    if ((result = reader->read_u32(value)))
      return result;
  }
  list.swap(values);
  return READ_OK;
}

template <class T, int N>
int read_float_list(ChunkReaderC* reader, std::vector<T>& list, T (*make)(const float*))
{
  uint32_t count = 0;
  int result = read_count(reader, 4 * N, count);
  if (result)
    return result;
  std::vector<T> values;
  // read_count has already bounded count by the chunk's size, so this reserve cannot grow past
  // what the chunk can fill.
  values.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    float v[N];
    if ((result = read_floats(reader, v, N)))
      return result;
    values.push_back(make(v));
  }
  list.swap(values);
  return READ_OK;
}

} // namespace

void SceneMeshC::evaluate(int, int) {}

void SceneMeshC::add_face(uint32_t a, uint32_t b, uint32_t c)
{
  m_corners.push_back(a);
  m_corners.push_back(b);
  m_corners.push_back(c);
}

void SceneMeshC::add_smoothing_group(uint32_t group)
{
  m_smoothing.push_back(group);
}

void SceneMeshC::add_texture_face(uint32_t a, uint32_t b, uint32_t c)
{
  m_texture_corners.push_back(a);
  m_texture_corners.push_back(b);
  m_texture_corners.push_back(c);
}

void SceneMeshC::add_color_face(uint32_t a, uint32_t b, uint32_t c)
{
  m_color_corners.push_back(a);
  m_color_corners.push_back(b);
  m_color_corners.push_back(c);
}

void SceneMeshC::add_vertex(const Vec3C& v)
{
  m_vertices.push_back(v);
}

void SceneMeshC::add_texture_vertex(const Vec2C& uv)
{
  m_texture_vertices.push_back(uv);
}

void SceneMeshC::add_color_vertex(const RgbaC& color)
{
  m_color_vertices.push_back(color);
}

int SceneMeshC::get_face_count()
{
  // A trailing one or two indices do not form a face. With 7 indices there are 2 faces and 6
  // corners.
  return static_cast<int>(m_corners.size() / 3);
}

int SceneMeshC::get_corner_count()
{
  return get_face_count() * 3;
}

int SceneMeshC::get_vertex_count()
{
  return static_cast<int>(m_vertices.size());
}

int SceneMeshC::get_texture_vertex_count()
{
  return static_cast<int>(m_texture_vertices.size());
}

int SceneMeshC::get_color_vertex_count()
{
  return static_cast<int>(m_color_vertices.size());
}

int SceneMeshC::get_texture_face_count()
{
  return static_cast<int>(m_texture_corners.size() / 3);
}

int SceneMeshC::get_color_face_count()
{
  return static_cast<int>(m_color_corners.size() / 3);
}

int SceneMeshC::get_smoothing_group_count()
{
  return static_cast<int>(m_smoothing.size());
}

uint32_t SceneMeshC::get_corner_vertex_index(int corner)
{
  return element(m_corners, corner);
}

uint32_t SceneMeshC::get_corner_texture_index(int corner)
{
  return element(m_texture_corners, corner);
}

uint32_t SceneMeshC::get_corner_color_index(int corner)
{
  return element(m_color_corners, corner);
}

Vec3C SceneMeshC::get_vertex(int index)
{
  return element(m_vertices, index);
}

void SceneMeshC::set_vertex(int index, const Vec3C& v)
{
  if (index >= 0 && index < get_vertex_count())
    m_vertices[static_cast<size_t>(index)] = v;
}

Vec2C SceneMeshC::get_texture_vertex(int index)
{
  return element(m_texture_vertices, index);
}

RgbaC SceneMeshC::get_color_vertex(int index)
{
  // Unlike the other queries, an out-of-range colour answers opaque black instead of a zero colour
  // with alpha 0.
  if (index < 0 || index >= get_color_vertex_count())
    return RgbaC(0.0f, 0.0f, 0.0f, 1.0f);
  return m_color_vertices[static_cast<size_t>(index)];
}

Vec3C SceneMeshC::get_face_normal(int face)
{
  return element(m_face_normals, face);
}

Vec3C SceneMeshC::get_corner_normal(int corner)
{
  return element(m_corner_normals, corner);
}

uint32_t SceneMeshC::get_smoothing_group(int face)
{
  // All bits set means a face without a mask matches every nonzero group.
  if (face < 0 || face >= get_smoothing_group_count())
    return 0xFFFFFFFFu;
  return m_smoothing[static_cast<size_t>(face)];
}

void SceneMeshC::reserve_normals()
{
  // finish clears these lists, which keeps their capacity, and then reserves the same sizes, so
  // after this call it allocates nothing for them.
  const size_t faces = static_cast<size_t>(get_face_count());
  m_face_normals.reserve(faces);
  m_corner_normals.reserve(faces * 3);
}

namespace {

// Vec3C::normalize written out here, for the many normals of finish: the same operations
// in the same order, the three divisions done as one packed division (each lane is the
// same correctly rounded quotient).
inline Vec3C unit_normal(const Vec3C& v)
{
  // A degenerate face has length 0 and returns the zero vector unchanged.
  const float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  if (len == 0.0f)
    return v;
#ifdef __SSE2__
  float quotients[4];
  // _mm_set_ps takes its lanes highest first, so x sits in lane 0. The fourth lane is 0 divided by
  // len and is discarded.
  _mm_storeu_ps(quotients, _mm_div_ps(_mm_set_ps(0.0f, v.z, v.y, v.x), _mm_set1_ps(len)));
  return Vec3C(quotients[0], quotients[1], quotients[2]);
#else
  return Vec3C(v.x / len, v.y / len, v.z / len);
#endif
}

} // namespace

void SceneMeshC::finish()
{
  const int faces = get_face_count();
  m_face_normals.clear();
  m_corner_normals.clear();
  m_face_normals.reserve(static_cast<size_t>(faces));
  for (int f = 0; f < faces; ++f) {
    // Corner indices stay within faces * 3. A vertex index past the list reads as a zero vertex
    // through get_vertex.
    const Vec3C a = get_vertex(static_cast<int>(m_corners[f * 3]));
    const Vec3C b = get_vertex(static_cast<int>(m_corners[f * 3 + 1]));
    const Vec3C c = get_vertex(static_cast<int>(m_corners[f * 3 + 2]));
    // The normal follows the winding by the right-hand rule. Example: a = (0,0,0), b = (1,0,0) and
    // c = (0,1,0) give (1,0,0) x (0,1,0) = (0,0,1).
    m_face_normals.push_back(unit_normal((b - a).cross(c - a)));
  }
  // The corners at each vertex, in corner order, so that each sum adds the same faces in
  // the same order as a walk over the whole mesh would. The sum of the matching faces at a
  // vertex depends only on the vertex and the group, so it is added up once per pair: many
  // corners at one vertex stay linear, not quadratic.
  const size_t corners = static_cast<size_t>(faces) * 3;
  // The highest vertex index decides whether dense per-vertex arrays are worth their size.
  uint32_t highest = 0;
  for (size_t corner = 0; corner < corners; ++corner)
    highest = std::max(highest, m_corners[corner]);
  m_corner_normals.reserve(corners);
  // Example: with 300 corners, arrays are used while the highest index is at most 4 x 300 + 1024 =
  // 2224; above that, hash maps are used. The sum is done in 64 bits so it cannot wrap.
  if (static_cast<uint64_t>(highest) <= 4 * static_cast<uint64_t>(corners) + 1024) {
    // Vertex indices in a range worth arrays: the corners grouped by vertex in one list.
    const size_t vertices = static_cast<size_t>(highest) + 1;
    // This is a counting sort. first[v + 1] first counts the corners at v, and the prefix sum then
    // turns first[v] into v's start slot. Example: vertex indices [0, 1, 0] count to [0, 2, 1] and
    // sum to [0, 2, 3], so vertex 0 owns slots 0 ... 1 and vertex 1 owns slot 2.
    std::vector<int> first(vertices + 1, 0);
    for (size_t corner = 0; corner < corners; ++corner)
      ++first[m_corners[corner] + 1];
    for (size_t v = 0; v < vertices; ++v)
      first[v + 1] += first[v];
    std::vector<int> at_vertex(corners);
    // The corners are placed in ascending order, so each vertex's run keeps corner order. That
    // keeps the additions in the same order as the map path below.
    std::vector<int> next_free(first.begin(), first.end() - 1);
    for (size_t corner = 0; corner < corners; ++corner)
      at_vertex[static_cast<size_t>(next_free[m_corners[corner]]++)] = static_cast<int>(corner);
    // The sums found so far, chained per vertex.
    struct Sum {
      uint32_t group;
      int next;
      Vec3C value;
    };
    // -1 marks a vertex with no sums yet. Entries are linked through next, newest first.
    std::vector<int> sums_at(vertices, -1);
    std::vector<Sum> sums;
    for (size_t corner = 0; corner < corners; ++corner) {
      const int face = static_cast<int>(corner / 3);
      const uint32_t group = get_smoothing_group(face);
      const uint32_t vertex = m_corners[corner];
      int found = sums_at[vertex];
      // Only an exact group match is reused, so each distinct group met at a vertex gets its own
      // entry.
      while (found >= 0 && sums[static_cast<size_t>(found)].group != group)
        found = sums[static_cast<size_t>(found)].next;
      if (found < 0) {
        Vec3C matching;
        for (int i = first[vertex]; i < first[vertex + 1]; ++i) {
          const int other = at_vertex[static_cast<size_t>(i)];
          // This is a bitwise test. Group 0 matches nothing, so its sum stays zero. A nonzero
          // group always matches its own face, so that face is in the sum as well.
          if (get_smoothing_group(other / 3) & group)
            matching = matching + m_face_normals[static_cast<size_t>(other / 3)];
        }
        found = static_cast<int>(sums.size());
        sums.push_back(Sum{group, sums_at[vertex], matching});
        sums_at[vertex] = found;
      }
      // The own face is added once more. Example: a group-1 corner at a vertex shared with one
      // group-3 face gets normalize(2 x own + other).
      m_corner_normals.push_back(
          unit_normal(m_face_normals[static_cast<size_t>(face)] + sums[static_cast<size_t>(found)].value));
    }
    return;
  }
  // Corners are visited in ascending order, so each vertex's list is in corner order.
  std::unordered_map<uint32_t, std::vector<int>> corners_at;
  for (int corner = 0; corner < faces * 3; ++corner)
    corners_at[m_corners[static_cast<size_t>(corner)]].push_back(corner);
  std::unordered_map<uint64_t, Vec3C> sums;
  for (int corner = 0; corner < faces * 3; ++corner) {
    const int face = corner / 3;
    const uint32_t group = get_smoothing_group(face);
    const uint32_t vertex = m_corners[static_cast<size_t>(corner)];
    // The vertex goes in the high 32 bits and the group in the low 32, so each vertex and group
    // pair gets its own key.
    const uint64_t pair = (static_cast<uint64_t>(vertex) << 32) | group;
    auto cached = sums.find(pair);
    if (cached == sums.end()) {
      Vec3C matching;
      for (int other : corners_at[vertex]) {
        if (get_smoothing_group(other / 3) & group)
          matching = matching + m_face_normals[static_cast<size_t>(other / 3)];
      }
      cached = sums.emplace(pair, matching).first;
    }
    m_corner_normals.push_back(unit_normal(m_face_normals[static_cast<size_t>(face)] + cached->second));
  }
}

int SceneMeshC::save(ChunkWriterC* writer)
{
  // Each list has its own id, and load switches on that id, so it accepts the chunks in any order.
  write_u32_list(writer, CHUNK_CORNERS, m_corners);
  write_u32_list(writer, CHUNK_TEXTURE_CORNERS, m_texture_corners);
  writer->begin_chunk(CHUNK_VERTICES, 1);
  writer->write_u32(static_cast<uint32_t>(m_vertices.size()));
  for (const Vec3C& v : m_vertices) {
    writer->write_f32(v.x);
    writer->write_f32(v.y);
    writer->write_f32(v.z);
  }
  writer->end_chunk();
  writer->begin_chunk(CHUNK_TEXTURE_VERTICES, 1);
  writer->write_u32(static_cast<uint32_t>(m_texture_vertices.size()));
  for (const Vec2C& uv : m_texture_vertices) {
    writer->write_f32(uv.x);
    writer->write_f32(uv.y);
  }
  writer->end_chunk();
  write_u32_list(writer, CHUNK_SMOOTHING, m_smoothing);
  write_u32_list(writer, CHUNK_COLOR_CORNERS, m_color_corners);
  // Only red, green and blue are written, so alpha does not survive a save.
  writer->begin_chunk(CHUNK_COLOR_VERTICES, 1);
  writer->write_u32(static_cast<uint32_t>(m_color_vertices.size()));
  for (const RgbaC& c : m_color_vertices) {
    writer->write_f32(c.r);
    writer->write_f32(c.g);
    writer->write_f32(c.b);
  }
  writer->end_chunk();
  return writer->get_error();
}

int SceneMeshC::load(ChunkReaderC* reader)
{
  // Chunks of any version other than 1 are passed over without error.
  const int result = for_each_chunk(reader, [&](uint32_t id, uint32_t version) -> int {
    if (version != 1)
      return 0;
    switch (id) {
    case CHUNK_CORNERS:
      return read_u32_list(reader, m_corners);
    case CHUNK_TEXTURE_CORNERS:
      return read_u32_list(reader, m_texture_corners);
    case CHUNK_SMOOTHING:
      return read_u32_list(reader, m_smoothing);
    case CHUNK_COLOR_CORNERS:
      return read_u32_list(reader, m_color_corners);
    case CHUNK_VERTICES:
      return read_float_list<Vec3C, 3>(reader, m_vertices, [](const float* v) { return Vec3C(v); });
    case CHUNK_TEXTURE_VERTICES:
      return read_float_list<Vec2C, 2>(reader, m_texture_vertices, [](const float* v) { return Vec2C(v); });
    case CHUNK_COLOR_VERTICES:
      return read_float_list<RgbaC, 3>(reader, m_color_vertices,
                                       [](const float* v) { return RgbaC(v[0], v[1], v[2], 1.0f); });
    default:
      return 0;
    }
  });
  // Because the lists are swapped in only on success, the normals match whatever lists were
  // loaded, even when the result is an error.
  finish();
  return result;
}
