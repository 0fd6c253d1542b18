/*
 * Runs the shared loop over child chunks. Each chunk is opened, its id and version go to read, and
 * it is closed and followed by after_each. The loop stops at the first failing answer.
 */
#include "stream/ChunkLoop.h"

// Example: read answers READ_SHORT for the second of three chunks. That chunk is still closed and
// after_each still runs, then READ_SHORT is returned and the third chunk is never opened.
int for_each_chunk(ChunkReaderC* reader, const std::function<int(uint32_t id, uint32_t version)>& read,
                   const std::function<void()>& after_each)
{
  int opened;
  while ((opened = reader->open_chunk()) == READ_OK) {
    const int result = read(reader->get_chunk_id(), reader->get_chunk_version());
    reader->close_chunk();
    if (after_each)
      after_each();
    if (result != READ_OK && result != READ_NO_CHUNK)
      return result;
  }
  // The loop ends only when open_chunk answers something other than READ_OK. The end of the
  // children, READ_NO_CHUNK, becomes success; any other answer, such as READ_END_OF_DATA at the
  // top level or a stored error, is passed on unchanged.
  return opened == READ_NO_CHUNK ? READ_OK : opened;
}
