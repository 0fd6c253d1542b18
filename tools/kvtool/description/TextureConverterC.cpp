/*
 * Converts a picture file into PNG bytes in memory and derives the name the result is stored
 * under. convert decodes the file with stb_image at its own channel count and widens the pixels
 * into packed RGB or RGBA rows. It then writes them with libpng's simplified API in two passes:
 * one to learn the encoded size, one into a buffer of that size.
 */
#include "description/TextureConverterC.h"

#include "imports/ImportListC.h"
#include "session/ToolSessionC.h"

#include <png.h>
#include <stb_image.h>

#include <climits>
#include <cstring>

bool TextureConverterC::convert(const std::string& file, std::vector<uint8_t>& png, std::string& error)
{
  std::vector<uint8_t> bytes;
  if (!read_whole_file(file, bytes)) {
    error = "cannot read the file";
    return false;
  }
  // stb_image takes the length as an int, so files over INT_MAX bytes are refused before the cast.
  if (bytes.empty() || bytes.size() > static_cast<size_t>(INT_MAX)) {
    error = bytes.empty() ? "the file is empty" : "the file is too large";
    return false;
  }
  int width = 0, height = 0, components = 0;
  // Asking for 0 components keeps the file's own count, 1 to 4, which the loop below maps out.
  stbi_uc* pixels =
      stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &components, 0);
  if (!pixels) {
    const char* reason = stbi_failure_reason();
    error = std::string("stb_image cannot read it (") + (reason ? reason : "unknown reason") + ")";
    return false;
  }
  // Grey pictures are widened: the texture rules treat every PNG colour type alike.
  const bool alpha = components == 2 || components == 4;
  const int channels = alpha ? 4 : 3;
  std::vector<uint8_t> rows(static_cast<size_t>(width) * static_cast<size_t>(height) * channels);
  for (size_t i = 0, n = static_cast<size_t>(width) * static_cast<size_t>(height); i < n; ++i) {
    const stbi_uc* in = pixels + i * static_cast<size_t>(components);
    uint8_t* out = rows.data() + i * static_cast<size_t>(channels);
    const bool grey = components <= 2;
    out[0] = in[0];
    out[1] = grey ? in[0] : in[1];
    out[2] = grey ? in[0] : in[2];
    // Alpha is the last component: the second for grey with alpha, the fourth for RGBA.
    if (alpha)
      out[3] = in[components - 1];
  }
  stbi_image_free(pixels);

  png_image image;
  std::memset(&image, 0, sizeof(image));
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  // A row stride of 0 means packed rows, matching `rows`; this first call only sets `size`.
  if (!png_image_write_get_memory_size(image, size, 0, rows.data(), 0, nullptr)) {
    error = std::string("libpng cannot write it (") + image.message + ")";
    png_image_free(&image);
    return false;
  }
  png.assign(size, 0);
  if (!png_image_write_to_memory(&image, png.data(), &size, 0, rows.data(), 0, nullptr)) {
    error = std::string("libpng cannot write it (") + image.message + ")";
    png_image_free(&image);
    return false;
  }
  // The second write stores the bytes it actually used in `size`, so the vector is trimmed to
  // that.
  png.resize(size);
  png_image_free(&image);
  return true;
}

std::string TextureConverterC::png_name(const std::string& file)
{
  std::string name = ImportListC::file_part(file.c_str());
  const size_t dot = name.rfind('.');
  // A dot at position 0 is kept, so ".hidden" becomes ".hidden.png".
  if (dot != std::string::npos && dot > 0)
    name.erase(dot);
  return name + ".png";
}
