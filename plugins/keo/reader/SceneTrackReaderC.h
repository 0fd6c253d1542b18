#pragma once
// SceneTrackReaderC: the track blocks of a scene text (position, point3 and colour, float,
// rotation, and scale with its scale-axis track), read into keyframe tracks. Key lines are
// matched by their exact keywords; a key line with fewer numbers than its full form, every
// short "KEY" line and every colour key make the whole track linear; fields a line does not
// give are 0. Key lines wholly in the read buffer are read there.
//
// A node's long tracks are prepared (and rotation keys read) on the job thread while the
// scan goes on: until the read ends or wait_for_tracks returns, nothing may look at such a
// track or delete it.
//
// Ownership: the tracks read pass to the caller; a job holds only a plain pointer to its
// track.
#include "reader/SceneReadPartC.h"

#include <memory>

class FloatTrackC;
class RotationTrackC;
class Vector3TrackC;

class SceneTrackReaderC : private SceneReadPartC {
public:
  enum Vector3Keys { KEYS_POSITION, KEYS_POINT3 };

  explicit SceneTrackReaderC(SceneReadStateC& state) : SceneReadPartC(state) {}

  // Each reads the block whose keyword line is the current line and answers the track, its
  // keys sorted and prepared. With `prepare` false the rotation reader leaves reading its
  // keys, sorting and preparing to the job thread, and the others leave sorting and
  // preparing to the caller (prepare_later).
  std::unique_ptr<Vector3TrackC> read_vector3(Vector3Keys keys, bool prepare = true);
  std::unique_ptr<FloatTrackC> read_float();
  std::unique_ptr<RotationTrackC> read_rotation(bool prepare = true);
  void read_scale(std::unique_ptr<Vector3TrackC>& scale, std::unique_ptr<RotationTrackC>& scale_axis,
                  bool prepare = true);

  // Sorts and prepares the track on the job thread while the scan goes on.
  void prepare_later(Vector3TrackC* track);
  void prepare_later(RotationTrackC* track);
  // Returns once the job thread has done all it was given.
  void wait_for_tracks();

private:
  template <class T>
  void post_prepare(T* track);
};
