/*
 * Implements the file key: on top of the plain key's time and flags, it keeps a time offset, a
 * time scale and an import handle it does not own. save writes one version-2 record. read_record
 * reads that record into locals first, so a short read leaves the key unchanged. The stored file
 * index is not turned into a handle here; it goes to the reader's file patch list. scaled_time is
 * the shared arithmetic for a file's local time.
 */
#include "anim/AnimFileKeyC.h"

#include "imports/ImportHandleC.h"
#include "math/Saturate.h"
#include "stream/ChunkReaderC.h"
#include "stream/ChunkWriterC.h"

#include <cmath>

AnimFileKeyC::AnimFileKeyC() : AnimKeyC(KEY_CLASS_FILE, KEY_FLAG_FILE), m_time_offset(0), m_time_scale(1.0f), m_file(nullptr)
{
}

// The base constructor used here starts the flags at 0, so the body sets the file flag afterwards.
AnimFileKeyC::AnimFileKeyC(DataObjectC* source)
    : AnimKeyC(KEY_CLASS_FILE, source), m_time_offset(0), m_time_scale(1.0f), m_file(nullptr)
{
  m_flags = KEY_FLAG_FILE;
}

ObjectRootC* AnimFileKeyC::create()
{
  return new AnimFileKeyC();
}

DataObjectC* AnimFileKeyC::create(DataObjectC* source)
{
  return new AnimFileKeyC(source);
}

int AnimFileKeyC::copy(DataObjectC* other)
{
  if (!other)
    return 0;
  AnimKeyC::copy(other);
  // The base part (time, flags) is copied from any key, but the file fields only from another file
  // key; in both cases the call answers 0.
  if (static_cast<AnimKeyC*>(other)->get_key_class() != KEY_CLASS_FILE)
    return 0;
  AnimFileKeyC* key = static_cast<AnimFileKeyC*>(other);
  m_time_offset = key->m_time_offset;
  m_time_scale = key->m_time_scale;
  m_file = key->m_file;
  return 0;
}

int AnimFileKeyC::restore(DataObjectC* other)
{
  return AnimFileKeyC::copy(other);
}

int AnimFileKeyC::save(ChunkWriterC* writer)
{
  writer->write_u8(2);
  writer->write_i32(m_time);
  writer->write_u8(static_cast<uint8_t>(m_flags & ~KEY_FLAG_MARK));
  writer->write_i32(m_time_offset);
  writer->write_f32(m_time_scale);
  // Record layout: version byte 2, time, flags without the editor mark, offset, scale, then the
  // handle's id or -1 for no file. The call answers only the result of this last write.
  return writer->write_i32(m_file ? m_file->get_id() : -1);
}

int AnimFileKeyC::load(ChunkReaderC* reader)
{
  return read_record(reader, nullptr);
}

int AnimFileKeyC::read_record(ChunkReaderC* reader, bool* was_read)
{
  if (was_read)
    *was_read = false;
  uint8_t version = 0;
  int result = reader->read_u8(version);
  if (result)
    return result;
  // Only version 2 is known here; any other version answers 0 with nothing more read, and was_read
  // stays false.
  if (version != 2)
    return 0;
  int32_t time = 0, offset = 0, index = -1;
  uint8_t flags = 0;
  float scale = 1.0f;
  if ((result = reader->read_i32(time)) != 0 || (result = reader->read_u8(flags)) != 0 ||
      (result = reader->read_i32(offset)) != 0 || (result = reader->read_f32(scale)) != 0 ||
      (result = reader->read_i32(index)) != 0)
    return result;
  m_time = time;
  m_flags = flags;
  m_time_offset = offset;
  m_time_scale = scale;
  // The handle is filled in once the whole document (and its import list) is read.
  m_file = nullptr;
  // An index of -1 means no file, so the handle stays null and no patch is queued.
  if (index != -1)
    reader->add_file_patch(&m_file, index);
  if (was_read)
    *was_read = true;
  return 0;
}

void AnimFileKeyC::set_file(ImportHandleC* file)
{
  m_file = file;
}

ImportHandleC* AnimFileKeyC::get_file()
{
  return m_file;
}

void AnimFileKeyC::set_time_scale(float scale)
{
  m_time_scale = scale;
}

float AnimFileKeyC::get_time_scale()
{
  return m_time_scale;
}

void AnimFileKeyC::set_time_offset(int offset)
{
  m_time_offset = offset;
}

int AnimFileKeyC::get_time_offset()
{
  return m_time_offset;
}

int AnimFileKeyC::scaled_time(long long ticks, float scale)
{
  // For example, 100 ticks at scale 0.5 gives the float product 50.0, which saturate_to_int turns
  // into 50.
  return saturate_to_int(scale * static_cast<float>(ticks));
}
