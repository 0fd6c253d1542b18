#include "PngDecode.h"

#include <png.h>

#include <cstdlib>
#include <cstring>

namespace {

// A decoded image may hold at most this many pixels (16384 x 16384).
const size_t MAX_PIXELS = size_t(1) << 28;
// Deflate cannot expand data by more than about 1032:1; a header that promises more
// image bytes than the stream could ever inflate to is refused before anything is allocated.
const size_t MAX_INFLATE_RATIO = 1100;

struct PngSource {
  const uint8_t* data;
  size_t size;
  size_t position;
};

// Everything the decode allocates, as plain pointers, so that a longjmp out of libpng
// skips no destructor; the caller frees what is left.
struct PngJob {
  PngSource source;
  png_structp png;
  png_infop info;
  png_infop end_info;
  png_bytep* rows;
  uint8_t* pixels;
  uint8_t* palette;
};

void read_from_block(png_structp png, png_bytep out, size_t count)
{
  PngSource* source = static_cast<PngSource*>(png_get_io_ptr(png));
  if (count > source->size - source->position)
    png_error(png, "read past the end of the stored data");
  std::memcpy(out, source->data + source->position, count);
  source->position += count;
}

void fail_decode(png_structp png, png_const_charp)
{
  png_longjmp(png, 1);
}

void ignore_warning(png_structp, png_const_charp) {}

// The libpng steps. Returns false when libpng reports an error or a check fails.
bool run_png_steps(PngJob* job, const PngDecodeSettings* settings, PngDecodeResult* result)
{
  png_structp png = job->png;
  png_infop info = job->info;
  if (setjmp(png_jmpbuf(png)))
    return false;

  png_set_read_fn(png, &job->source, read_from_block);
  png_set_sig_bytes(png, 8);
  // The decode uses only the header, the palette, gAMA and tRNS. libpng would otherwise
  // allocate (and zero) a buffer of the size a text, profile or table chunk declares
  // before reading it, which a damaged file of a few bytes can put at a gigabyte.
  static const png_byte unused_chunks[] = {
      't', 'E', 'X', 't', '\0', 'z', 'T', 'X', 't', '\0', 'i', 'T', 'X', 't', '\0',
      'p', 'C', 'A', 'L', '\0', 's', 'C', 'A', 'L', '\0', 's', 'P', 'L', 'T', '\0',
      'e', 'X', 'I', 'f', '\0', 'i', 'C', 'C', 'P', '\0', 'h', 'I', 'S', 'T', '\0'};
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, unused_chunks, sizeof(unused_chunks) / 5);

  const double screen_gamma = png_screen_gamma(settings->gamma);

  png_read_info(png, info);
  png_uint_32 width = 0, height = 0;
  int bit_depth = 0, color_type = 0;
  png_get_IHDR(png, info, &width, &height, &bit_depth, &color_type, nullptr, nullptr, nullptr);
  if (width == 0 || height == 0)
    return false;
  if (static_cast<size_t>(width) * height > MAX_PIXELS)
    return false;
  const size_t source_row_bytes = png_get_rowbytes(png, info);
  // Multiplied before dividing: rows shorter than the ratio must still count.
  if (source_row_bytes * height / MAX_INFLATE_RATIO > job->source.size + 4096)
    return false;
  result->source_bytes_per_pixel = static_cast<int>(source_row_bytes / width);

  const bool keep_alpha = settings->transparency_mode == -2;
  if (color_type == PNG_COLOR_TYPE_GRAY || color_type == PNG_COLOR_TYPE_GRAY_ALPHA) {
    if (bit_depth < 8)
      png_set_expand_gray_1_2_4_to_8(png);
    png_set_gray_to_rgb(png);
  }
  if ((color_type & PNG_COLOR_MASK_ALPHA) && !keep_alpha) {
    png_set_strip_alpha(png);
    color_type &= ~PNG_COLOR_MASK_ALPHA;
  }
  if (color_type == PNG_COLOR_TYPE_PALETTE)
    png_set_palette_to_rgb(png);
  // A transparency chunk of a gray or RGB file is not expanded: ALPHA uses the alpha
  // channel the file decodes with, and these have none. A paletted file's chunk becomes
  // its alpha in ALPHA mode; other modes compute their own, so palette expansion (which
  // would turn the chunk into alpha) has it stripped.
  if (color_type == PNG_COLOR_TYPE_PALETTE && png_get_valid(png, info, PNG_INFO_tRNS)) {
    if (keep_alpha)
      png_set_tRNS_to_alpha(png);
    else
      png_set_strip_alpha(png);
  }
  if (bit_depth == 16)
    png_set_scale_16(png);
  double file_gamma = 1.0 / 2.2;
  if (!png_get_gAMA(png, info, &file_gamma) || file_gamma <= 0.0)
    file_gamma = 1.0 / 2.2;
  png_set_gamma(png, screen_gamma, file_gamma);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);

  const size_t row_bytes = png_get_rowbytes(png, info);
  const int decoded_bpp = static_cast<int>(row_bytes / width);
  if ((decoded_bpp != 3 && decoded_bpp != 4) || row_bytes != static_cast<size_t>(decoded_bpp) * width)
    return false;

  job->pixels = static_cast<uint8_t*>(std::malloc(row_bytes * height));
  job->rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * height));
  if (!job->pixels || !job->rows)
    return false;
  const bool bottom_up = settings->orientation != 0;
  for (png_uint_32 i = 0; i < height; ++i) {
    const png_uint_32 row = bottom_up ? height - 1 - i : i;
    job->rows[i] = job->pixels + static_cast<size_t>(row) * row_bytes;
  }
  png_read_image(png, job->rows);
  std::free(job->rows);
  job->rows = nullptr;

  png_colorp palette = nullptr;
  int palette_entries = 0;
  if (color_type == PNG_COLOR_TYPE_PALETTE && png_get_PLTE(png, info, &palette, &palette_entries) &&
      palette_entries > 0) {
    job->palette = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(palette_entries) * 3));
    if (!job->palette)
      return false;
    for (int i = 0; i < palette_entries; ++i) {
      job->palette[3 * i] = palette[i].red;
      job->palette[3 * i + 1] = palette[i].green;
      job->palette[3 * i + 2] = palette[i].blue;
    }
    result->palette_entries = palette_entries;
  }

  png_read_end(png, job->end_info);

  RawImageC& image = result->image;
  image.width = static_cast<int>(width);
  image.height = static_cast<int>(height);
  image.depth = bit_depth;
  image.alpha_bits = decoded_bpp == 4 ? 8 : 0;
  switch (color_type) {
  case PNG_COLOR_TYPE_GRAY_ALPHA: image.components = 2; break;
  case PNG_COLOR_TYPE_RGB: image.components = 3; break;
  case PNG_COLOR_TYPE_RGB_ALPHA: image.components = 4; break;
  default: image.components = 1; break;
  }
  result->color_type = color_type;
  result->decoded_bytes_per_pixel = decoded_bpp;
  return true;
}

} // namespace

double png_screen_gamma(double gamma)
{
  if (gamma > 0.0)
    return 2.2 / gamma;
  const char* text = std::getenv("VIEWING_GAMMA");
  if (text) {
    const double viewing = std::strtod(text, nullptr);
    // An unreadable or non-positive value would make the correction meaningless.
    if (viewing > 0.0)
      return 2.2 / viewing;
  }
  return 2.2;
}

bool decode_png_memory(const uint8_t* data, size_t size, const PngDecodeSettings& settings,
                       PngDecodeResult& result)
{
  result = PngDecodeResult();
  if (!data || size == 0)
    return false;

  PngJob job;
  std::memset(&job, 0, sizeof(job));
  job.source.data = data;
  job.source.size = size;
  job.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, fail_decode, ignore_warning);
  if (!job.png)
    return false;
  job.info = png_create_info_struct(job.png);
  job.end_info = png_create_info_struct(job.png);
  bool ok = job.info && job.end_info && run_png_steps(&job, &settings, &result);
  png_destroy_read_struct(&job.png, job.info ? &job.info : nullptr, job.end_info ? &job.end_info : nullptr);
  std::free(job.rows);
  if (!ok) {
    std::free(job.pixels);
    std::free(job.palette);
    result = PngDecodeResult();
    return false;
  }
  result.image.data = job.pixels;
  result.image.palette = job.palette;
  return true;
}
