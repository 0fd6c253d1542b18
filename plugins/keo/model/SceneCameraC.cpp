/*
 * Camera scene item holding eye and target positions, roll, field of view and the near and far
 * planes, plus up to three owned tracks. evaluate overwrites only the values that have a track.
 * The rest keep whatever a setter or load gave them. save writes the base item record, then the
 * ten static values, then the tracks, and load sends each chunk back to the matching member by its
 * id. The target matrix is neither saved nor loaded.
 */
#include "model/SceneCameraC.h"

#include "format/KeoChunks.h"
#include "tracks/FloatTrackC.h"
#include "tracks/SceneTrackIo.h"
#include "tracks/Vector3TrackC.h"

namespace {

// These ids apply only inside the camera's own record; the base item record nests inside
// CHUNK_ITEM.
const uint32_t CHUNK_ITEM = 0x1000;
const uint32_t CHUNK_VALUES = 0x1001;
const uint32_t CHUNK_POSITION_TRACK = 0x2000;
const uint32_t CHUNK_TARGET_TRACK = 0x2001;
const uint32_t CHUNK_ROLL_TRACK = 0x2002;

} // namespace

SceneCameraC::SceneCameraC() {}

SceneCameraC::~SceneCameraC() = default;

// The document time is unused. Each value without a track keeps its last set or loaded value.
void SceneCameraC::evaluate(int scene_time, int)
{
  if (m_position_track)
    m_position = m_position_track->evaluate(scene_time);
  if (m_target_track)
    m_target = m_target_track->evaluate(scene_time);
  if (m_roll_track)
    m_roll = m_roll_track->evaluate(scene_time);
}

void SceneCameraC::set_position(const Vec3C& position)
{
  m_position = position;
}

Vec3C SceneCameraC::get_position()
{
  return m_position;
}

void SceneCameraC::set_target(const Vec3C& target)
{
  m_target = target;
}

Vec3C SceneCameraC::get_target()
{
  return m_target;
}

void SceneCameraC::set_roll(float roll)
{
  m_roll = roll;
}

float SceneCameraC::get_roll()
{
  return m_roll;
}

void SceneCameraC::set_fov(float fov)
{
  m_fov = fov;
}

float SceneCameraC::get_fov()
{
  return m_fov;
}

void SceneCameraC::set_near(float near_plane)
{
  m_near = near_plane;
}

float SceneCameraC::get_near()
{
  return m_near;
}

void SceneCameraC::set_far(float far_plane)
{
  m_far = far_plane;
}

float SceneCameraC::get_far()
{
  return m_far;
}

// The track previously held is deleted by the unique_ptr assignment.
void SceneCameraC::set_position_track(std::unique_ptr<Vector3TrackC> track)
{
  m_position_track = std::move(track);
}

Vector3TrackC* SceneCameraC::get_position_track()
{
  return m_position_track.get();
}

void SceneCameraC::set_target_track(std::unique_ptr<Vector3TrackC> track)
{
  m_target_track = std::move(track);
}

Vector3TrackC* SceneCameraC::get_target_track()
{
  return m_target_track.get();
}

void SceneCameraC::set_roll_track(std::unique_ptr<FloatTrackC> track)
{
  m_roll_track = std::move(track);
}

FloatTrackC* SceneCameraC::get_roll_track()
{
  return m_roll_track.get();
}

void SceneCameraC::set_target_matrix(const Affine3C& matrix)
{
  m_target_matrix = matrix;
}

const Affine3C& SceneCameraC::get_target_matrix()
{
  return m_target_matrix;
}

int SceneCameraC::save(ChunkWriterC* writer)
{
  writer->begin_chunk(CHUNK_ITEM, 2);
  // The base record goes inside a chunk of its own, so load can hand exactly that chunk to
  // SceneItemC::load.
  SceneItemC::save(writer);
  writer->end_chunk();
  writer->begin_chunk(CHUNK_VALUES, 2);
  // This order must match the indices load reads: 0–2 position, 3–5 target, 6 roll, 7 field of
  // view, 8 near, 9 far.
  const float values[10] = {m_position.x, m_position.y, m_position.z, m_target.x, m_target.y,
                            m_target.z,   m_roll,       m_fov,        m_near,     m_far};
  for (float value : values)
    writer->write_f32(value);
  writer->end_chunk();
  // Each track gets its own id so load can route it to the right member.
  save_track_chunk(writer, CHUNK_POSITION_TRACK, 2, m_position_track);
  save_track_chunk(writer, CHUNK_TARGET_TRACK, 2, m_target_track);
  save_track_chunk(writer, CHUNK_ROLL_TRACK, 2, m_roll_track);
  return writer->get_error();
}

int SceneCameraC::load(ChunkReaderC* reader)
{
  return for_each_chunk(reader, [&](uint32_t id, uint32_t version) -> int {
    // Every chunk not at version 2 is ignored, including an item record of any other version.
    if (version != 2)
      return 0;
    switch (id) {
    case CHUNK_ITEM:
      return SceneItemC::load(reader);
    case CHUNK_VALUES: {
      float v[10];
      // All ten floats are read before any member changes, so a failed read leaves the camera as
      // it was.
      if (const int result = read_floats(reader, v, 10))
        return result;
      m_position = Vec3C(v);
      m_target = Vec3C(v + 3);
      m_roll = v[6];
      m_fov = v[7];
      m_near = v[8];
      m_far = v[9];
      return 0;
    }
    case CHUNK_POSITION_TRACK:
      return load_track_chunk(reader, m_position_track);
    case CHUNK_TARGET_TRACK:
      return load_track_chunk(reader, m_target_track);
    case CHUNK_ROLL_TRACK:
      return load_track_chunk(reader, m_roll_track);
    // Unknown ids are skipped without an error.
    default:
      return 0;
    }
  });
}
