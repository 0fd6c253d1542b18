#pragma once
// An object written into a memory document whose one chunk holds what the object saves,
// read back from such a document, and the chunks the object wrote directly inside it.
#include "stream/ChunkReaderC.h"
#include "stream/ChunkWriterC.h"

#include <cstdint>
#include <utility>
#include <vector>

template <class T>
std::vector<uint8_t> save_one_chunk(T& object)
{
  ChunkWriterC writer;
  writer.open_memory(DOCUMENT_SIGNATURE, DOCUMENT_SIGNATURE_LENGTH);
  writer.begin_chunk(0x1000, 1);
  object.save(&writer);
  writer.end_chunk();
  writer.close();
  return writer.get_data();
}

// Answers the object's own load result, or the reader's when the document does not open
// (from its first `size` bytes when that is shorter).
template <class T>
int load_one_chunk(T& object, const std::vector<uint8_t>& document, size_t size = static_cast<size_t>(-1))
{
  ChunkReaderC reader(nullptr);
  const int n = static_cast<int>(size < document.size() ? size : document.size());
  int result = reader.open_memory(document.data(), n, DOCUMENT_SIGNATURE, DOCUMENT_SIGNATURE_LENGTH);
  if (result == 0)
    result = reader.open_chunk();
  if (result == 0)
    result = object.load(&reader);
  return result;
}

// (id, version) of the chunks directly inside the document's one chunk.
inline std::vector<std::pair<uint32_t, uint32_t>> one_chunk_children(const std::vector<uint8_t>& document)
{
  std::vector<std::pair<uint32_t, uint32_t>> chunks;
  ChunkReaderC reader(nullptr);
  if (reader.open_memory(document.data(), static_cast<int>(document.size()), DOCUMENT_SIGNATURE,
                         DOCUMENT_SIGNATURE_LENGTH) != 0 ||
      reader.open_chunk() != 0)
    return chunks;
  while (reader.open_chunk() == 0) {
    chunks.emplace_back(reader.get_chunk_id(), reader.get_chunk_version());
    reader.close_chunk();
  }
  return chunks;
}
