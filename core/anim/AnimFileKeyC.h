#pragma once
// AnimFileKeyC: a key of a file controller: from its time on, the given imported file is
// shown, at local time = scale x (time + offset - key time).
//
// Ownership: the handle is not owned. Failure: load answers the stream's result code; a
// record of an unknown version is left unread. A stored file index is resolved after the
// whole document is read (the reader's file patch list).
#include "anim/AnimKeyC.h"

class ImportHandleC;

class AnimFileKeyC : public AnimKeyC {
public:
  AnimFileKeyC();
  explicit AnimFileKeyC(DataObjectC* source);

  ObjectRootC* create() override;
  DataObjectC* create(DataObjectC* source) override;
  int copy(DataObjectC* other) override;
  int restore(DataObjectC* other) override;
  int save(ChunkWriterC* writer) override;
  int load(ChunkReaderC* reader) override;

  // Virtual operation order is part of the plug-in module interface; do not reorder.
  virtual void set_file(ImportHandleC* file);
  virtual ImportHandleC* get_file();
  virtual void set_time_scale(float scale);
  virtual float get_time_scale();
  virtual void set_time_offset(int offset);
  virtual int get_time_offset();

  // Reads the record; see AnimKeyC::read_record.
  int read_record(ChunkReaderC* reader, bool* was_read);

  // A file's local time: ticks (already moved by the offset) times the scale, in single
  // precision, truncated toward zero. The one rule for keys and for static file values.
  static int scaled_time(long long ticks, float scale);

protected:
  int m_time_offset;
  float m_time_scale;
  ImportHandleC* m_file;
};
