#pragma once
// Field reads the keo loaders share; their chunk loops are the core's for_each_chunk.
#include "stream/ChunkLoop.h"
#include "stream/ChunkReaderC.h"

// Reads `count` little-endian floats; answers the first read error.
inline int read_floats(ChunkReaderC* reader, float* values, int count)
{
  for (int i = 0; i < count; ++i) {
    if (const int result = reader->read_f32(values[i]))
      return result;
  }
  return READ_OK;
}
