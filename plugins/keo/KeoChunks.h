#pragma once
// The chunk loop every keo loader uses: open the chunks of the current level until the
// reader answers READ_NO_CHUNK, let `read` handle each one by id and version (it answers 0
// for ids and versions it does not know, which are then skipped), close it, and stop at
// the first read error.
#include "ChunkReaderC.h"

#include <cstdint>

template <class ReadChunk>
int load_chunks(ChunkReaderC* reader, ReadChunk&& read)
{
  int open;
  while ((open = reader->open_chunk()) == READ_OK) {
    const uint32_t id = reader->get_chunk_id();
    const uint32_t version = reader->get_chunk_version();
    const int result = read(id, version);
    reader->close_chunk();
    if (result != READ_OK && result != READ_NO_CHUNK)
      return result;
  }
  return open == READ_NO_CHUNK ? READ_OK : open;
}

// Reads `count` little-endian floats; answers the first read error.
inline int read_floats(ChunkReaderC* reader, float* values, int count)
{
  for (int i = 0; i < count; ++i) {
    if (const int result = reader->read_f32(values[i]))
      return result;
  }
  return READ_OK;
}
