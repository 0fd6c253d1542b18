#pragma once
// AnimKeyC: a plain key (flags and a time in ticks). Controllers use its two variants,
// AnimTcbKeyC and AnimFileKeyC; active spans use it directly as on/off times.
//
// Ownership: a key owns nothing. Failure: save/load answer 0 or the stream's result code;
// a record of an unknown version is left unread.
#include "persist/DataObjectC.h"

// Key flag bits.
enum AnimKeyFlags {
  KEY_FLAG_MARK = 1,    // editor-only mark; cleared whenever a key is saved
  KEY_FLAG_LINEAR = 2,  // linear key
  KEY_FLAG_SMOOTH = 4,  // tangents follow from tension, continuity and bias
  KEY_FLAG_HOLD = 8,    // the value stays constant until the next key
  KEY_FLAG_FILE = 16,   // file key
};

// Which key class an object is; lets owners tell their keys apart without RTTI.
enum AnimKeyClass {
  KEY_CLASS_PLAIN = 0,
  KEY_CLASS_TCB = 1,
  KEY_CLASS_FILE = 2,
};

class AnimKeyC : public DataObjectC {
public:
  AnimKeyC();
  explicit AnimKeyC(DataObjectC* source);

  ObjectRootC* create() override;
  DataObjectC* create(DataObjectC* source) override;
  int copy(DataObjectC* other) override;
  int restore(DataObjectC* other) override;
  // Writes the raw key record (no chunk of its own).
  int save(ChunkWriterC* writer) override;
  // Reads the raw key record.
  int load(ChunkReaderC* reader) override;

  // Virtual operation order is part of the plug-in module interface; do not reorder.
  virtual int get_time();
  virtual void set_time(int time);
  virtual void set_flags(int flags) { m_flags = flags; }
  virtual void add_flags(int flags) { m_flags |= flags; }
  virtual void del_flags(int flags) { m_flags &= ~flags; }
  virtual void toggle_flags(int flags) { m_flags ^= flags; }
  virtual int get_flags() { return m_flags; }

  int get_key_class() const { return m_key_class; }
  // The key time without a virtual call, for searches over sorted key lists.
  int time_value() const { return m_time; }
  // Reads the record; *was_read tells whether its version was known (an unknown version
  // leaves the key unread and answers 0).
  int read_record(ChunkReaderC* reader, bool* was_read);

protected:
  AnimKeyC(int key_class, int flags);
  AnimKeyC(int key_class, DataObjectC* source);

  int m_flags;
  int m_time;
  int m_key_class;
};
