#pragma once
// Shared pieces of the fuzz targets: a quiet environment without a display or sound card,
// and image-importer documents built around the bytes under test.
#include "persist/DataObjectC.h"
#include "stream/ChunkReaderC.h"
#include "stream/ChunkWriterC.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

// Message boxes print to standard error and return; audio goes to SDL's dummy driver.
inline void fuzz_quiet_environment()
{
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
}

// A document holding one importer: file name, settings payload and stored file data,
// as the importers save themselves.
inline std::vector<uint8_t> fuzz_importer_document(const std::vector<uint8_t>& settings, const uint8_t* file,
                                                   size_t size)
{
  ChunkWriterC writer;
  writer.open_memory(DOCUMENT_SIGNATURE, DOCUMENT_SIGNATURE_LENGTH);
  writer.begin_chunk(0x1000, 1);
  writer.begin_chunk(0x1000, 1);
  writer.write_string("fuzz");
  writer.end_chunk();
  writer.begin_chunk(0x2000, 1);
  writer.write(settings.data(), static_cast<int>(settings.size()));
  writer.end_chunk();
  writer.begin_chunk(0x3000, 1);
  writer.write_u32(static_cast<uint32_t>(size));
  writer.write(file, static_cast<int>(size));
  writer.end_chunk();
  writer.end_chunk();
  writer.close();
  return writer.get_data();
}

// Reads the document's first chunk into the object; answers the object's load result.
inline int fuzz_load_object(DataObjectC& object, const std::vector<uint8_t>& document)
{
  ChunkReaderC reader(nullptr);
  int result = reader.open_memory(document.data(), static_cast<int>(document.size()), DOCUMENT_SIGNATURE,
                                  DOCUMENT_SIGNATURE_LENGTH);
  if (result == READ_OK)
    result = reader.open_chunk();
  if (result == READ_OK)
    result = object.load(&reader);
  return result;
}
