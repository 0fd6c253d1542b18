// bare_decode FILE...: decodes PNG and JPEG files to RGBA in memory with libpng and libjpeg
// and nothing else: the floor for `kvtool info` on a show holding the same pictures
// (bench/kvtool_startup.sh runs both as whole processes).
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <png.h>

#include <string>
#include <vector>

namespace {

// A size of 0, or a failed ftell (-1), resizes data to nothing and returns false, as a short read
// also does.
bool read_file(const char* path, std::vector<unsigned char>& data)
{
  FILE* file = std::fopen(path, "rb");
  if (!file)
    return false;
  std::fseek(file, 0, SEEK_END);
  const long size = std::ftell(file);
  std::fseek(file, 0, SEEK_SET);
  data.resize(size > 0 ? static_cast<size_t>(size) : 0);
  const bool ok = size > 0 && std::fread(data.data(), 1, data.size(), file) == data.size();
  std::fclose(file);
  return ok;
}

bool decode_png(const std::vector<unsigned char>& data, std::vector<unsigned char>& rgba)
{
  png_image image;
  std::memset(&image, 0, sizeof(image));
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data.data(), data.size()))
    return false;
  image.format = PNG_FORMAT_RGBA;
  // PNG_IMAGE_SIZE with the RGBA format gives width × height × 4 bytes (300 × 200 gives 240,000).
  // A row stride of 0 means tightly packed rows.
  rgba.resize(PNG_IMAGE_SIZE(image));
  const bool ok = png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr) != 0;
  png_image_free(&image);
  return ok;
}

bool decode_jpeg(const std::vector<unsigned char>& data, std::vector<unsigned char>& rgba)
{
  jpeg_decompress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, data.data(), static_cast<unsigned long>(data.size()));
  jpeg_read_header(&info, TRUE);
  info.out_color_space = JCS_EXT_RGBA;
  jpeg_start_decompress(&info);
  // JCS_EXT_RGBA gives 4 bytes per pixel, so a 640-wide image has a 2,560-byte stride. Each
  // scanline is decoded straight into its row of rgba.
  const size_t stride = static_cast<size_t>(info.output_width) * 4;
  rgba.resize(stride * info.output_height);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = rgba.data() + stride * info.output_scanline;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

} // namespace

int main(int argc, char** argv)
{
  size_t pixels = 0;
  for (int i = 1; i < argc; ++i) {
    std::vector<unsigned char> data;
    std::vector<unsigned char> rgba;
    const std::string name = argv[i];
    // The extension runs from the last dot, dot included. A name with no dot gives an empty
    // extension. The match is case-sensitive, so ".JPG" and every other name go to the PNG
    // decoder.
    const std::string extension = name.substr(name.find_last_of('.') == std::string::npos ? name.size() : name.find_last_of('.'));
    const bool jpeg = extension == ".jpg" || extension == ".jpeg";
    // The first file that cannot be read or decoded ends the run with status 1, and nothing is
    // printed on standard output.
    if (!read_file(argv[i], data) || !(jpeg ? decode_jpeg(data, rgba) : decode_png(data, rgba))) {
      std::fprintf(stderr, "bare_decode: %s: cannot decode\n", argv[i]);
      return 1;
    }
    // Every decode yields 4 bytes per pixel, so this sums the pixel counts of all files.
    pixels += rgba.size() / 4;
  }
  std::printf("%zu pixels\n", pixels);
  return 0;
}
