#pragma once
// Stream forms of the value types, little-endian: ClassIdentC as two 32-bit words (a, b),
// SuperClassIdent as one, Vec2C as x, y, Vec3C as x, y, z, RgbaC as r, g, b, a (floats).
#include "math/RgbaC.h"
#include "math/Vec2C.h"
#include "math/Vec3C.h"
#include "registry/ClassIdentC.h"
#include "stream/ChunkReaderC.h"
#include "stream/ChunkWriterC.h"

int read_value(ChunkReaderC* reader, ClassIdentC& value);
int read_value(ChunkReaderC* reader, SuperClassIdent& value);
int read_value(ChunkReaderC* reader, Vec2C& value);
int read_value(ChunkReaderC* reader, Vec3C& value);
int read_value(ChunkReaderC* reader, RgbaC& value);

int write_value(ChunkWriterC* writer, const ClassIdentC& value);
int write_value(ChunkWriterC* writer, const SuperClassIdent& value);
int write_value(ChunkWriterC* writer, const Vec2C& value);
int write_value(ChunkWriterC* writer, const Vec3C& value);
int write_value(ChunkWriterC* writer, const RgbaC& value);
