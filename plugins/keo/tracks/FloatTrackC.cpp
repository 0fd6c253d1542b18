/*
 * Writes and reads a float key record: version byte 1, the value, then the shared time and TCB
 * fields.
 */
#include "tracks/FloatTrackC.h"

void FloatTrackC::write_key(ChunkWriterC* writer, const FloatKeyC& key)
{
  writer->write_u8(1);
  writer->write_f32(key.value);
  write_tcb(writer, key);
}

int FloatTrackC::read_key(ChunkReaderC* reader, FloatKeyC& key)
{
  uint8_t version = 0;
  int result = read_key_version(reader, 1, version);
  if (result)
    return result;
  // A read error or unknown version from read_key_version returns before the value is read.
  result = reader->read_f32(key.value);
  return result ? result : read_tcb(reader, key);
}
