#pragma once
// Helpers of the keo tests: objects written into a one-chunk document and read back, and
// the chunk layout of what an object writes.
#include "stream/ChunkReaderC.h"
#include "stream/ChunkWriterC.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

typedef std::vector<uint8_t> KeoBytes;

// A document whose one chunk holds what the object saves.
template <class T>
KeoBytes save_bytes(T& object)
{
  ChunkWriterC writer;
  writer.open_memory(DOCUMENT_SIGNATURE, DOCUMENT_SIGNATURE_LENGTH);
  writer.begin_chunk(0x100, 1);
  object.save(&writer);
  writer.end_chunk();
  writer.close();
  return writer.get_data();
}

// Loads the object from the document's one chunk (or from the first `size` bytes of it).
template <class T>
int load_bytes(T& object, const KeoBytes& data, size_t size = static_cast<size_t>(-1))
{
  ChunkReaderC reader(nullptr);
  const int n = static_cast<int>(size < data.size() ? size : data.size());
  int result = reader.open_memory(data.data(), n, DOCUMENT_SIGNATURE, DOCUMENT_SIGNATURE_LENGTH);
  if (result == 0)
    result = reader.open_chunk();
  if (result == 0)
    result = object.load(&reader);
  return result;
}

// (id, version) of the chunks directly inside the document's one chunk.
inline std::vector<std::pair<uint32_t, uint32_t>> top_chunk_ids(const KeoBytes& data)
{
  std::vector<std::pair<uint32_t, uint32_t>> ids;
  ChunkReaderC reader(nullptr);
  if (reader.open_memory(data.data(), static_cast<int>(data.size()), DOCUMENT_SIGNATURE,
                         DOCUMENT_SIGNATURE_LENGTH) != 0 ||
      reader.open_chunk() != 0)
    return ids;
  while (reader.open_chunk() == 0) {
    ids.emplace_back(reader.get_chunk_id(), reader.get_chunk_version());
    reader.close_chunk();
  }
  return ids;
}

// The whole text of a file of the shared test material; empty when it is missing.
std::string read_testdata(const char* relative_path);
