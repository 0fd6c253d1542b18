#pragma once
// Helpers for the document-core tests: byte builders for expected chunk payloads, saving an
// object's payload, loading an object from a payload, and an undo recorder that logs.
#include "persist/DataObjectC.h"
#include "persist/UndoRecorderC.h"
#include "stream/ChunkReaderC.h"
#include "stream/ChunkWriterC.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace coretest {

typedef std::vector<uint8_t> Bytes;

inline void put_u8(Bytes& b, uint8_t v)
{
  b.push_back(v);
}

inline void put_u16(Bytes& b, uint16_t v)
{
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}

inline void put_u32(Bytes& b, uint32_t v)
{
  for (int i = 0; i < 4; ++i)
    b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

inline void put_i32(Bytes& b, int32_t v)
{
  put_u32(b, static_cast<uint32_t>(v));
}

inline void put_f32(Bytes& b, float v)
{
  uint32_t u;
  std::memcpy(&u, &v, 4);
  put_u32(b, u);
}

inline void put_string(Bytes& b, const std::string& s)
{
  put_u16(b, static_cast<uint16_t>(s.size()));
  b.insert(b.end(), s.begin(), s.end());
}

inline void put_bytes(Bytes& b, const Bytes& more)
{
  b.insert(b.end(), more.begin(), more.end());
}

// A chunk: id, version, size including the 12 header bytes, then the payload.
inline Bytes chunk(uint32_t id, uint32_t version, const Bytes& payload)
{
  Bytes b;
  put_u32(b, id);
  put_u32(b, version);
  put_u32(b, static_cast<uint32_t>(payload.size() + 12));
  put_bytes(b, payload);
  return b;
}

// What the object's save writes inside its owner's chunk.
inline Bytes save_payload(DataObjectC* object)
{
  ChunkWriterC writer;
  writer.open_memory(DOCUMENT_SIGNATURE, DOCUMENT_SIGNATURE_LENGTH);
  writer.begin_chunk(0x10, 1);
  int result = object->save(&writer);
  writer.end_chunk();
  writer.close();
  if (result != 0)
    return Bytes();
  const std::vector<uint8_t>& data = writer.get_data();
  return Bytes(data.begin() + DOCUMENT_SIGNATURE_LENGTH + 12, data.end());
}

// Loads an object from a payload wrapped in an owner chunk; keeps the reader (and its
// file patches) alive for inspection.
class PayloadLoader {
public:
  explicit PayloadLoader(const Bytes& payload) : m_reader(nullptr)
  {
    m_data.assign(DOCUMENT_SIGNATURE, DOCUMENT_SIGNATURE + DOCUMENT_SIGNATURE_LENGTH);
    put_bytes(m_data, chunk(0x10, 1, payload));
  }

  int load(DataObjectC* object)
  {
    int result = m_reader.open_memory(m_data.data(), static_cast<int>(m_data.size()), DOCUMENT_SIGNATURE,
                                      DOCUMENT_SIGNATURE_LENGTH);
    if (result)
      return result;
    if ((result = m_reader.open_chunk()) != 0)
      return result;
    return object->load(&m_reader);
  }

  ChunkReaderC& reader() { return m_reader; }

private:
  Bytes m_data;
  ChunkReaderC m_reader;
};

inline int load_payload(DataObjectC* object, const Bytes& payload)
{
  PayloadLoader loader(payload);
  return loader.load(object);
}

// Logs what it is told and owns the snapshots it receives.
class LoggingRecorder : public UndoRecorderC {
public:
  ~LoggingRecorder() override
  {
    for (DataObjectC* snapshot : snapshots)
      snapshot->release();
  }
  void add_snapshot(DataObjectC* snapshot) override
  {
    if (snapshot)
      snapshots.push_back(snapshot);
  }
  void record_object(DataObjectC* object, int code) override { records.emplace_back(object, code); }

  std::vector<DataObjectC*> snapshots;
  std::vector<std::pair<DataObjectC*, int>> records;
};

// Releases an object at the end of a scope.
struct Releaser {
  void operator()(ObjectRootC* object) const
  {
    if (object)
      object->release();
  }
};
template <class T>
using Owned = std::unique_ptr<T, Releaser>;

} // namespace coretest
