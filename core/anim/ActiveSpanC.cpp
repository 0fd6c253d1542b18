/*
 * Implements the span's persistence and key editing. Keys store times relative to m_offset, so
 * every public time is converted by adding or subtracting the offset through add_ticks or 64-bit
 * sums. load, add_key and set_key_time all end by sorting, which is what lets is_active pair
 * consecutive keys. copy duplicates the keys while restore shares the source's pointers, so the
 * destructor and copy release keys only when the span is not a snapshot.
 */
#include "anim/ActiveSpanC.h"

#include "anim/AnimKeyC.h"
#include "anim/KeyList.h"
#include "persist/UndoRecorderC.h"
#include "stream/ChunkLoop.h"
#include "stream/ChunkWriterC.h"

#include <algorithm>

namespace {

const uint32_t CHUNK_OFFSET = 0x1000;
const uint32_t CHUNK_KEY = 0x2000;

// Tick arithmetic without signed overflow (results wrap like the stored 32-bit values).
int add_ticks(long long a, long long b)
{
  // The sum is formed in 64 bits and then truncated to 32, so, for example, 2147483647 + 1 becomes
  // -2147483648 instead of overflowing a signed int.
  return static_cast<int>(static_cast<uint32_t>(a + b));
}

} // namespace

ActiveSpanC::ActiveSpanC() : m_offset(0) {}

ActiveSpanC::ActiveSpanC(DataObjectC* source) : DataObjectC(source), m_offset(0) {}

ActiveSpanC::~ActiveSpanC()
{
  // A snapshot's pointers belong to its source, so releasing them here would free keys still in
  // use.
  if (!is_snapshot())
    release_keys();
}

void ActiveSpanC::release_keys()
{
  release_key_list(m_keys);
}

ObjectRootC* ActiveSpanC::create()
{
  return new ActiveSpanC();
}

DataObjectC* ActiveSpanC::create(DataObjectC* source)
{
  return new ActiveSpanC(source);
}

int ActiveSpanC::copy(DataObjectC* other)
{
  ActiveSpanC* source = static_cast<ActiveSpanC*>(other);
  if (!source || source == this)
    return 0;
  // The old keys are released before the vector is cleared; in a snapshot only the shared pointers
  // are dropped.
  if (!is_snapshot())
    release_keys();
  m_keys.clear();
  m_offset = source->m_offset;
  append_key_copies(m_keys, source->m_keys);
  return 0;
}

int ActiveSpanC::restore(DataObjectC* other)
{
  ActiveSpanC* source = static_cast<ActiveSpanC*>(other);
  if (!source || source == this)
    return 0;
  m_offset = source->m_offset;
  m_keys = source->m_keys;
  return 0;
}

int ActiveSpanC::save(ChunkWriterC* writer)
{
  // Chunks are written as version 2; load accepts versions 1 and 2.
  writer->begin_chunk(CHUNK_OFFSET, 2);
  writer->write_i32(m_offset);
  writer->end_chunk();
  for (AnimKeyC* key : m_keys) {
    if (!key)
      continue;
    writer->begin_chunk(CHUNK_KEY, 2);
    key->save(writer);
    writer->end_chunk();
  }
  return writer->get_error();
}

int ActiveSpanC::load(ChunkReaderC* reader)
{
  const int result = for_each_chunk(reader, [&](uint32_t id, uint32_t version) -> int {
    // Chunks of any other version are skipped rather than failing the load.
    if (version != 1 && version != 2)
      return READ_OK;
    if (id == CHUNK_OFFSET) {
      // Version 1 has one more int32 after the offset, which is not used.
      int32_t offset = 0;
      const int read = reader->read_i32(offset);
      // On a failed read the previous offset is kept and the error code is passed on.
      if (read == READ_OK)
        m_offset = offset;
      return read;
    }
    if (id == CHUNK_KEY) {
      AnimKeyC* key = new AnimKeyC();
      bool was_read = false;
      const int read = key->read_record(reader, &was_read);
      // A key is kept only when the read succeeded and produced a record; otherwise it is released
      // so nothing leaks.
      if (read == READ_OK && was_read)
        m_keys.push_back(key);
      else
        key->release();
      return read;
    }
    return READ_OK;
  });
  // Sorting runs even when the loop failed partway, so the pairs stay ordered.
  sort_keys();
  return result;
}

int ActiveSpanC::get_offset()
{
  return m_offset;
}

void ActiveSpanC::set_offset(int offset)
{
  m_offset = offset;
}

int ActiveSpanC::get_key_count()
{
  return static_cast<int>(m_keys.size());
}

AnimKeyC* ActiveSpanC::get_key(int index)
{
  return key_list_at(m_keys, index);
}

bool ActiveSpanC::delete_key(int index)
{
  return delete_key_at(m_keys, index, m_undo);
}

int ActiveSpanC::get_key_time(int index)
{
  AnimKeyC* key = get_key(index);
  // With offset 100 and a stored key time of 20, the result is 120.
  return key ? add_ticks(key->get_time(), m_offset) : 0;
}

void ActiveSpanC::set_key_time(int index, int time)
{
  AnimKeyC* key = get_key(index);
  if (!key)
    return;
  {
    // The bracket's scope covers only the time change; sorting happens after it closes.
    EditBracket bracket(key, m_undo);
    key->set_time(add_ticks(time, -static_cast<long long>(m_offset)));
  }
  sort_keys();
}

AnimKeyC* ActiveSpanC::find_key(int time)
{
  for (AnimKeyC* key : m_keys) {
    if (key && static_cast<long long>(key->get_time()) + m_offset == time)
      return key;
  }
  return nullptr;
}

AnimKeyC* ActiveSpanC::add_key(int time)
{
  AnimKeyC* key = new AnimKeyC();
  // The stored time is relative: time 150 with offset 100 stores 50.
  key->set_time(add_ticks(time, -static_cast<long long>(m_offset)));
  m_keys.push_back(key);
  sort_keys();
  if (m_undo)
    m_undo->record_object(key, UNDO_ADDED);
  return key;
}

void ActiveSpanC::sort_keys()
{
  sort_key_list(m_keys);
}

bool ActiveSpanC::is_active(int time)
{
  long long local = static_cast<long long>(time) - m_offset;
  // Keys are taken in pairs with half-open intervals, and a trailing odd key is ignored. For keys
  // 10, 20 and 30 with local time 25, the pair 10–20 misses and 30 has no partner, so the result
  // is false.
  for (size_t i = 0; i + 1 < m_keys.size(); i += 2) {
    if (m_keys[i]->get_time() <= local && local < m_keys[i + 1]->get_time())
      return true;
  }
  return false;
}
