/*
 * Builds a SceneCameraC from its block. read dispatches each line to the transform, settings,
 * custom-attribute and animation readers. It then finishes the camera, stores it in the scene, and
 * attaches a camera node that refers to it by its index among the scene's cameras. read_animation
 * sends position tracks to the target once a *NODE_NAME containing ".Target" is seen, and waits
 * for the job thread before replacing a track.
 */
#include "reader/SceneCameraReaderC.h"

#include "model/CameraNodeC.h"
#include "model/SceneCameraC.h"
#include "model/SceneDataC.h"
#include "reader/SceneAttributeReaderC.h"
#include "reader/SceneNodeTransformC.h"
#include "reader/SceneTrackReaderC.h"
#include "tracks/FloatTrackC.h"
#include "tracks/Vector3TrackC.h"

#include <cstring>
#include <memory>

void SceneCameraReaderC::read(SceneItemC* head)
{
  // The camera is owned here until pushed into the scene; the raw pointer stays valid after the
  // move, because the object itself stays in place.
  std::unique_ptr<SceneCameraC> owned = std::make_unique<SceneCameraC>();
  SceneCameraC* camera = owned.get();
  block([&] {
    if (is("*NODE_NAME"))
      camera->set_name(quoted_text());
    else if (is("*NODE_PARENT"))
      camera->set_parent_name(quoted_text());
    else if (is("*NODE_TM"))
      read_transform(camera);
    else if (is("*CAMERA_SETTINGS"))
      read_settings(camera);
    else if (is("*CUSTOM_ATTRIBUTES"))
      m_attributes.read(camera);
    else if (is("*TM_ANIMATION"))
      read_animation(camera);
    else
      return false;
    return true;
  });
  // Finished before the node is built from its name, parent name and matrix.
  camera->finish_loading();
  SceneDataC& scene = m_state.scene;
  scene.cameras.push_back(std::move(owned));
  // Right after the push, the index is size − 1, so the node refers to this camera.
  m_state.graph.attach(std::make_unique<CameraNodeC>(camera->get_name(), camera->get_parent_name(),
                                                     camera->get_matrix(),
                                                     static_cast<int32_t>(scene.cameras.size() - 1)),
                       head);
}

void SceneCameraReaderC::read_transform(SceneCameraC* camera)
{
  SceneNodeTransformC tm(m_state);
  tm.read();
  // A transform naming the target node sets the target; any other sets the camera itself.
  if (tm.names_target) {
    camera->set_target(tm.position);
    camera->set_target_matrix(tm.matrix());
  } else {
    camera->set_position(tm.position);
    camera->set_matrix(tm.matrix());
  }
}

void SceneCameraReaderC::read_settings(SceneCameraC* camera)
{
  block([&] {
    float value = 0.0f;
    if (is("*CAMERA_NEAR")) {
      // The format has one assigning conversion, so 1 means the number was read; otherwise the
      // setting is left unchanged.
      if (scan_line("sf", {&value}) == 1)
        camera->set_near(value);
    } else if (is("*CAMERA_FAR")) {
      if (scan_line("sf", {&value}) == 1)
        camera->set_far(value);
    } else if (is("*CAMERA_FOV")) {
      if (scan_line("sf", {&value}) == 1)
        camera->set_fov(value);
    } else {
      return false;
    }
    return true;
  });
}

void SceneCameraReaderC::read_animation(SceneCameraC* camera)
{
  bool target = false;
  block([&] {
    if (is("*NODE_NAME")) {
      // Once set, the flag stays, so every later position track in the block goes to the target.
      target = target || strstr(quoted_text(), ".Target") != nullptr;
    } else if (is("*CONTROL_POS_TCB") || is("*CONTROL_POS_LINEAR") || is("*CONTROL_POS_TRACK")) {
      // Prepared on the job thread; replacing a track deletes it, so that waits for the
      // thread.
      std::unique_ptr<Vector3TrackC> track = m_tracks.read_vector3(SceneTrackReaderC::KEYS_POSITION, false);
      // Only replacing an existing track needs the wait; the first track of each kind goes
      // straight on.
      if (target ? camera->get_target_track() : camera->get_position_track())
        m_tracks.wait_for_tracks();
      // Queued before ownership moves to the camera; the pointer stays valid, since the object
      // does not move.
      m_tracks.prepare_later(track.get());
      if (target)
        camera->set_target_track(std::move(track));
      else
        camera->set_position_track(std::move(track));
    } else if (is("*CONTROL_FLOAT_TCB") || is("*CONTROL_FLOAT_LINEAR") || is("*CONTROL_FLOAT_SAMPLE")) {
      // Any of the three float control blocks becomes the roll track.
      camera->set_roll_track(m_tracks.read_float());
    } else {
      return false;
    }
    return true;
  });
}
