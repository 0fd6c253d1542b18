#pragma once
// RotationTrackC: a keyed rotation track (rotations and scale-axis rotations). Keys arrive
// as axis and angle; each key's quaternion holds only its own key's rotation. Turns of more
// than a full circle are kept as a spin count and played out in three phases.
// Key record: version byte 2; axis x, y, z, angle; spin count, time, ease in, ease out,
// tension, continuity, bias (version 1 records, without the spin count, are read too).
#include "math/QuaternionC.h"
#include "math/Vec3C.h"
#include "tracks/KeyedTrackC.h"

struct RotationKeyC : TrackKeyC {
  Vec3C axis;
  float angle = 0.0f; // radians
  int32_t spin = 0;   // whole turns split off the angle
  // Computed by prepare, not stored: the key quaternion, the outgoing (A) and incoming (B)
  // tangent quaternions.
  QuaternionC q;
  QuaternionC a;
  QuaternionC b;
};

class RotationTrackC : public KeyedTrackC<RotationKeyC> {
public:
  // Makes angles positive, splits whole turns off (when asked), builds the key quaternions
  // and, with at least two keys, the tangent quaternions.
  void prepare(bool split_turns) override;
  // The rotation at time t (identity without keys).
  virtual QuaternionC evaluate(int t);

protected:
  void write_key(ChunkWriterC* writer, const RotationKeyC& key) override;
  int read_key(ChunkReaderC* reader, RotationKeyC& key) override;

private:
  // The logarithm vector of a key's own rotation.
  static Vec3C key_log(const RotationKeyC& key);
  // Moves the whole turns of a key's angle (not negative) into its spin count.
  static void split_whole_turns(RotationKeyC& key);
};
