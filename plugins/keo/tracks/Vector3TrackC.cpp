/*
 * Writes and reads one 3-component key: a version byte, the three values, then the shared TCB
 * fields.
 */
#include "tracks/Vector3TrackC.h"

void Vector3TrackC::write_key(ChunkWriterC* writer, const Vector3KeyC& key)
{
  writer->write_u8(1);
  writer->write_f32(key.value.x);
  writer->write_f32(key.value.y);
  writer->write_f32(key.value.z);
  write_tcb(writer, key);
}

int Vector3TrackC::read_key(ChunkReaderC* reader, Vector3KeyC& key)
{
  uint8_t version = 0;
  // Any nonzero result stops reading and is returned unchanged.
  int result = read_key_version(reader, 1, version);
  if (result)
    return result;
  float v[3];
  result = read_floats(reader, v, 3);
  if (result)
    return result;
  key.value = Vec3C(v);
  return read_tcb(reader, key);
}
