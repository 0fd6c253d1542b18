#pragma once
// Saving and loading the tracks an item owns, each in a chunk of its own.
#include "stream/ChunkReaderC.h"
#include "stream/ChunkWriterC.h"

#include <cstdint>
#include <memory>

// Writes the track into chunk `id` of the version; nothing without a track.
template <class T>
void save_track_chunk(ChunkWriterC* writer, uint32_t id, uint32_t version, const std::unique_ptr<T>& track)
{
  if (!track)
    return;
  writer->begin_chunk(id, version);
  track->save(writer);
  writer->end_chunk();
}

// Loads a new track that replaces (and deletes) the slot's; keys read before an error stay.
template <class T>
int load_track_chunk(ChunkReaderC* reader, std::unique_ptr<T>& slot)
{
  std::unique_ptr<T> track = std::make_unique<T>();
  const int result = track->load(reader);
  slot = std::move(track);
  return result;
}
