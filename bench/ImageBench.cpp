// Loading images through the PNG and JPG importers against decoding the same bytes with
// bare libpng/libjpeg calls. The importer path includes what a document load does: copying
// the stored bytes out of the chunk stream, decoding, and fitting the image to its
// power-of-two texture size. Both sides allocate their pixel rows alike (malloc, no fill)
// and run in turns inside one benchmark, swapping which goes first every iteration, so that
// a shared machine's changing load falls on both; each side's processor time is kept
// apart (bare_ms, importer_ms per set, and their ratio).
//
// Two image sets: a synthetic one (photos and painted textures, power-of-two and not) and
// the shipped show's own pictures. A third benchmark times a whole load_from_memory of the
// shipped show's document (every import, the 3D scene, the device's textures), in turns
// with the bare decode of the show's pictures.
//
// Goal: importers at most 1.15 times the bare decode; the ratios are printed at the end.
#include "JpgImportC.h"
#include "player/BuiltinClasses.h"
#include "player/DemoPlayerC.h"
#include "PngImportC.h"
#include "stream/ChunkReaderC.h"
#include "stream/ChunkWriterC.h"

#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <unistd.h>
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

Bytes read_file(const std::string& path)
{
  std::ifstream file(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// The shipped show's pictures as the build draws them (empty when one is missing).
const std::vector<ImageFile>& show_set()
{
  static std::vector<ImageFile> set;
  if (!set.empty())
    return set;
  for (const char* name : {"title.png", "presents.png", "credits.png", "thanks.png", "stars.png", "glow.png",
                           "rings.png", "planet.png", "panel.png", "sky.jpg"}) {
    const Bytes file = read_file(std::string(KV_SHOW_DIR) + "/" + name);
    if (file.empty()) {
      set.clear();
      break;
    }
    const bool png = strstr(name, ".png") != nullptr;
    set.push_back(ImageFile{png, file, importer_document(png, file)});
  }
  return set;
}

// The synthetic set: textures as a show would carry them, power-of-two and not.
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

// The pixel rows of one decode, allocated as the importers allocate theirs.
struct Pixels {
  uint8_t* data = nullptr;
  png_bytep* rows = nullptr;
  ~Pixels()
  {
    std::free(data);
    std::free(rows);
  }
};

bool bare_png(const Bytes& file, Pixels& pixels)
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
  pixels.data = static_cast<uint8_t*>(std::malloc(row_bytes * height));
  pixels.rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * height));
  if (!pixels.data || !pixels.rows)
    png_error(png, "out of memory");
  for (png_uint_32 y = 0; y < height; ++y)
    pixels.rows[y] = pixels.data + row_bytes * y;
  png_read_image(png, pixels.rows);
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

bool bare_jpeg(const Bytes& file, Pixels& pixels)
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
  pixels.data = static_cast<uint8_t*>(std::malloc(row_bytes * cinfo.output_height));
  if (!pixels.data) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = pixels.data + row_bytes * cinfo.output_scanline;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

// --- the two sides ------------------------------------------------------------------------

// Processor time of this thread in seconds.
double cpu_seconds()
{
  timespec now;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

bool bare_decode_all(const std::vector<ImageFile>& set)
{
  for (const ImageFile& image : set) {
    Pixels pixels; // a fresh buffer per image, as an importer allocates one
    if (!(image.png ? bare_png(image.file, pixels) : bare_jpeg(image.file, pixels)))
      return false;
    benchmark::DoNotOptimize(pixels.data);
  }
  return true;
}

bool importer_load_all(const std::vector<ImageFile>& set)
{
  bool ok = true;
  for (const ImageFile& image : set) {
    TextureImportC* importer = image.png ? static_cast<TextureImportC*>(new PngImportC())
                                         : static_cast<TextureImportC*>(new JpgImportC());
    ChunkReaderC reader(nullptr);
    reader.open_memory(image.document.data(), static_cast<int>(image.document.size()), DOCUMENT_SIGNATURE,
                       DOCUMENT_SIGNATURE_LENGTH);
    reader.open_chunk();
    // A load answers the end of the importer's chunks (READ_NO_CHUNK) on success.
    const int result = importer->load(&reader);
    ok = (result == READ_OK || result == READ_NO_CHUNK) && importer->get_pixels() && ok;
    benchmark::DoNotOptimize(importer->get_pixels());
    importer->release();
  }
  return ok;
}

// Both sides in turns; the iteration time is the two together, the counters each side's
// processor time per iteration and the ratio importer / bare.
void images_in_turns(benchmark::State& state, const std::vector<ImageFile>& (*images)())
{
  const std::vector<ImageFile>& set = images();
  if (set.empty()) {
    state.SkipWithError("the image set is missing (build the show's pictures first)");
    return;
  }
  set_max_texture_size(4096); // no GL context here; a real device reports at least this
  double bare = 0.0, importer = 0.0;
  bool bare_first = true;
  for (auto _ : state) {
    for (int turn = 0; turn < 2; ++turn) {
      const bool bare_turn = (turn == 0) == bare_first;
      const double start = cpu_seconds();
      const bool ok = bare_turn ? bare_decode_all(set) : importer_load_all(set);
      (bare_turn ? bare : importer) += cpu_seconds() - start;
      if (!ok) {
        state.SkipWithError(bare_turn ? "bare decode failed" : "importer load failed");
        return;
      }
    }
    bare_first = !bare_first;
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["bare_ms"] = bare * 1e3 / iterations;
  state.counters["importer_ms"] = importer * 1e3 / iterations;
  state.counters["ratio"] = bare > 0.0 ? importer / bare : 0.0;
}

// Standard error sent to /dev/null while it lives: the player reports every module and
// device it starts, every iteration.
class QuietStderr {
public:
  QuietStderr() : m_saved(dup(2))
  {
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
      dup2(null, 2);
      close(null);
    }
  }
  ~QuietStderr()
  {
    if (m_saved >= 0) {
      dup2(m_saved, 2);
      close(m_saved);
    }
  }

private:
  int m_saved;
};

// A whole load_from_memory of the shipped show's document (player set up and released
// outside the timing), in turns with the bare decode of the show's pictures.
void show_document_load(benchmark::State& state)
{
  static const Bytes document = read_file(std::string(KV_SHOW_DIR) + "/show.dmo");
  const std::vector<ImageFile>& pictures = show_set();
  if (document.empty() || pictures.empty()) {
    state.SkipWithError("the show's document is missing (build kv_show_document first)");
    return;
  }
  double load = 0.0, bare = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    {
      QuietStderr quiet;
      DemoPlayerC player;
      register_builtin_classes(player.get_registry());
      player.get_registry().load_plugins(KV_DATA_DIR);
      if (!player.init(nullptr, false)) {
        state.SkipWithError("no graphics device (SDL_VIDEODRIVER=offscreen needs Mesa)");
        return;
      }
      state.ResumeTiming();
      double start = cpu_seconds();
      const int result = player.load_from_memory(document.data(), static_cast<int>(document.size()));
      load += cpu_seconds() - start;
      start = cpu_seconds();
      const bool ok = bare_decode_all(pictures);
      bare += cpu_seconds() - start;
      state.PauseTiming();
      if (result != 0 || !ok) {
        state.SkipWithError(result != 0 ? "load_from_memory failed" : "bare decode failed");
        return;
      }
    }
    state.ResumeTiming();
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["load_ms"] = load * 1e3 / iterations;
  state.counters["bare_pictures_ms"] = bare * 1e3 / iterations;
}

BENCHMARK_CAPTURE(images_in_turns, synthetic, image_set)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(images_in_turns, show, show_set)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(show_document_load)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Keeps the ratio counters of every run to print them after the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
  RatioReporter() : ConsoleReporter(isatty(1) ? OO_Defaults : OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override
  {
    for (const Run& run : runs) {
      const auto ratio = run.counters.find("ratio");
      if (run.run_type == Run::RT_Iteration && !run.error_occurred && ratio != run.counters.end())
        ratios[run.benchmark_name()] = ratio->second;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> ratios;
};

} // namespace

int main(int argc, char** argv)
{
  // The document load needs a graphics device; without a display Mesa draws offscreen.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const auto& ratio : reporter.ratios)
    std::printf("%s: importers / bare decode = %.3f (goal: at most 1.15) %s\n", ratio.first.c_str(), ratio.second,
                ratio.second <= 1.15 ? "met" : "NOT MET");
  benchmark::Shutdown();
  return 0;
}
