#pragma once
// SceneLightReaderC: the "*LIGHTOBJECT" block: name, position (a "*NODE_TM" naming a
// ".Target" node is dropped), the settings (colour, intensity and custom attributes, kept
// in the light's gizmo, after which the light is evaluated at time 0) and the position
// track. Lights are appended to the scene's lights; they are not part of the graph.
#include "reader/SceneReadPartC.h"

class SceneAttributeReaderC;
class SceneLightC;
class SceneTrackReaderC;

class SceneLightReaderC : private SceneReadPartC {
public:
  SceneLightReaderC(SceneReadStateC& state, SceneTrackReaderC& tracks, SceneAttributeReaderC& attributes)
      : SceneReadPartC(state), m_tracks(tracks), m_attributes(attributes)
  {
  }

  // Reads the block whose keyword line is the current line.
  void read();

private:
  void read_transform(SceneLightC* light);
  void read_settings(SceneLightC* light);
  void read_animation(SceneLightC* light);

  SceneTrackReaderC& m_tracks;
  SceneAttributeReaderC& m_attributes;
};
