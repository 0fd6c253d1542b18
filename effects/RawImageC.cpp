/*
 * Frees a decoded image's malloc'd pixel and palette buffers, clearing both pointers.
 */
#include "RawImageC.h"

#include <cstdlib>

void RawImageC::free_pixels()
{
  std::free(data);
  std::free(palette);
  data = nullptr;
  palette = nullptr;
}
