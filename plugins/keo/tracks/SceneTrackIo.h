#pragma once
// Saving and loading the tracks an item owns, each in a chunk of its own.
#include "stream/ChunkReaderC.h"
#include "stream/ChunkWriterC.h"

#include <cstdint>

// Puts a track into an owning slot, deleting the one it replaces.
template <class T>
void replace_track(T*& slot, T* track)
{
  if (slot != track)
    delete slot;
  slot = track;
}

// Writes the track into chunk `id` of the version; nothing without a track.
template <class T>
void save_track_chunk(ChunkWriterC* writer, uint32_t id, uint32_t version, T* track)
{
  if (!track)
    return;
  writer->begin_chunk(id, version);
  track->save(writer);
  writer->end_chunk();
}

// Loads a new track that replaces (and deletes) the slot's; keys read before an error stay.
template <class T>
int load_track_chunk(ChunkReaderC* reader, T*& slot)
{
  T* track = new T();
  const int result = track->load(reader);
  replace_track(slot, track);
  return result;
}
