/*
 * Stores a material's colours, scalars and texture reference as chunks, reads them back, and
 * applies its animation tracks. Saving writes one values chunk with the colours packed into bytes,
 * then one chunk per track through save_track_chunk. Loading walks the chunks with for_each_chunk
 * and passes over any chunk whose version is not 2 or whose id it does not know. The texture is
 * written as its handle's id and read back as a patch that the reader fills in later. evaluate
 * overwrites only the values whose tracks are set, so every other value keeps what was loaded or
 * assigned.
 */
#include "model/SceneMaterialC.h"

#include "format/KeoChunks.h"
#include "imports/ImportHandleC.h"
#include "tracks/FloatTrackC.h"
#include "tracks/SceneTrackIo.h"
#include "tracks/Vector3TrackC.h"

namespace {

const uint32_t CHUNK_VALUES = 0x1001;
const uint32_t CHUNK_DIFFUSE_TRACK = 0x2000;
const uint32_t CHUNK_AMBIENT_TRACK = 0x2001;
const uint32_t CHUNK_SPECULAR_TRACK = 0x2002;
const uint32_t CHUNK_OPACITY_TRACK = 0x2003;

// A component as a byte: x 255, truncated (values outside 0 ... 1 are held at the ends).
uint8_t to_byte(float value)
{
  // Example: 0.5 scales to 127.5 and truncates to 127; 1.2 gives 306 and is held at 255. Because
  // the test is written as !(scaled > 0), both -0.1 and NaN fall to 0.
  const float scaled = value * 255.0f;
  if (!(scaled > 0.0f))
    return 0;
  return scaled >= 255.0f ? 255 : static_cast<uint8_t>(scaled);
}

void write_color(ChunkWriterC* writer, const RgbaC& c)
{
  writer->write_u8(to_byte(c.r));
  writer->write_u8(to_byte(c.g));
  writer->write_u8(to_byte(c.b));
  writer->write_u8(to_byte(c.a));
}

int read_color(ChunkReaderC* reader, RgbaC& c)
{
  uint8_t bytes[4];
  for (uint8_t& byte : bytes) {
    if (const int result = reader->read_u8(byte))
      return result;
  }
  // k is about 1/255, so bytes map back into 0 ... 1; 127 returns about 0.498. A save and load
  // round trip therefore moves a component down by less than one step.
  const float k = 0.003921569f;
  c = RgbaC(bytes[0] * k, bytes[1] * k, bytes[2] * k, bytes[3] * k);
  return 0;
}

RgbaC opaque(const Vec3C& v)
{
  // Tracks give three components, so a tracked colour always ends with alpha 1 and any alpha that
  // was loaded is lost.
  return RgbaC(v.x, v.y, v.z, 1.0f);
}

} // namespace

SceneMaterialC::SceneMaterialC() {}

SceneMaterialC::~SceneMaterialC() = default;

void SceneMaterialC::set_opacity_track(std::unique_ptr<FloatTrackC> track)
{
  m_opacity_track = std::move(track);
}

void SceneMaterialC::set_ambient_track(std::unique_ptr<Vector3TrackC> track)
{
  m_ambient_track = std::move(track);
}

void SceneMaterialC::set_diffuse_track(std::unique_ptr<Vector3TrackC> track)
{
  m_diffuse_track = std::move(track);
}

void SceneMaterialC::set_specular_track(std::unique_ptr<Vector3TrackC> track)
{
  m_specular_track = std::move(track);
}

void SceneMaterialC::evaluate(int scene_time, int)
{
  if (m_ambient_track)
    ambient = opaque(m_ambient_track->evaluate(scene_time));
  if (m_diffuse_track)
    diffuse = opaque(m_diffuse_track->evaluate(scene_time));
  if (m_specular_track)
    specular = opaque(m_specular_track->evaluate(scene_time));
  if (m_opacity_track)
    opacity = m_opacity_track->evaluate(scene_time);
}

int SceneMaterialC::save(ChunkWriterC* writer)
{
  // The field order must match load: three colours, three floats, then the texture id as an i32.
  writer->begin_chunk(CHUNK_VALUES, 2);
  write_color(writer, ambient);
  write_color(writer, diffuse);
  write_color(writer, specular);
  writer->write_f32(opacity);
  writer->write_f32(shininess);
  writer->write_f32(spare);
  // -1 marks no texture, and load registers a patch only for ids of 0 or more.
  writer->write_i32(m_texture ? m_texture->get_id() : -1);
  writer->end_chunk();
  save_track_chunk(writer, CHUNK_DIFFUSE_TRACK, 2, m_diffuse_track);
  save_track_chunk(writer, CHUNK_AMBIENT_TRACK, 2, m_ambient_track);
  save_track_chunk(writer, CHUNK_SPECULAR_TRACK, 2, m_specular_track);
  save_track_chunk(writer, CHUNK_OPACITY_TRACK, 2, m_opacity_track);
  return writer->get_error();
}

int SceneMaterialC::load(ChunkReaderC* reader)
{
  return for_each_chunk(reader, [&](uint32_t id, uint32_t version) -> int {
    // Returning 0 passes over a chunk of another version without failing the load.
    if (version != 2)
      return 0;
    switch (id) {
    case CHUNK_VALUES: {
      RgbaC colors[3];
      float values[3];
      int32_t handle = -1;
      int result = 0;
      // Every field is read before any member is assigned, so a short read leaves the material as
      // it was.
      for (RgbaC& c : colors) {
        if ((result = read_color(reader, c)))
          return result;
      }
      if ((result = read_floats(reader, values, 3)) || (result = reader->read_i32(handle)))
        return result;
      ambient = colors[0];
      diffuse = colors[1];
      specular = colors[2];
      opacity = values[0];
      shininess = values[1];
      spare = values[2];
      // The texture is cleared first so that a values chunk without a handle leaves none behind.
      m_texture = nullptr;
      // The handle is filled in once the whole document (and its import list) is read.
      if (handle >= 0)
        reader->add_file_patch(&m_texture, handle);
      return 0;
    }
    case CHUNK_DIFFUSE_TRACK:
      return load_track_chunk(reader, m_diffuse_track);
    case CHUNK_AMBIENT_TRACK:
      return load_track_chunk(reader, m_ambient_track);
    case CHUNK_SPECULAR_TRACK:
      return load_track_chunk(reader, m_specular_track);
    case CHUNK_OPACITY_TRACK:
      return load_track_chunk(reader, m_opacity_track);
    default:
      return 0;
    }
  });
}
