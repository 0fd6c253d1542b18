/*
 * Stores a camera node as its base item record followed by its camera index, each in its own
 * chunk, and reads them back in whatever order they come.
 */
#include "model/CameraNodeC.h"

#include "format/KeoChunks.h"
#include "stream/ChunkWriterC.h"

static const uint32_t CHUNK_ITEM = 0x1000;
static const uint32_t CHUNK_CAMERA = 0x1001;

CameraNodeC::CameraNodeC(const char* name, const char* parent_name, const Affine3C& matrix, int32_t camera_index)
    : m_camera_index(camera_index)
{
  set_name(name);
  set_parent_name(parent_name);
  set_matrix(matrix);
}

void CameraNodeC::evaluate(int, int) {}

int CameraNodeC::save(ChunkWriterC* writer)
{
  writer->begin_chunk(CHUNK_ITEM, 1);
  SceneItemC::save(writer);
  writer->end_chunk();
  writer->begin_chunk(CHUNK_CAMERA, 1);
  writer->write_i32(m_camera_index);
  writer->end_chunk();
  return writer->get_error();
}

int CameraNodeC::load(ChunkReaderC* reader)
{
  return for_each_chunk(reader, [&](uint32_t id, uint32_t version) -> int {
    // Chunks of another version and unknown ids are skipped, so the camera index stays 0 when its
    // chunk is missing.
    if (version != 1)
      return 0;
    if (id == CHUNK_ITEM)
      return SceneItemC::load(reader);
    if (id == CHUNK_CAMERA)
      return reader->read_i32(m_camera_index);
    return 0;
  });
}
