#pragma once
// KeyedTrackC: what the float, vector and rotation tracks share: an owning list of keys kept
// in time order, the before-range and after-range modes, the interpolation code, the
// lookup of the segment and eased fraction of a time, and the stored form (chunk 0x1000 with
// the three codes, then one chunk 0x2000 per key whose record the concrete track writes).
//
// Times are the exporting application's ticks. Ownership: the track owns its keys.
// Failure: load answers the first read error; keys read so far stay; unknown chunks and
// versions are skipped. Evaluation never fails: an empty track gives a neutral value.
#include "format/KeoChunks.h"
#include "stream/ChunkWriterC.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

// Interpolation codes of a whole track.
enum TrackInterpolation {
  TRACK_LINEAR = 2,
  TRACK_TCB = 4,
};

// Range modes (the values of the document's controllers): 2 and 3 repeat the keyed range,
// 3 also wraps the tangents around; anything else holds the end key's value.
enum TrackRange {
  TRACK_RANGE_HOLD = 1,
  TRACK_RANGE_REPEAT = 2,
  TRACK_RANGE_LOOP = 3,
};

// Time and TCB settings of a key.
struct TrackKeyC {
  int32_t time = 0;
  float ease_in = 0.0f;
  float ease_out = 0.0f;
  float tension = 0.0f;
  float continuity = 0.0f;
  float bias = 0.0f;
};

// The eased fraction s = E(u, a, b) (a: ease out of the segment's first key, b: ease in of
// its second key).
float track_ease(float u, float a, float b);

// Speed factors fin and fout of a key at ti between neighbours at tp and tq, adjusted by
// the continuity; both 1 when tp equals tq.
void track_speed_factors(double tp, double ti, double tq, float continuity, float& fin, float& fout);

// Where a time falls in a track.
struct TrackSegment {
  enum Kind { EMPTY, HOLD, BETWEEN } kind = EMPTY;
  int key = 0;        // HOLD: the key whose value holds; BETWEEN: the segment's second key
  float fraction = 0; // BETWEEN: eased fraction
};

static const uint32_t TRACK_CHUNK_SETTINGS = 0x1000;
static const uint32_t TRACK_CHUNK_KEY = 0x2000;

template <class Key>
class KeyedTrackC {
public:
  KeyedTrackC() = default;
  KeyedTrackC(const KeyedTrackC&) = delete;
  KeyedTrackC& operator=(const KeyedTrackC&) = delete;

  // Operation order shared by the keyed tracks; evaluate, whose result type differs, is
  // declared by each track after prepare.
  virtual ~KeyedTrackC() = default;
  virtual int get_key_count() { return static_cast<int>(m_keys.size()); }
  // Null for an index out of range.
  virtual Key* get_key(int index)
  {
    return index >= 0 && index < get_key_count() ? m_keys[static_cast<size_t>(index)] : nullptr;
  }
  // The key leaves the list; its storage goes with the track.
  virtual void remove_key(int index)
  {
    if (index >= 0 && index < get_key_count())
      m_keys.erase(m_keys.begin() + index);
  }
  // Appends an empty key and answers it; the caller fills it in, then sorts and prepares.
  virtual Key* add_key()
  {
    Key* key = new_key();
    m_keys.push_back(key);
    return key;
  }
  virtual void set_before_range(int mode) { m_before = mode; }
  virtual void set_after_range(int mode) { m_after = mode; }
  virtual int get_after_range() { return m_after; }
  virtual int get_start_time() { return m_keys.empty() ? 0 : m_keys.front()->time; }
  virtual int get_end_time() { return m_keys.empty() ? 0 : m_keys.back()->time; }
  virtual void sort_keys()
  {
    // Keys read in time order (the usual case) stay as they are.
    const auto earlier = [](const Key* a, const Key* b) { return a->time < b->time; };
    if (std::is_sorted(m_keys.begin(), m_keys.end(), earlier))
      return;
    std::stable_sort(m_keys.begin(), m_keys.end(), earlier);
  }
  // Computes the tangents once all keys are in place. The flag matters to rotation tracks
  // only: set, whole turns of the keys' angles are split off into their spin counts.
  virtual void prepare(bool split_turns) = 0;
  virtual void set_interpolation(int code) { m_interpolation = code; }
  virtual int get_interpolation() { return m_interpolation; }
  virtual int save(ChunkWriterC* writer)
  {
    writer->begin_chunk(TRACK_CHUNK_SETTINGS, 1);
    writer->write_u8(static_cast<uint8_t>(m_interpolation));
    writer->write_u8(static_cast<uint8_t>(m_before));
    writer->write_u8(static_cast<uint8_t>(m_after));
    writer->end_chunk();
    for (const auto& key : m_keys) {
      writer->begin_chunk(TRACK_CHUNK_KEY, 1);
      write_key(writer, *key);
      writer->end_chunk();
    }
    return writer->get_error();
  }
  // Reads the chunks, then sorts the keys and prepares them (without splitting turns).
  virtual int load(ChunkReaderC* reader)
  {
    const int result = for_each_chunk(reader, [&](uint32_t id, uint32_t version) -> int {
      if (version != 1)
        return 0;
      if (id == TRACK_CHUNK_SETTINGS) {
        uint8_t codes[3];
        for (uint8_t& code : codes) {
          if (const int r = reader->read_u8(code))
            return r;
        }
        m_interpolation = codes[0];
        m_before = codes[1];
        m_after = codes[2];
        return 0;
      }
      if (id == TRACK_CHUNK_KEY) {
        Key key{};
        const int r = read_key(reader, key);
        // A record of a version this track does not know is skipped.
        if (r == 0) {
          Key* added = new_key();
          *added = key;
          m_keys.push_back(added);
        }
        return r < 0 ? 0 : r;
      }
      return 0;
    });
    sort_keys();
    prepare(false);
    return result;
  }

protected:
  // The key record (version byte first).
  virtual void write_key(ChunkWriterC* writer, const Key& key) = 0;
  // Answers 0, a read error, or -1 for a record of an unknown version.
  virtual int read_key(ChunkReaderC* reader, Key& key) = 0;

  // The record's version byte: 0, a read error, or -1 for a version outside 1..newest.
  static int read_key_version(ChunkReaderC* reader, uint8_t newest, uint8_t& version)
  {
    version = 0;
    int result = reader->read_u8(version);
    if (result)
      return result;
    return version >= 1 && version <= newest ? 0 : -1;
  }
  static void write_tcb(ChunkWriterC* writer, const TrackKeyC& key)
  {
    writer->write_i32(key.time);
    writer->write_f32(key.ease_in);
    writer->write_f32(key.ease_out);
    writer->write_f32(key.tension);
    writer->write_f32(key.continuity);
    writer->write_f32(key.bias);
  }
  static int read_tcb(ChunkReaderC* reader, TrackKeyC& key)
  {
    int result = reader->read_i32(key.time);
    float values[5];
    if (result == 0)
      result = read_floats(reader, values, 5);
    if (result == 0) {
      key.ease_in = values[0];
      key.ease_out = values[1];
      key.tension = values[2];
      key.continuity = values[3];
      key.bias = values[4];
    }
    return result;
  }

  // The segment of time t, with the range modes applied.
  TrackSegment locate(int t) const
  {
    TrackSegment segment;
    const int n = static_cast<int>(m_keys.size());
    if (n == 0)
      return segment;
    segment.kind = TrackSegment::HOLD;
    if (n == 1)
      return segment;
    const int64_t t0 = m_keys.front()->time;
    const int64_t t1 = m_keys.back()->time;
    const int64_t span = t1 - t0;
    int64_t time = t;
    const auto repeats = [](int mode) { return mode == TRACK_RANGE_REPEAT || mode == TRACK_RANGE_LOOP; };
    if (time < t0) {
      if (!repeats(m_before) || span <= 0)
        return segment;
      time = t1 + (time - t0) % span;
    } else if (time >= t1) {
      if (!repeats(m_after) || span <= 0) {
        segment.key = n - 1;
        return segment;
      }
      time = t0 + (time - t0) % span;
    }
    if (time <= t0)
      return segment;
    if (time >= t1) {
      segment.key = n - 1;
      return segment;
    }
    int k = 1;
    while (k < n - 1 && !(time < m_keys[static_cast<size_t>(k)]->time))
      ++k;
    const Key& a = *m_keys[static_cast<size_t>(k - 1)];
    const Key& b = *m_keys[static_cast<size_t>(k)];
    const float u = static_cast<float>(time - a.time) / static_cast<float>(static_cast<int64_t>(b.time) - a.time);
    segment.kind = TrackSegment::BETWEEN;
    segment.key = k;
    segment.fraction = track_ease(u, a.ease_out, b.ease_in);
    return segment;
  }

  Key& key_at(int index) { return *m_keys[static_cast<size_t>(index)]; }

  // The keys in list order; they live in m_key_blocks.
  std::vector<Key*> m_keys;
  int m_before = TRACK_RANGE_HOLD;
  int m_after = TRACK_RANGE_HOLD;
  int m_interpolation = TRACK_TCB;

private:
  // A new empty key (as `new Key()` gives it) from the current block, starting a block when
  // it is full: each block holds twice the keys of the last, from 4 up to 1024, so that a
  // long track allocates a few times and a short one little more than it uses.
  Key* new_key()
  {
    if (m_block_used == m_block_size) {
      m_block_size = m_block_size == 0 ? 4 : std::min<size_t>(m_block_size * 2, 1024);
      m_key_blocks.push_back(std::make_unique<Key[]>(m_block_size));
      m_block_used = 0;
    }
    return &m_key_blocks.back()[m_block_used++];
  }

  std::vector<std::unique_ptr<Key[]>> m_key_blocks;
  size_t m_block_size = 0;
  size_t m_block_used = 0;
};
