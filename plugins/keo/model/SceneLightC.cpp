/*
 * Light scene item: a position, an optional position track and an optional LightGizmoC. The gizmo
 * supplies the on/off state, colours, intensity and attenuation each time the light is evaluated.
 * save writes the item record, the position, the track and then the gizmo. load rebuilds the
 * gizmo, names it and evaluates at time 0 so the public values match what was loaded.
 */
#include "model/SceneLightC.h"

#include "format/KeoChunks.h"
#include "gizmos/LightGizmoC.h"
#include "tracks/SceneTrackIo.h"
#include "tracks/Vector3TrackC.h"

#include <string>

namespace {

const uint32_t CHUNK_ITEM = 0x1000;
const uint32_t CHUNK_POSITION = 0x1001;
const uint32_t CHUNK_POSITION_TRACK = 0x2000;
const uint32_t CHUNK_GIZMO = 0x3000;

} // namespace

SceneLightC::SceneLightC() {}

SceneLightC::~SceneLightC()
{
  release_object(m_gizmo);
}

void SceneLightC::set_light_gizmo(LightGizmoC* gizmo)
{
  // Setting the gizmo already held does not release it.
  if (m_gizmo != gizmo)
    release_object(m_gizmo);
  m_gizmo = gizmo;
}

void SceneLightC::set_position_track(std::unique_ptr<Vector3TrackC> track)
{
  m_position_track = std::move(track);
}

void SceneLightC::name_gizmo()
{
  // The gizmo name is "Light: " plus at most 199 characters of the item name; a 300-character name
  // gives a 206-character gizmo name.
  if (m_gizmo)
    m_gizmo->set_name(("Light: " + m_name.substr(0, 199)).c_str());
}

void SceneLightC::evaluate(int scene_time, int document_time)
{
  if (m_gizmo) {
    // The gizmo runs on document time, while the position track runs on scene time.
    m_gizmo->evaluate(document_time);
    enabled = m_gizmo->is_enabled() ? 1 : 0;
    diffuse = m_gizmo->get_diffuse();
    specular = m_gizmo->get_specular();
    intensity = m_gizmo->get_intensity();
    constant_attenuation = m_gizmo->get_constant_attenuation();
    linear_attenuation = m_gizmo->get_linear_attenuation();
    quadratic_attenuation = m_gizmo->get_quadratic_attenuation();
  }
  if (m_position_track)
    position = m_position_track->evaluate(scene_time);
}

int SceneLightC::save(ChunkWriterC* writer)
{
  writer->begin_chunk(CHUNK_ITEM, 2);
  SceneItemC::save(writer);
  writer->end_chunk();
  writer->begin_chunk(CHUNK_POSITION, 2);
  writer->write_f32(position.x);
  writer->write_f32(position.y);
  writer->write_f32(position.z);
  writer->end_chunk();
  save_track_chunk(writer, CHUNK_POSITION_TRACK, 2, m_position_track);
  // The gizmo chunk comes last, after the item chunk, so on load the name is already there when
  // name_gizmo runs.
  if (m_gizmo) {
    writer->begin_chunk(CHUNK_GIZMO, 2);
    m_gizmo->save(writer);
    writer->end_chunk();
  }
  return writer->get_error();
}

int SceneLightC::load(ChunkReaderC* reader)
{
  const int result = for_each_chunk(reader, [&](uint32_t id, uint32_t version) -> int {
    // Chunks of any version other than 2 are ignored.
    if (version != 2)
      return 0;
    switch (id) {
    case CHUNK_ITEM:
      return SceneItemC::load(reader);
    case CHUNK_POSITION: {
      float v[3];
      if (const int r = read_floats(reader, v, 3))
        return r;
      position = Vec3C(v);
      return 0;
    }
    case CHUNK_POSITION_TRACK:
      return load_track_chunk(reader, m_position_track);
    case CHUNK_GIZMO: {
      LightGizmoC* gizmo = new LightGizmoC();
      const int r = gizmo->load(reader);
      // The new gizmo replaces and releases any earlier one, even when its load failed.
      set_light_gizmo(gizmo);
      name_gizmo();
      // Evaluating at time 0 copies the gizmo's values, and the position from any track already
      // loaded, into the public fields.
      evaluate(0, 0);
      return r;
    }
    default:
      return 0;
    }
  });
  return result;
}
