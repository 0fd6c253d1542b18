/*
 * Holds the controller's key list, persistence, editing and kind settings; evaluation and tangent
 * preparation are in the evaluation source. Every operation that changes the list or its order
 * ends in rebuild_times, either directly, through sort_keys or through prepare, so the contiguous
 * time cache matches the keys. load and add_key sort and then prepare, so tangents follow the new
 * keys. copy duplicates keys while restore shares pointers, so keys are released only outside
 * snapshots.
 */
#include "anim/AnimControllerC.h"

#include "anim/AnimFileKeyC.h"
#include "anim/AnimTcbKeyC.h"
#include "anim/KeyAccess.h"
#include "anim/KeyList.h"
#include "persist/UndoRecorderC.h"
#include "stream/ChunkLoop.h"
#include "stream/ChunkWriterC.h"

#include <algorithm>
#include <cmath>

namespace {

const uint32_t CHUNK_SETTINGS = 0x1000;
const uint32_t CHUNK_TCB_KEY = 0x2000;
const uint32_t CHUNK_FILE_KEY = 0x3000;

} // namespace

using namespace key_access;

AnimControllerC::AnimControllerC(int kind)
    : m_start_range(RANGE_HOLD), m_end_range(RANGE_HOLD), m_component_count(0), m_kind(CTRL_KIND_NONE)
{
  // set_kind derives the component count; CTRL_KIND_VECTOR3, for example, gives 3.
  set_kind(kind);
}

// The kind and component count stay at NONE and 0 until copy or restore fills them from the
// source.
AnimControllerC::AnimControllerC(DataObjectC* source)
    : DataObjectC(source), m_start_range(RANGE_HOLD), m_end_range(RANGE_HOLD), m_component_count(0),
      m_kind(CTRL_KIND_NONE)
{
}

AnimControllerC::~AnimControllerC()
{
  if (!is_snapshot())
    release_keys();
}

void AnimControllerC::release_keys()
{
  release_key_list(m_keys);
}

ObjectRootC* AnimControllerC::create()
{
  // The new controller keeps this one's kind, so it gets the same component count.
  return new AnimControllerC(m_kind);
}

DataObjectC* AnimControllerC::create(DataObjectC* source)
{
  return new AnimControllerC(source);
}

int AnimControllerC::copy(DataObjectC* other)
{
  AnimControllerC* source = static_cast<AnimControllerC*>(other);
  if (!source || source == this)
    return 0;
  if (!is_snapshot())
    release_keys();
  m_keys.clear();
  m_start_range = source->m_start_range;
  m_end_range = source->m_end_range;
  m_component_count = source->m_component_count;
  m_kind = source->m_kind;
  append_key_copies(m_keys, source->m_keys);
  // The cached times referred to the released keys and must be rebuilt from the copies.
  rebuild_times();
  return 0;
}

int AnimControllerC::restore(DataObjectC* other)
{
  AnimControllerC* source = static_cast<AnimControllerC*>(other);
  if (!source || source == this)
    return 0;
  m_start_range = source->m_start_range;
  m_end_range = source->m_end_range;
  m_component_count = source->m_component_count;
  m_kind = source->m_kind;
  m_keys = source->m_keys;
  rebuild_times();
  return 0;
}

int AnimControllerC::save(ChunkWriterC* writer)
{
  writer->begin_chunk(CHUNK_SETTINGS, 1);
  // Each field is stored as one byte; component counts up to 4 and kinds up to 6 fit.
  writer->write_u8(static_cast<uint8_t>(m_component_count));
  writer->write_u8(static_cast<uint8_t>(m_kind));
  writer->write_u8(static_cast<uint8_t>(m_start_range));
  writer->write_u8(static_cast<uint8_t>(m_end_range));
  writer->end_chunk();
  for (AnimKeyC* key : m_keys) {
    if (!key)
      continue;
    // Any key not of the file class is written as a TCB chunk.
    writer->begin_chunk(key->get_key_class() == KEY_CLASS_FILE ? CHUNK_FILE_KEY : CHUNK_TCB_KEY, 1);
    key->save(writer);
    writer->end_chunk();
  }
  return writer->get_error();
}

int AnimControllerC::load(ChunkReaderC* reader)
{
  const int result = for_each_chunk(reader, [&](uint32_t id, uint32_t version) -> int {
    // Only version 1 chunks are read; others are skipped.
    if (version != 1)
      return READ_OK;
    if (id == CHUNK_SETTINGS) {
      uint8_t fields[4] = {0, 0, 0, 0};
      // Any nonzero read result ends the chunk with that code.
      if (int read = reader->read(fields, 4))
        return read;
      // No kind has more components; a larger count is damaged data.
      if (fields[0] > CTRL_MAX_COMPONENTS)
        return reader->record_error(READ_SHORT);
      m_component_count = fields[0];
      m_kind = fields[1];
      m_start_range = fields[2];
      m_end_range = fields[3];
      return READ_OK;
    }
    if (id != CHUNK_TCB_KEY && id != CHUNK_FILE_KEY)
      return READ_OK;
    bool was_read = false;
    int read;
    AnimKeyC* key;
    if (id == CHUNK_TCB_KEY) {
      // The key is sized with the component count read so far, so the settings chunk must come
      // before key chunks, as save writes it.
      AnimTcbKeyC* tcb = new AnimTcbKeyC(m_component_count);
      read = tcb->read_record(reader, &was_read);
      key = tcb;
    } else {
      AnimFileKeyC* file = new AnimFileKeyC();
      read = file->read_record(reader, &was_read);
      key = file;
    }
    if (read == READ_OK && was_read)
      m_keys.push_back(key);
    else
      key->release();
    return read;
  });
  // Sorting and preparing run even after an error, so whatever keys were loaded are ordered and
  // have tangents.
  sort_keys();
  prepare();
  return result;
}

int AnimControllerC::get_key_count()
{
  return static_cast<int>(m_keys.size());
}

AnimKeyC* AnimControllerC::get_key(int index)
{
  return key_list_at(m_keys, index);
}

bool AnimControllerC::delete_key(int index)
{
  const bool deleted = delete_key_at(m_keys, index, m_undo);
  // Only the times cache is refreshed here; the neighbours' tangents stay as they are until the
  // next prepare.
  if (deleted)
    rebuild_times();
  return deleted;
}

AnimKeyC* AnimControllerC::find_key(int time)
{
  for (AnimKeyC* key : m_keys) {
    // Stored key times are compared directly, without any offset.
    if (key && key->get_time() == time)
      return key;
  }
  return nullptr;
}

AnimKeyC* AnimControllerC::add_key(int time)
{
  AnimKeyC* key;
  if (m_kind == CTRL_KIND_FILE) {
    AnimFileKeyC* file_key = new AnimFileKeyC();
    if (!m_keys.empty()) {
      // key_in_effect picks the last key at or before the time, or key 0 if none is. With keys at
      // 0 and 100 and time 50, the new key inherits key 0's file and time scale.
      AnimFileKeyC* current = as_file(m_keys[key_in_effect(time)]);
      if (current) {
        file_key->set_file(current->get_file());
        file_key->set_time_scale(current->get_time_scale());
      }
    }
    key = file_key;
  } else {
    AnimTcbKeyC* tcb = new AnimTcbKeyC(m_component_count);
    float values[CTRL_MAX_COMPONENTS] = {0.0f, 0.0f, 0.0f, 0.0f};
    // The curve is evaluated before the key is added, so the new key takes the value the
    // controller already has at that time.
    evaluate(values, time);
    tcb->set_value(values);
    key = tcb;
  }
  key->set_time(time);
  // Integer kinds get hold keys, the file kind gets file keys, and every other kind gets smooth
  // keys.
  key->set_flags(m_kind == CTRL_KIND_INT ? KEY_FLAG_HOLD : (m_kind == CTRL_KIND_FILE ? KEY_FLAG_FILE : KEY_FLAG_SMOOTH));
  m_keys.push_back(key);
  sort_keys();
  prepare();
  // The key is reported only after it has been sorted in and prepared.
  if (m_undo)
    m_undo->record_object(key, UNDO_ADDED);
  return key;
}

void AnimControllerC::set_start_range(int range)
{
  // The value is stored unchecked and tangents are not re-prepared; evaluation treats unknown
  // values as hold.
  m_start_range = range;
}

void AnimControllerC::set_end_range(int range)
{
  m_end_range = range;
}

int AnimControllerC::get_start_range()
{
  return m_start_range;
}

int AnimControllerC::get_end_range()
{
  return m_end_range;
}

void AnimControllerC::sort_keys()
{
  sort_key_list(m_keys);
  rebuild_times();
}

int AnimControllerC::get_first_time()
{
  // Returns 0 for an empty list, the same as a key at time 0.
  return m_keys.empty() ? 0 : m_keys.front()->get_time();
}

int AnimControllerC::get_last_time()
{
  return m_keys.empty() ? 0 : m_keys.back()->get_time();
}

int AnimControllerC::get_kind()
{
  return m_kind;
}

int AnimControllerC::components_of_kind(int kind)
{
  // The table is indexed by kind: NONE 0, INT 1, FLOAT 1, VECTOR2 2, VECTOR3 3, COLOR 4, FILE 0.
  // Any kind outside that range gives -1.
  static const int components[] = {0, 1, 1, 2, 3, 4, 0};
  return kind >= CTRL_KIND_NONE && kind <= CTRL_KIND_FILE ? components[kind] : -1;
}

void AnimControllerC::set_kind(int kind)
{
  m_kind = kind;
  int n = components_of_kind(kind);
  // For an unknown kind, m_kind still changes but the previous component count is kept.
  if (n >= 0)
    m_component_count = n;
}

int AnimControllerC::get_component_count()
{
  return m_component_count;
}
