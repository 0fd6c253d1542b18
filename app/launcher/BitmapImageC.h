#pragma once
// BitmapImageC: decodes an uncompressed 24- or 32-bit BMP file held in memory (the
// launcher's pictures) into top-down RGBA pixels that it owns.
//
// Failure: decode() answers false for anything else or for a damaged file, and never
// reads outside the given block; the image is then empty.
#include <cstdint>
#include <vector>

class BitmapImageC {
public:
  BitmapImageC();

  bool decode(const void* data, int size);
  int get_width() const { return m_width; }
  int get_height() const { return m_height; }
  // Rows from the top, 4 bytes per pixel (alpha is 255).
  const std::vector<uint8_t>& get_pixels() const { return m_pixels; }

private:
  int m_width;
  int m_height;
  std::vector<uint8_t> m_pixels;
};
