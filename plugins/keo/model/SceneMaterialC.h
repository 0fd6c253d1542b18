#pragma once
// SceneMaterialC: the colours, opacity, shininess and diffuse texture of scene objects.
// Colours and opacity may be animated by tracks. Stored record: 0x1001 version 2 the
// colours as bytes, opacity, shininess, a spare float and the texture's handle id (-1 for
// none; resolved once the whole document is read); 0x2000 diffuse, 0x2001 ambient, 0x2002
// specular, 0x2003 opacity track, each version 2 and only when present.
//
// Ownership: owns its tracks; the texture handle belongs to the import list.
#include "math/RgbaC.h"
#include "model/SceneItemC.h"

#include <memory>
#include <string>

class FloatTrackC;
class ImportHandleC;
class Vector3TrackC;

class SceneMaterialC : public SceneItemC {
public:
  SceneMaterialC();
  ~SceneMaterialC() override;

  int get_kind() override { return SCENE_KIND_MATERIAL; }
  // Colours (alpha 1) and opacity from their tracks at the scene time.
  void evaluate(int scene_time, int document_time) override;
  int save(ChunkWriterC* writer) override;
  int load(ChunkReaderC* reader) override;

  void set_texture_path(const char* path) { m_texture_path = path ? path : ""; }
  const char* get_texture_path() const { return m_texture_path.c_str(); }
  void set_texture(ImportHandleC* handle) { m_texture = handle; }
  ImportHandleC* get_texture() const { return m_texture; }
  // A track set replaces (and deletes) the one held.
  void set_opacity_track(std::unique_ptr<FloatTrackC> track);
  void set_ambient_track(std::unique_ptr<Vector3TrackC> track);
  void set_diffuse_track(std::unique_ptr<Vector3TrackC> track);
  void set_specular_track(std::unique_ptr<Vector3TrackC> track);
  FloatTrackC* get_opacity_track() const { return m_opacity_track.get(); }
  Vector3TrackC* get_diffuse_track() const { return m_diffuse_track.get(); }
  Vector3TrackC* get_specular_track() const { return m_specular_track.get(); }

  RgbaC ambient{1.0f, 1.0f, 1.0f, 1.0f};
  RgbaC diffuse{1.0f, 1.0f, 1.0f, 1.0f};
  RgbaC specular{1.0f, 1.0f, 1.0f, 1.0f};
  float opacity = 1.0f;
  float shininess = 1.0f;
  // Stored and loaded, not used.
  float spare = 1.0f;

private:
  std::string m_texture_path;
  std::unique_ptr<FloatTrackC> m_opacity_track;
  std::unique_ptr<Vector3TrackC> m_ambient_track;
  std::unique_ptr<Vector3TrackC> m_diffuse_track;
  std::unique_ptr<Vector3TrackC> m_specular_track;
  ImportHandleC* m_texture = nullptr;
};
