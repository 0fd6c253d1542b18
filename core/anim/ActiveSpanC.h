#pragma once
// ActiveSpanC: the time segment of a layer or an effect: an offset (the time origin of what
// the span controls) and sorted plain keys whose pairs 0-1, 2-3, ... switch it on and off.
//
// Ownership: a span owns its keys unless it is a restore snapshot, which shares its
// source's keys. Failure: load answers the stream's result code; unknown chunks are skipped.
#include "persist/DataObjectC.h"

#include <vector>

class AnimKeyC;

class ActiveSpanC : public DataObjectC {
public:
  ActiveSpanC();
  explicit ActiveSpanC(DataObjectC* source);
  ~ActiveSpanC() override;

  ObjectRootC* create() override;
  DataObjectC* create(DataObjectC* source) override;
  int copy(DataObjectC* other) override;
  int restore(DataObjectC* other) override;
  // Writes chunk 0x1000 (offset) and one 0x2000 per key into the current chunk.
  int save(ChunkWriterC* writer) override;
  int load(ChunkReaderC* reader) override;

  // Virtual operation order is part of the plug-in module interface; do not reorder.
  virtual int get_offset();
  virtual void set_offset(int offset);
  virtual int get_key_count();
  // Null outside the range.
  virtual AnimKeyC* get_key(int index);
  // Removes the key; with an undo recorder attached it is reported as removed and left to
  // the recorder, otherwise released. Answers false for an index out of range.
  virtual bool delete_key(int index);
  // Key time + offset (0 outside the range).
  virtual int get_key_time(int index);
  // Stores time - offset, then sorts.
  virtual void set_key_time(int index, int time);
  // The first key whose time + offset equals the time, else null.
  virtual AnimKeyC* find_key(int time);
  virtual AnimKeyC* add_key(int time);
  virtual void sort_keys();
  virtual bool is_active(int time);

private:
  void release_keys();

  int m_offset;
  std::vector<AnimKeyC*> m_keys;
};
