/*
 * Reads a BMP header from a memory block, accepts only uncompressed 24- or 32-bit pictures whose
 * pixel rows lie inside the block, and converts the rows to top-down RGBA with alpha forced to
 * 255. decode() clears the previous image first, so a failed call leaves it empty.
 */
#include "launcher/BitmapImageC.h"

#include <cstddef>

namespace {

uint32_t get_u32(const uint8_t* p)
{
  // Little-endian; the top byte is widened before its 24-bit shift so that the shift cannot
  // overflow a signed int.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

uint16_t get_u16(const uint8_t* p)
{
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// Larger pictures than this are refused rather than allocated.
const int MAX_SIDE = 8192;

} // namespace

BitmapImageC::BitmapImageC() : m_width(0), m_height(0) {}

bool BitmapImageC::decode(const void* data, int size)
{
  m_width = 0;
  m_height = 0;
  m_pixels.clear();
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  if (!bytes || size < 54 || bytes[0] != 'B' || bytes[1] != 'M')
    return false;
  uint32_t pixel_offset = get_u32(bytes + 10);
  uint32_t header_size = get_u32(bytes + 14);
  int32_t width = static_cast<int32_t>(get_u32(bytes + 18));
  int32_t height = static_cast<int32_t>(get_u32(bytes + 22));
  uint16_t planes = get_u16(bytes + 26);
  uint16_t bits = get_u16(bytes + 28);
  uint32_t compression = get_u32(bytes + 30);
  if (header_size < 40 || planes != 1 || (bits != 24 && bits != 32) || compression != 0)
    return false;
  bool top_down = height < 0;
  // A negative height marks top-down rows; it is negated in long long so that the lowest int32
  // value cannot overflow.
  long long rows = top_down ? -static_cast<long long>(height) : height;
  if (width <= 0 || rows <= 0 || width > MAX_SIDE || rows > MAX_SIDE)
    return false;
  long long bytes_per_pixel = bits / 8;
  // Rows are padded to 4 bytes; a 310-pixel, 24-bit row is 930 bytes, stored as 932.
  long long stride = (width * bytes_per_pixel + 3) & ~3LL;
  // With both sides capped at 8192, stride * rows fits in long long, and comparing it with the
  // bytes after pixel_offset keeps every row read inside the block.
  if (pixel_offset > static_cast<uint32_t>(size) || stride * rows > size - static_cast<long long>(pixel_offset))
    return false;
  m_width = width;
  m_height = static_cast<int>(rows);
  m_pixels.resize(static_cast<size_t>(m_width) * m_height * 4);
  for (int y = 0; y < m_height; ++y) {
    long long source_row = top_down ? y : rows - 1 - y;
    const uint8_t* in = bytes + pixel_offset + source_row * stride;
    uint8_t* out = &m_pixels[static_cast<size_t>(y) * m_width * 4];
    for (int x = 0; x < m_width; ++x) {
      // Source pixels are blue, green, red; the fourth byte of a 32-bit pixel is ignored.
      out[0] = in[2];
      out[1] = in[1];
      out[2] = in[0];
      out[3] = 255;
      in += bytes_per_pixel;
      out += 4;
    }
  }
  return true;
}
