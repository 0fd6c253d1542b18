// The keo module's scene text reader: the input is a scene file, handed to the reader as a
// memory-backed file (a memfd opened by its /proc path), read without an import context,
// and the scene read is moved into a scene model and released.
#include "FuzzSupport.h"
#include "model/SceneDataC.h"
#include "reader/SceneTextReaderC.h"

#include <sys/mman.h>
#include <unistd.h>

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size > (1u << 22))
    return 0;
  static const int memory_file = memfd_create("scene", 0);
  static const std::string path = "/proc/self/fd/" + std::to_string(memory_file);
  if (memory_file < 0 || ftruncate(memory_file, 0) != 0)
    return 0;
  if (size > 0 && pwrite(memory_file, data, size, 0) != static_cast<ssize_t>(size))
    return 0;
  SceneTextReaderC reader;
  if (reader.read(path.c_str(), nullptr)) {
    SceneDataC scene;
    reader.take_scene(scene);
  }
  return 0;
}
