/*
 * Implements the numeric key: up to four components each of value, in-tangent and out-tangent,
 * packed in one float array, plus easing, tension, continuity and bias. The record holds the
 * version, the component count, the values only, then time, flags and the five scalars.
 * read_record checks the stored count against the key's own and applies everything only once every
 * read has succeeded. The whole-vector getters and setters copy exactly m_count floats at offsets
 * 0, m_count and 2 * m_count.
 */
#include "anim/AnimTcbKeyC.h"

#include "stream/ChunkReaderC.h"
#include "stream/ChunkWriterC.h"

#include <cstring>

static int clamp_count(int n)
{
  // Keeps the count within 0 to TCB_MAX_COMPONENTS, so a request of 7 makes a 4-component key and
  // -1 a key with none.
  return n < 0 ? 0 : (n > TCB_MAX_COMPONENTS ? TCB_MAX_COMPONENTS : n);
}

AnimTcbKeyC::AnimTcbKeyC(int component_count)
    : AnimKeyC(KEY_CLASS_TCB, KEY_FLAG_LINEAR), m_count(clamp_count(component_count)), m_ease_in(0.0f),
      m_ease_out(0.0f), m_tension(0.0f), m_continuity(0.0f), m_bias(0.0f)
{
  // Zeroes all twelve slots, including those beyond 3 * m_count.
  std::memset(m_data, 0, sizeof(m_data));
}

AnimTcbKeyC::AnimTcbKeyC(DataObjectC* source)
    : AnimKeyC(KEY_CLASS_TCB, source), m_count(0), m_ease_in(0.0f), m_ease_out(0.0f), m_tension(0.0f),
      m_continuity(0.0f), m_bias(0.0f)
{
  // The base constructor used here starts the flags at 0, so the body sets the linear flag;
  // m_count stays 0 until copy takes another key's count.
  m_flags = KEY_FLAG_LINEAR;
  std::memset(m_data, 0, sizeof(m_data));
}

ObjectRootC* AnimTcbKeyC::create()
{
  // The new key has the same component count as this one, but zeroed data.
  return new AnimTcbKeyC(m_count);
}

DataObjectC* AnimTcbKeyC::create(DataObjectC* source)
{
  return new AnimTcbKeyC(source);
}

int AnimTcbKeyC::copy(DataObjectC* other)
{
  if (!other)
    return 0;
  AnimKeyC::copy(other);
  AnimKeyC* base = static_cast<AnimKeyC*>(other);
  if (base->get_key_class() != KEY_CLASS_TCB)
    return 0;
  AnimTcbKeyC* key = static_cast<AnimTcbKeyC*>(other);
  // All twelve slots are copied whatever the count, then the count itself, so the slot offsets
  // match the source.
  std::memcpy(m_data, key->m_data, sizeof(m_data));
  m_count = key->m_count;
  m_ease_in = key->m_ease_in;
  m_ease_out = key->m_ease_out;
  m_tension = key->m_tension;
  m_continuity = key->m_continuity;
  m_bias = key->m_bias;
  return 0;
}

int AnimTcbKeyC::restore(DataObjectC* other)
{
  return AnimTcbKeyC::copy(other);
}

int AnimTcbKeyC::save(ChunkWriterC* writer)
{
  writer->write_u8(2);
  writer->write_u8(static_cast<uint8_t>(m_count));
  // Only the values [0, n) are written; the tangent slots are not part of the record.
  for (int i = 0; i < m_count; ++i)
    writer->write_f32(m_data[i]);
  writer->write_i32(m_time);
  writer->write_u8(static_cast<uint8_t>(m_flags & ~KEY_FLAG_MARK));
  writer->write_f32(m_ease_in);
  writer->write_f32(m_ease_out);
  writer->write_f32(m_tension);
  writer->write_f32(m_continuity);
  return writer->write_f32(m_bias);
}

int AnimTcbKeyC::load(ChunkReaderC* reader)
{
  return read_record(reader, nullptr);
}

int AnimTcbKeyC::read_record(ChunkReaderC* reader, bool* was_read)
{
  if (was_read)
    *was_read = false;
  uint8_t version = 0;
  int result = reader->read_u8(version);
  if (result)
    return result;
  // Versions 1 and 2 share one layout; a later version is left unread.
  if (version != 1 && version != 2)
    return 0;
  uint8_t n = 0;
  if ((result = reader->read_u8(n)) != 0)
    return result;
  // More stored components than the key holds cannot be loaded into it.
  if (n > m_count)
    return reader->record_error(READ_SHORT);
  float values[TCB_MAX_COMPONENTS] = {0.0f, 0.0f, 0.0f, 0.0f};
  // When the record has fewer components than the key, only the first n values are filled and the
  // rest keep their contents.
  for (int i = 0; i < n; ++i) {
    if ((result = reader->read_f32(values[i])) != 0)
      return result;
  }
  int32_t time = 0;
  uint8_t flags = 0;
  float fields[5];
  if ((result = reader->read_i32(time)) != 0 || (result = reader->read_u8(flags)) != 0)
    return result;
  for (float& f : fields) {
    if ((result = reader->read_f32(f)) != 0)
      return result;
  }
  // Nothing is stored until every field has been read, so a failure part-way leaves the key
  // unchanged.
  for (int i = 0; i < n; ++i)
    m_data[i] = values[i];
  m_time = time;
  m_flags = flags;
  m_ease_in = fields[0];
  m_ease_out = fields[1];
  m_tension = fields[2];
  m_continuity = fields[3];
  m_bias = fields[4];
  if (was_read)
    *was_read = true;
  return 0;
}

float AnimTcbKeyC::get_ease_in()
{
  return m_ease_in;
}

float AnimTcbKeyC::get_ease_out()
{
  return m_ease_out;
}

float AnimTcbKeyC::get_tension()
{
  return m_tension;
}

float AnimTcbKeyC::get_continuity()
{
  return m_continuity;
}

float AnimTcbKeyC::get_bias()
{
  return m_bias;
}

void AnimTcbKeyC::set_ease_in(float value)
{
  m_ease_in = value;
}

void AnimTcbKeyC::set_ease_out(float value)
{
  m_ease_out = value;
}

void AnimTcbKeyC::set_tension(float value)
{
  m_tension = value;
}

void AnimTcbKeyC::set_continuity(float value)
{
  m_continuity = value;
}

void AnimTcbKeyC::set_bias(float value)
{
  m_bias = value;
}

void AnimTcbKeyC::get_value(float* values)
{
  if (values)
    std::memcpy(values, m_data, sizeof(float) * m_count);
}

void AnimTcbKeyC::set_value(const float* values)
{
  if (values)
    std::memcpy(m_data, values, sizeof(float) * m_count);
}

void AnimTcbKeyC::get_in_tangent(float* values)
{
  if (values)
    std::memcpy(values, m_data + m_count, sizeof(float) * m_count);
}

void AnimTcbKeyC::set_in_tangent(const float* values)
{
  if (values)
    std::memcpy(m_data + m_count, values, sizeof(float) * m_count);
}

void AnimTcbKeyC::get_out_tangent(float* values)
{
  if (values)
    std::memcpy(values, m_data + 2 * m_count, sizeof(float) * m_count);
}

void AnimTcbKeyC::set_out_tangent(const float* values)
{
  if (values)
    std::memcpy(m_data + 2 * m_count, values, sizeof(float) * m_count);
}
