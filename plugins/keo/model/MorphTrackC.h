#pragma once
// MorphTrackC: keyed weights of morph targets. Each key holds a weight per target and the
// seven coefficients m1 ... m7 of the exporting application; between keys the weights
// blend with Hermite factors over up to four keys. Evaluation writes the blended target
// vertices into a mesh's vertex positions.
// Key record (chunk 0x2000 version 1): version byte 1; time, m1 ... m7; weight count
// (u16); the weights.
//
// Ownership: the track owns its keys. Failure: load answers the first read error; keys
// read so far stay. Targets with fewer vertices than the mesh are left out of the blend.
#include "math/Vec3C.h"
#include "stream/ChunkWriterC.h"

#include <cstdint>
#include <memory>
#include <vector>

class ChunkReaderC;
class SceneMeshC;

struct MorphKeyC {
  int32_t time = 0;
  float m[7] = {0, 0, 0, 0, 0, 0, 0}; // m1 ... m7
  std::vector<float> weights;        // one per target
};

typedef std::vector<Vec3C> MorphTargetC;

class MorphTrackC {
public:
  MorphTrackC() = default;
  MorphTrackC(const MorphTrackC&) = delete;
  MorphTrackC& operator=(const MorphTrackC&) = delete;

  virtual ~MorphTrackC() = default;
  virtual int get_key_count();
  // Null for an index out of range.
  virtual MorphKeyC* get_key(int index);
  virtual void remove_key(int index);
  virtual MorphKeyC* add_key();
  virtual int get_start_time();
  virtual int get_end_time();
  virtual void sort_keys();
  // The weight of every target at time t (as many as the targets given).
  virtual std::vector<float> evaluate_weights(int t, int target_count);
  // Blends the targets with the weights at time t into the mesh's vertex positions.
  virtual void evaluate(int t, SceneMeshC* mesh, const std::vector<MorphTargetC>& targets);
  virtual int save(ChunkWriterC* writer);
  // Reads the chunks, then sorts the keys.
  virtual int load(ChunkReaderC* reader);

private:
  std::vector<std::unique_ptr<MorphKeyC>> m_keys;
};
