#pragma once
// Reads a PNG file with libpng's simplified API into rows from the top down, in the pixel
// format asked for (PNG_FORMAT_RGBA, PNG_FORMAT_RGB, ...). Tests that use it link PNG::PNG.
#include <png.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

inline bool read_png_pixels(const std::string& path, int& width, int& height, std::vector<uint8_t>& pixels,
                            uint32_t format = PNG_FORMAT_RGBA)
{
  png_image image;
  std::memset(&image, 0, sizeof(image));
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str()))
    return false;
  image.format = format;
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  pixels.assign(PNG_IMAGE_SIZE(image), 0);
  bool ok = png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) != 0;
  png_image_free(&image);
  return ok;
}
