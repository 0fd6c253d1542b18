#pragma once
// SceneCameraReaderC: the "*CAMERAOBJECT" block: name, parent name, the camera's or its
// target's node transform (a "*NODE_TM" naming a ".Target" node is the target's), near,
// far and field of view, custom attributes, and the position, target and roll tracks.
// The camera is appended to the scene's cameras, and a camera node for it attached to the
// graph.
#include "reader/SceneReadPartC.h"

class SceneAttributeReaderC;
class SceneCameraC;
class SceneItemC;
class SceneTrackReaderC;

class SceneCameraReaderC : private SceneReadPartC {
public:
  SceneCameraReaderC(SceneReadStateC& state, SceneTrackReaderC& tracks, SceneAttributeReaderC& attributes)
      : SceneReadPartC(state), m_tracks(tracks), m_attributes(attributes)
  {
  }

  // Reads the block whose keyword line is the current line; `head` is the group head.
  void read(SceneItemC* head);

private:
  void read_transform(SceneCameraC* camera);
  void read_settings(SceneCameraC* camera);
  void read_animation(SceneCameraC* camera);

  SceneTrackReaderC& m_tracks;
  SceneAttributeReaderC& m_attributes;
};
