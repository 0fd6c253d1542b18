#pragma once
// SceneCameraC: a camera of the scene: eye and target positions, roll (radians), field of
// view, near and far planes, with optional tracks for the eye, the target and the roll.
// Cameras live in the camera list; CameraNodeC places them in the graph.
// Stored record: 0x1000 item record; 0x1001 position, target, roll, field of view, near,
// far; 0x2000 position, 0x2001 target, 0x2002 roll track when present; all version 2.
//
// Ownership: owns its tracks.
#include "model/SceneItemC.h"

#include <memory>

class FloatTrackC;
class Vector3TrackC;

class SceneCameraC : public SceneItemC {
public:
  SceneCameraC();
  ~SceneCameraC() override;

  int get_kind() override { return SCENE_KIND_CAMERA; }
  // Position, target and roll from their tracks when present.
  void evaluate(int scene_time, int document_time) override;
  int save(ChunkWriterC* writer) override;
  int load(ChunkReaderC* reader) override;

  // Operation order of cameras.
  virtual void set_position(const Vec3C& position);
  virtual Vec3C get_position();
  virtual void set_target(const Vec3C& target);
  virtual Vec3C get_target();
  virtual void set_roll(float roll);
  virtual float get_roll();
  virtual void set_fov(float fov);
  virtual float get_fov();
  virtual void set_near(float near_plane);
  virtual float get_near();
  virtual void set_far(float far_plane);
  virtual float get_far();
  // A track set replaces (and deletes) the one held.
  virtual void set_position_track(std::unique_ptr<Vector3TrackC> track);
  virtual Vector3TrackC* get_position_track();
  virtual void set_target_track(std::unique_ptr<Vector3TrackC> track);
  virtual Vector3TrackC* get_target_track();
  virtual void set_roll_track(std::unique_ptr<FloatTrackC> track);
  virtual FloatTrackC* get_roll_track();
  virtual void set_target_matrix(const Affine3C& matrix);
  virtual const Affine3C& get_target_matrix();

private:
  Vec3C m_position;
  Vec3C m_target{0.0f, 0.0f, 1.0f};
  float m_roll = 0.0f;
  float m_fov = 0.0f;
  float m_near = 0.0f;
  float m_far = 1.0f;
  std::unique_ptr<Vector3TrackC> m_position_track;
  std::unique_ptr<Vector3TrackC> m_target_track;
  std::unique_ptr<FloatTrackC> m_roll_track;
  Affine3C m_target_matrix;
};
