#pragma once
// AnimControllerC: a time-sorted list of keys of one value kind, evaluated at integer tick
// times (Kochanek-Bartels Hermite splines with easing, linear and hold keys, repeat and loop
// ranges), or, for the file kind, the imported file and its local time at a time.
//
// Ownership: a controller owns its keys and releases them, unless it is a restore snapshot,
// which shares its source's keys and releases none. Failure: load answers READ_SHORT for a
// damaged key record (including a stored component count above the controller's), or the
// stream's result code; unknown chunks and key versions are skipped.
//
// Segment lookup: the key times are also kept side by side in one array (rebuilt by every
// operation of the controller that changes its list) and the segment found last is
// remembered, so playback finds its segment at once and other times by a binary search
// over contiguous memory. Both only propose a segment: it is taken when the two keys'
// own times enclose the time, otherwise the keys themselves are searched (a key moved
// through get_key is found that way until the next sort_keys or prepare; a list such a move
// leaves out of order has no single enclosing segment and may get another one than a plain
// binary search would pick). Evaluation only
// reads the list; the remembered segment is a relaxed atomic hint, so nested scenes that
// evaluate one controller at different times, or several threads, cannot corrupt it.
#include "math/RgbaC.h"
#include "math/Vec2C.h"
#include "math/Vec3C.h"
#include "persist/DataObjectC.h"

#include <atomic>
#include <cstddef>
#include <vector>

class AnimKeyC;
class AnimTcbKeyC;
class ImportHandleC;

// Value kinds.
enum ControllerKind {
  CTRL_KIND_NONE = 0,
  CTRL_KIND_INT = 1,
  CTRL_KIND_FLOAT = 2,
  CTRL_KIND_VECTOR2 = 3,
  CTRL_KIND_VECTOR3 = 4,
  CTRL_KIND_COLOR = 5,
  CTRL_KIND_FILE = 6,
};

// Behaviour before the first and after the last key; any other value behaves as hold.
enum ControllerRange {
  RANGE_HOLD = 1,
  RANGE_REPEAT = 2,
  RANGE_LOOP = 3,
};

// Most components any kind has.
static const int CTRL_MAX_COMPONENTS = 4;

class AnimControllerC : public DataObjectC {
public:
  explicit AnimControllerC(int kind = CTRL_KIND_NONE);
  explicit AnimControllerC(DataObjectC* source);
  ~AnimControllerC() override;

  ObjectRootC* create() override;
  DataObjectC* create(DataObjectC* source) override;
  // Deep copy: ranges, kind, component count and duplicates of the other's keys.
  int copy(DataObjectC* other) override;
  // Takes over ranges, kind and the other's key pointers (shared, not duplicated).
  int restore(DataObjectC* other) override;
  // Writes chunks 0x1000 and one key chunk per key into the current chunk.
  int save(ChunkWriterC* writer) override;
  int load(ChunkReaderC* reader) override;

  // Virtual operation order is part of the plug-in module interface; do not reorder.
  virtual int get_key_count();
  // Null outside the range.
  virtual AnimKeyC* get_key(int index);
  // Removes the key from the list. With an undo recorder attached the key is reported to
  // it as removed and left to it; without one nobody could own it, so it is released.
  // Answers false for an index out of range.
  virtual bool delete_key(int index);
  virtual AnimKeyC* find_key(int time);
  virtual AnimKeyC* add_key(int time);
  virtual void set_start_range(int range);
  virtual void set_end_range(int range);
  virtual int get_start_range();
  virtual int get_end_range();
  virtual void sort_keys();
  virtual void prepare();
  // File kind: the file in effect at the time and the local time inside it. Either output
  // pointer may be null.
  virtual void get_file_value(int time, ImportHandleC** file, int* local_time);
  virtual RgbaC get_color(int time);
  virtual Vec3C get_vector3(int time);
  virtual Vec2C get_vector2(int time);
  virtual float get_float(int time);
  virtual int get_int(int time);
  // Writes get_component_count() floats (at most CTRL_MAX_COMPONENTS).
  virtual void evaluate(float* out, int time);
  virtual int get_first_time();
  virtual int get_last_time();
  virtual int get_kind();
  virtual void set_kind(int kind);
  virtual int get_component_count();

  // Components and flags of a new key for a kind.
  static int components_of_kind(int kind);
  // The ease function of a segment (u in [0, 1], a = ease out of the previous key,
  // b = ease in of the next).
  static float ease(float u, float a, float b);

private:
  void release_keys();
  void evaluate_numeric(float* out, int n, int time);
  int wrap_time(int time, bool* use_first, bool* use_last);
  // Index of the last key with time <= t (0 when t is before the first key).
  int key_in_effect(int time);
  // Index i >= 1 of the segment [i - 1, i] holding t, for time(first) < t < time(last).
  size_t find_segment(int t);
  // The first index i >= 1 of the contiguous times above t (the key count when none is).
  size_t search_times(int t) const;
  // Refreshes the contiguous key times after the list changed.
  void rebuild_times();
  void tcb(int p, int i, int q);

  std::vector<AnimKeyC*> m_keys;
  int m_start_range;
  int m_end_range;
  int m_component_count;
  int m_kind;
  // Key times in list order; empty when the list is not sorted (the keys are searched then).
  std::vector<int> m_times;
  // Every 32nd of those times, searched first in long lists.
  std::vector<int> m_block_times;
  // The segment found last (an index into m_keys, only ever a hint).
  std::atomic<size_t> m_segment{1};
};
