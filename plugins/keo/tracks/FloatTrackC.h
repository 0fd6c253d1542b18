#pragma once
// FloatTrackC: a keyed float track (material opacity, camera roll, custom-attribute keys on
// their way to a controller). Key record: version byte 1; value, time, ease in, ease out,
// tension, continuity, bias.
#include "tracks/HermiteTrackC.h"

struct FloatKeyC : TrackKeyC {
  float value = 0.0f;
  // Computed by prepare, not stored.
  float in = 0.0f;
  float out = 0.0f;
};

class FloatTrackC : public HermiteTrackC<FloatKeyC, float> {
protected:
  void write_key(ChunkWriterC* writer, const FloatKeyC& key) override;
  int read_key(ChunkReaderC* reader, FloatKeyC& key) override;
};
