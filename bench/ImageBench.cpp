// Loading images through the PNG and JPG importers against decoding the same bytes with
// bare libpng/libjpeg calls, side by side. One iteration loads the whole image set; the
// importer path includes what a document load does: copying the stored bytes out of the
// chunk stream, decoding, and fitting the image to its power-of-two texture size. The goal
// is an importer cost of at most 1.15 times the bare decode; the ratio is printed at the end.
#include "ChunkReaderC.h"
#include "ChunkWriterC.h"
#include "JpgImportC.h"
#include "PngImportC.h"

#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

typedef std::vector<uint8_t> Bytes;

struct ImageFile {
  bool png;
  Bytes file;     // the file as on disk
  Bytes document; // an importer chunk holding it
};

// A picture with smooth areas, edges and some noise, like a photo or a painted texture.
Bytes make_picture(int width, int height, int channels, unsigned seed)
{
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> noise(-6, 6);
  Bytes pixels(static_cast<size_t>(width) * height * channels);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < channels; ++c) {
        int v = (x * (c + 1) * 255 / width + y * 255 / height) / 2;
        if (((x / 37) + (y / 23)) % 5 == 0)
          v = 255 - v;
        v += noise(random);
        pixels[(static_cast<size_t>(y) * width + x) * channels + c] = static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
      }
  return pixels;
}

void append_bytes(png_structp png, png_bytep data, size_t size)
{
  Bytes* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + size);
}

void no_flush(png_structp) {}

Bytes encode_png(int width, int height, int color_type, const Bytes& pixels, const Bytes& palette)
{
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return Bytes();
  }
  png_set_write_fn(png, &out, append_bytes, no_flush);
  png_set_IHDR(png, info, width, height, 8, color_type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> colors;
  for (size_t i = 0; i + 2 < palette.size(); i += 3)
    colors.push_back(png_color{palette[i], palette[i + 1], palette[i + 2]});
  if (!colors.empty())
    png_set_PLTE(png, info, colors.data(), static_cast<int>(colors.size()));
  png_write_info(png, info);
  const size_t row = pixels.size() / height;
  for (int y = 0; y < height; ++y)
    png_write_row(png, pixels.data() + row * y);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

Bytes encode_jpeg(int width, int height, int components, const Bytes& pixels)
{
  jpeg_compress_struct cinfo;
  jpeg_error_mgr errors;
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = width;
  cinfo.image_height = height;
  cinfo.input_components = components;
  cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 85, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(pixels.data() + static_cast<size_t>(cinfo.next_scanline) * width * components);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  Bytes out(buffer, buffer + size);
  jpeg_destroy_compress(&cinfo);
  std::free(buffer);
  return out;
}

Bytes importer_document(bool png, const Bytes& file)
{
  ChunkWriterC writer;
  writer.open_memory(DOCUMENT_SIGNATURE, DOCUMENT_SIGNATURE_LENGTH);
  writer.begin_chunk(0x1000, 1);
  writer.begin_chunk(0x1000, 1);
  writer.write_string(png ? "image.png" : "image.jpg");
  writer.end_chunk();
  writer.begin_chunk(0x2000, 1);
  if (png) {
    Bytes settings(31, 0);
    const double gamma = 1.0;
    settings[1] = static_cast<uint8_t>(-2);
    std::memcpy(&settings[2], &gamma, 8);
    settings[10] = 1;
    writer.write(settings.data(), 31);
  } else {
    Bytes settings(21, 0);
    settings[1] = static_cast<uint8_t>(-1);
    writer.write(settings.data(), 21);
  }
  writer.end_chunk();
  const size_t skip = png ? 8 : 0;
  writer.begin_chunk(0x3000, 1);
  writer.write_u32(static_cast<uint32_t>(file.size() - skip));
  writer.write(file.data() + skip, static_cast<int>(file.size() - skip));
  writer.end_chunk();
  writer.end_chunk();
  writer.close();
  return writer.get_data();
}

// The set: textures as a show would carry them, power-of-two and not.
const std::vector<ImageFile>& image_set()
{
  static std::vector<ImageFile> set;
  if (!set.empty())
    return set;
  auto add = [](bool png, Bytes file) { set.push_back(ImageFile{png, file, importer_document(png, file)}); };
  add(true, encode_png(512, 512, PNG_COLOR_TYPE_RGB, make_picture(512, 512, 3, 1), Bytes()));
  add(true, encode_png(256, 256, PNG_COLOR_TYPE_RGB_ALPHA, make_picture(256, 256, 4, 2), Bytes()));
  Bytes palette(256 * 3);
  for (size_t i = 0; i < palette.size(); ++i)
    palette[i] = static_cast<uint8_t>(i * 7);
  add(true, encode_png(300, 200, PNG_COLOR_TYPE_PALETTE, make_picture(300, 200, 1, 3), palette));
  add(false, encode_jpeg(1024, 1024, 3, make_picture(1024, 1024, 3, 4)));
  add(false, encode_jpeg(640, 480, 3, make_picture(640, 480, 3, 5)));
  add(false, encode_jpeg(512, 512, 1, make_picture(512, 512, 1, 6)));
  return set;
}

// --- bare decodes: what an application writes to get 8-bit RGB(A) rows -----------------

struct PngCursor {
  const Bytes* data;
  size_t position;
};

void read_cursor(png_structp png, png_bytep out, size_t size)
{
  PngCursor* cursor = static_cast<PngCursor*>(png_get_io_ptr(png));
  if (size > cursor->data->size() - cursor->position)
    png_error(png, "end of data");
  std::memcpy(out, cursor->data->data() + cursor->position, size);
  cursor->position += size;
}

bool bare_png(const Bytes& file, Bytes& pixels, std::vector<png_bytep>& rows)
{
  PngCursor cursor{&file, 0};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, &cursor, read_cursor);
  png_read_info(png, info);
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_read_update_info(png, info);
  const size_t row_bytes = png_get_rowbytes(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  pixels.resize(row_bytes * height);
  rows.resize(height);
  for (png_uint_32 y = 0; y < height; ++y)
    rows[y] = pixels.data() + row_bytes * y;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

bool bare_jpeg(const Bytes& file, Bytes& pixels)
{
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr errors;
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, file.data(), static_cast<unsigned long>(file.size()));
  jpeg_read_header(&cinfo, TRUE);
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  const size_t row_bytes = static_cast<size_t>(cinfo.output_width) * 3;
  pixels.resize(row_bytes * cinfo.output_height);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = pixels.data() + row_bytes * cinfo.output_scanline;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

// --- the two sides ------------------------------------------------------------------------

void BM_BareDecode(benchmark::State& state)
{
  const std::vector<ImageFile>& set = image_set();
  Bytes pixels;
  std::vector<png_bytep> rows;
  for (auto _ : state) {
    for (const ImageFile& image : set) {
      pixels = Bytes(); // a fresh buffer per image, as an importer allocates one
      const bool ok = image.png ? bare_png(image.file, pixels, rows) : bare_jpeg(image.file, pixels);
      if (!ok)
        state.SkipWithError("bare decode failed");
      benchmark::DoNotOptimize(pixels.data());
    }
  }
}

void BM_ImporterLoad(benchmark::State& state)
{
  const std::vector<ImageFile>& set = image_set();
  set_max_texture_size(4096); // no GL context here; a real device reports at least this
  for (auto _ : state) {
    for (const ImageFile& image : set) {
      TextureImportC* importer = image.png ? static_cast<TextureImportC*>(new PngImportC())
                                           : static_cast<TextureImportC*>(new JpgImportC());
      ChunkReaderC reader(nullptr);
      reader.open_memory(image.document.data(), static_cast<int>(image.document.size()), DOCUMENT_SIGNATURE,
                         DOCUMENT_SIGNATURE_LENGTH);
      reader.open_chunk();
      if (importer->load(&reader) != 0)
        state.SkipWithError("importer load failed");
      benchmark::DoNotOptimize(importer->get_pixels());
      importer->release();
    }
  }
}

BENCHMARK(BM_BareDecode)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ImporterLoad)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Keeps the processor time per iteration of every run (the machine may be shared, so wall
// time is noisier) to print the ratio after the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& runs) override
  {
    for (const Run& run : runs) {
      if (run.iterations > 0 && run.run_type == Run::RT_Iteration)
        times[run.run_name.function_name] = run.cpu_accumulated_time / static_cast<double>(run.iterations);
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
};

} // namespace

int main(int argc, char** argv)
{
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto bare = reporter.times.find("BM_BareDecode");
  const auto importer = reporter.times.find("BM_ImporterLoad");
  if (bare != reporter.times.end() && importer != reporter.times.end() && bare->second > 0) {
    const double ratio = importer->second / bare->second;
    std::printf("importers / bare decode = %.3f (goal: at most 1.15) %s\n", ratio, ratio <= 1.15 ? "met" : "NOT MET");
  }
  benchmark::Shutdown();
  return 0;
}
