/*
 * Implements the plain key: copy and restore take only the time and flags, and the record is a
 * version byte, the time and the flags. Loading accepts version 1, whose leading unused values are
 * skipped, and version 2, which is what save writes.
 */
#include "anim/AnimKeyC.h"

#include "stream/ChunkReaderC.h"
#include "stream/ChunkWriterC.h"

static const uint8_t KEY_RECORD_VERSION = 2;

AnimKeyC::AnimKeyC() : m_flags(0), m_time(0), m_key_class(KEY_CLASS_PLAIN) {}

AnimKeyC::AnimKeyC(DataObjectC* source) : DataObjectC(source), m_flags(0), m_time(0), m_key_class(KEY_CLASS_PLAIN) {}

AnimKeyC::AnimKeyC(int key_class, int flags) : m_flags(flags), m_time(0), m_key_class(key_class) {}

AnimKeyC::AnimKeyC(int key_class, DataObjectC* source)
    : DataObjectC(source), m_flags(0), m_time(0), m_key_class(key_class)
{
}

ObjectRootC* AnimKeyC::create()
{
  return new AnimKeyC();
}

DataObjectC* AnimKeyC::create(DataObjectC* source)
{
  return new AnimKeyC(source);
}

// other is taken to be an AnimKeyC without a class check; the key class itself is never copied.
int AnimKeyC::copy(DataObjectC* other)
{
  if (!other)
    return 0;
  AnimKeyC* key = static_cast<AnimKeyC*>(other);
  m_flags = key->m_flags;
  m_time = key->m_time;
  return 0;
}

int AnimKeyC::restore(DataObjectC* other)
{
  return AnimKeyC::copy(other);
}

int AnimKeyC::save(ChunkWriterC* writer)
{
  writer->write_u8(KEY_RECORD_VERSION);
  writer->write_i32(m_time);
  // The editor mark bit is cleared in the stored flags; the call answers the result of the flags
  // write only.
  return writer->write_u8(static_cast<uint8_t>(m_flags & ~KEY_FLAG_MARK));
}

int AnimKeyC::load(ChunkReaderC* reader)
{
  return read_record(reader, nullptr);
}

int AnimKeyC::read_record(ChunkReaderC* reader, bool* was_read)
{
  if (was_read)
    *was_read = false;
  uint8_t version = 0;
  int result = reader->read_u8(version);
  if (result)
    return result;
  if (version != 1 && version != 2)
    return 0;
  if (version == 1) {
    // Version 1 carried m values of 4 bytes each, which are not used.
    uint8_t skipped = 0;
    if ((result = reader->read_u8(skipped)) != 0)
      return result;
    // The count is one byte, so at most 255 values of 4 bytes are skipped; for example, a count of
    // 3 skips 12 bytes before the time.
    for (int i = 0; i < skipped; ++i) {
      uint32_t ignored;
      if ((result = reader->read_u32(ignored)) != 0)
        return result;
    }
  }
  int32_t time = 0;
  uint8_t flags = 0;
  // Time and flags are read into locals first, so a failed read leaves the key as it was.
  if ((result = reader->read_i32(time)) != 0 || (result = reader->read_u8(flags)) != 0)
    return result;
  m_time = time;
  m_flags = flags;
  if (was_read)
    *was_read = true;
  return 0;
}

int AnimKeyC::get_time()
{
  return m_time;
}

void AnimKeyC::set_time(int time)
{
  m_time = time;
}

