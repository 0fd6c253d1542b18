#pragma once
// SceneLightC: a light of the scene (lights are not part of the graph): position (optionally
// tracked) and the values its LightGizmoC animates: enabled, diffuse and specular colours,
// intensity and the three attenuations. Without a gizmo it keeps its constructed values.
// Stored record: 0x1000 item record; 0x1001 position; 0x2000 position track; 0x3000 the
// gizmo; all version 2. Loading names the gizmo "Light: <name>" and evaluates the light at
// time 0.
//
// Ownership: owns its position track and its gizmo (the scene player only lists it).
#include "math/RgbaC.h"
#include "model/SceneItemC.h"

#include <memory>

class LightGizmoC;
class Vector3TrackC;

class SceneLightC : public SceneItemC {
public:
  SceneLightC();
  ~SceneLightC() override;

  int get_kind() override { return SCENE_KIND_LIGHT; }
  // The gizmo (if any) at the document time, then the position track at the scene time.
  void evaluate(int scene_time, int document_time) override;
  int save(ChunkWriterC* writer) override;
  int load(ChunkReaderC* reader) override;

  // Takes ownership; releases a gizmo it replaces.
  void set_light_gizmo(LightGizmoC* gizmo);
  LightGizmoC* get_light_gizmo() const { return m_gizmo; }
  // Replaces (and deletes) the track held.
  void set_position_track(std::unique_ptr<Vector3TrackC> track);
  Vector3TrackC* get_position_track() const { return m_position_track.get(); }
  // Names the gizmo "Light: <name>" (the name cut to 199 characters).
  void name_gizmo();

  int32_t enabled = 1;
  Vec3C position;
  RgbaC diffuse{1.0f, 1.0f, 1.0f, 1.0f};
  RgbaC specular{1.0f, 1.0f, 1.0f, 1.0f};
  float intensity = 1.0f;
  float constant_attenuation = 1.0f;
  float linear_attenuation = 0.0f;
  float quadratic_attenuation = 0.0f;

private:
  std::unique_ptr<Vector3TrackC> m_position_track;
  LightGizmoC* m_gizmo = nullptr;
};
