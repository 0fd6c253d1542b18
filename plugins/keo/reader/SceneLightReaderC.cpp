/*
 * Builds one SceneLightC from a light block and appends it to the scene's lights. The light gets
 * its name, its position from "*NODE_TM", its gizmo settings and its position track. read_settings
 * evaluates the light at time 0, so it first waits for any position track still being prepared on
 * the job thread. Blocks that belong to the ".Target" node are read but not applied.
 */
#include "reader/SceneLightReaderC.h"

#include "gizmos/LightGizmoC.h"
#include "model/SceneDataC.h"
#include "model/SceneLightC.h"
#include "params/ColorParameterC.h"
#include "params/FloatParameterC.h"
#include "reader/SceneAttributeReaderC.h"
#include "reader/SceneTrackReaderC.h"
#include "tracks/Vector3TrackC.h"

#include <cstring>
#include <memory>

void SceneLightReaderC::read()
{
  std::unique_ptr<SceneLightC> owned = std::make_unique<SceneLightC>();
  // The raw pointer stays valid after owned is moved into the scene list, since the move keeps the
  // object where it is.
  SceneLightC* light = owned.get();
  block([&] {
    if (is("*NODE_NAME"))
      light->set_name(quoted_text());
    else if (is("*NODE_TM"))
      read_transform(light);
    else if (is("*LIGHT_SETTINGS"))
      read_settings(light);
    else if (is("*TM_ANIMATION"))
      read_animation(light);
    else
      return false;
    return true;
  });
  m_state.scene.lights.push_back(std::move(owned));
}

void SceneLightReaderC::read_transform(SceneLightC* light)
{
  Vec3C position;
  bool target = false;
  block([&] {
    if (is("*TM_POS")) {
      float c[3] = {0.0f, 0.0f, 0.0f};
      scan_line("sfff", {&c[0], &c[1], &c[2]});
      position = Vec3C(c[0], c[1], c[2]);
    } else if (is("*NODE_NAME")) {
      // Any "*NODE_NAME" in the block that contains ".Target" marks this transform as the
      // target's, so its position is discarded below.
      target = target || strstr(quoted_text(), ".Target") != nullptr;
    } else {
      return false;
    }
    return true;
  });
  if (!target)
    light->position = position;
}

void SceneLightReaderC::read_settings(SceneLightC* light)
{
  LightGizmoC* gizmo = new LightGizmoC();
  block([&] {
    if (is("*LIGHT_COLOR")) {
      float c[3] = {0.0f, 0.0f, 0.0f};
      scan_line("sfff", {&c[0], &c[1], &c[2]});
      static_cast<ColorParameterC*>(gizmo->get_parameter(LightGizmoC::DIFFUSE))
          ->set_val(0, RgbaC{c[0], c[1], c[2], 1.0f});
    } else if (is("*LIGHT_INTENS")) {
      float value = 0.0f;
      scan_line("sf", {&value});
      static_cast<FloatParameterC*>(gizmo->get_parameter(LightGizmoC::INTENSITY))->set_val(0, value);
    } else if (is("*CUSTOM_ATTRIBUTES")) {
      m_attributes.read(light);
    } else {
      return false;
    }
    return true;
  });
  // The gizmo is set only after the block is read, so the colour and intensity written into it
  // above are in place before the light is evaluated.
  light->finish_loading();
  light->set_light_gizmo(gizmo);
  light->name_gizmo();
  // An animation read before the settings may still be on the job thread.
  if (light->get_position_track())
    m_tracks.wait_for_tracks();
  light->evaluate(0, 0);
}

void SceneLightReaderC::read_animation(SceneLightC* light)
{
  bool target = false;
  block([&] {
    if (is("*NODE_NAME")) {
      target = target || strstr(quoted_text(), ".Target") != nullptr;
      return true;
    }
    if (is("*CONTROL_POS_TCB") || is("*CONTROL_POS_LINEAR") || is("*CONTROL_POS_TRACK")) {
      // A target's track is consumed through its closing "}" so that the block loop goes on after
      // it.
      if (target) {
        m_lines.begin_block();
        m_lines.skip_block();
      } else {
        // As a camera's tracks.
        std::unique_ptr<Vector3TrackC> track = m_tracks.read_vector3(SceneTrackReaderC::KEYS_POSITION, false);
        // A position track read earlier may still be in use by a posted job, so the reader waits
        // for it before that track is replaced.
        if (light->get_position_track())
          m_tracks.wait_for_tracks();
        // prepare_later is queued before the move; the track's address stays the same after it
        // passes to the light.
        m_tracks.prepare_later(track.get());
        light->set_position_track(std::move(track));
      }
      return true;
    }
    return false;
  });
}
