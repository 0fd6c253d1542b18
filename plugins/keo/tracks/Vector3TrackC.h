#pragma once
// Vector3TrackC: a keyed 3-component track (positions, scales, colours). Key record:
// version byte 1; x, y, z; time, ease in, ease out, tension, continuity, bias.
#include "math/Vec3C.h"
#include "tracks/HermiteTrackC.h"

struct Vector3KeyC : TrackKeyC {
  Vec3C value;
  // Computed by prepare, not stored.
  Vec3C in;
  Vec3C out;
};

class Vector3TrackC : public HermiteTrackC<Vector3KeyC, Vec3C> {
protected:
  void write_key(ChunkWriterC* writer, const Vector3KeyC& key) override;
  int read_key(ChunkReaderC* reader, Vector3KeyC& key) override;
};
