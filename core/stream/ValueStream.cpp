/*
 * Reads and writes each value type field by field, through the little-endian helpers of the chunk
 * reader and writer. Each read_value keeps the same field order as its write_value.
 */
#include "stream/ValueStream.h"

// Each reads or writes its fields in order and stops at the first error.
#define KV_STEP(expr)          \
  do {                         \
    int step_result = (expr);  \
    if (step_result != 0)      \
      return step_result;      \
  } while (0)

// If reading a fails, the function returns before reading b, leaving b as it was.
int read_value(ChunkReaderC* reader, ClassIdentC& value)
{
  KV_STEP(reader->read_u32(value.a));
  return reader->read_u32(value.b);
}

int read_value(ChunkReaderC* reader, SuperClassIdent& value)
{
  return reader->read_u32(value.code);
}

int read_value(ChunkReaderC* reader, Vec2C& value)
{
  KV_STEP(reader->read_f32(value.x));
  return reader->read_f32(value.y);
}

int read_value(ChunkReaderC* reader, Vec3C& value)
{
  KV_STEP(reader->read_f32(value.x));
  KV_STEP(reader->read_f32(value.y));
  return reader->read_f32(value.z);
}

int read_value(ChunkReaderC* reader, RgbaC& value)
{
  KV_STEP(reader->read_f32(value.r));
  KV_STEP(reader->read_f32(value.g));
  KV_STEP(reader->read_f32(value.b));
  return reader->read_f32(value.a);
}

// Writes a, then b, the order read_value expects. Changing either side alone makes stored
// identifiers read back swapped.
int write_value(ChunkWriterC* writer, const ClassIdentC& value)
{
  KV_STEP(writer->write_u32(value.a));
  return writer->write_u32(value.b);
}

int write_value(ChunkWriterC* writer, const SuperClassIdent& value)
{
  return writer->write_u32(value.code);
}

int write_value(ChunkWriterC* writer, const Vec2C& value)
{
  KV_STEP(writer->write_f32(value.x));
  return writer->write_f32(value.y);
}

int write_value(ChunkWriterC* writer, const Vec3C& value)
{
  KV_STEP(writer->write_f32(value.x));
  KV_STEP(writer->write_f32(value.y));
  return writer->write_f32(value.z);
}

int write_value(ChunkWriterC* writer, const RgbaC& value)
{
  KV_STEP(writer->write_f32(value.r));
  KV_STEP(writer->write_f32(value.g));
  KV_STEP(writer->write_f32(value.b));
  return writer->write_f32(value.a);
}
