#include "JpegDecode.h"

#include <climits>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jerror.h>
#include <jpeglib.h>

namespace {

const size_t MAX_PIXELS = size_t(1) << 28;
// Huffman-coded data spends at least one bit on every 8x8 block of the full-resolution
// component, so no file carries more than 512 pixels per byte of its size. A header that
// declares more than twice that is refused: otherwise a few hundred bytes could make the
// decoder fill a picture of hundreds of millions of pixels from nothing. A file cut short
// after real scan data stays well inside the bound and still shows what it holds.
const size_t MAX_PIXELS_PER_BYTE = 1024;
// libjpeg's own working memory beyond the coefficient buffers (sample rows, tables).
const size_t DECODER_MEMORY_MARGIN = size_t(64) * 1024 * 1024;
// A progressive file needs a few dozen scans; thousands of tiny scans over a large image
// would keep the decoder busy for minutes.
const int MAX_SCANS = 500;

struct ErrorManager {
  jpeg_error_mgr pub;
  jmp_buf jump;
};

// Hands libjpeg the whole block at once. When libjpeg asks for more, an end-of-image
// marker is supplied, so a file cut short decodes as far as its data goes (the rest of
// the picture stays as libjpeg fills it).
struct MemorySource {
  jpeg_source_mgr pub;
  const uint8_t* data;
  size_t size;
};

const JOCTET END_OF_IMAGE[2] = {0xFF, JPEG_EOI};

void fail_decode(j_common_ptr cinfo)
{
  ErrorManager* errors = reinterpret_cast<ErrorManager*>(cinfo->err);
  longjmp(errors->jump, 1);
}

// Warnings are counted, not printed.
void on_message(j_common_ptr cinfo, int level)
{
  if (level < 0)
    cinfo->err->num_warnings++;
}

// Called by libjpeg between steps of reading the scans.
void check_scan_count(j_common_ptr cinfo)
{
  if (cinfo->is_decompressor && reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > MAX_SCANS)
    fail_decode(cinfo);
}

void init_source(j_decompress_ptr) {}

boolean fill_input_buffer(j_decompress_ptr cinfo)
{
  MemorySource* source = reinterpret_cast<MemorySource*>(cinfo->src);
  source->pub.next_input_byte = END_OF_IMAGE;
  source->pub.bytes_in_buffer = sizeof(END_OF_IMAGE);
  return TRUE;
}

void skip_input_data(j_decompress_ptr cinfo, long count)
{
  if (count <= 0)
    return;
  MemorySource* source = reinterpret_cast<MemorySource*>(cinfo->src);
  if (static_cast<size_t>(count) > source->pub.bytes_in_buffer) {
    // Skipping past the end of the block: what follows is the supplied end marker.
    fill_input_buffer(cinfo);
    return;
  }
  source->pub.next_input_byte += count;
  source->pub.bytes_in_buffer -= static_cast<size_t>(count);
}

void term_source(j_decompress_ptr) {}

// Everything the decode allocates, as plain data, so that a longjmp skips no destructor.
struct JpegJob {
  jpeg_decompress_struct cinfo;
  ErrorManager errors;
  MemorySource source;
  jpeg_progress_mgr progress;
  uint8_t* pixels;
  uint8_t* cmyk_row;
  bool created;
};

// CMYK (or YCCK, converted to CMYK by libjpeg) to RGB. Files with an Adobe marker store
// the inks inverted, as Adobe applications write them.
void cmyk_to_rgb(const uint8_t* cmyk, uint8_t* rgb, size_t width, bool inverted)
{
  for (size_t x = 0; x < width; ++x, cmyk += 4, rgb += 3) {
    const int c = inverted ? cmyk[0] : 255 - cmyk[0];
    const int m = inverted ? cmyk[1] : 255 - cmyk[1];
    const int y = inverted ? cmyk[2] : 255 - cmyk[2];
    const int k = inverted ? cmyk[3] : 255 - cmyk[3];
    rgb[0] = static_cast<uint8_t>(c * k / 255);
    rgb[1] = static_cast<uint8_t>(m * k / 255);
    rgb[2] = static_cast<uint8_t>(y * k / 255);
  }
}

bool run_jpeg_steps(JpegJob* job, RawImageC* image)
{
  j_decompress_ptr cinfo = &job->cinfo;
  cinfo->err = jpeg_std_error(&job->errors.pub);
  job->errors.pub.error_exit = fail_decode;
  job->errors.pub.emit_message = on_message;
  if (setjmp(job->errors.jump))
    return false;

  jpeg_create_decompress(cinfo);
  job->created = true;

  MemorySource* source = &job->source;
  source->pub.init_source = init_source;
  source->pub.fill_input_buffer = fill_input_buffer;
  source->pub.skip_input_data = skip_input_data;
  source->pub.resync_to_restart = jpeg_resync_to_restart;
  source->pub.term_source = term_source;
  source->pub.next_input_byte = source->data;
  source->pub.bytes_in_buffer = source->size;
  cinfo->src = &source->pub;
  job->progress.progress_monitor = check_scan_count;
  cinfo->progress = &job->progress;

  jpeg_read_header(cinfo, TRUE);
  const size_t declared_pixels = static_cast<size_t>(cinfo->image_width) * cinfo->image_height;
  if (declared_pixels > MAX_PIXELS || declared_pixels / MAX_PIXELS_PER_BYTE > job->source.size)
    return false;
  // libjpeg's working memory is bounded by what this image needs: a progressive file keeps
  // every coefficient of every component (64 two-byte values per 8x8 block), plus a margin.
  // A damaged header cannot make it ask for more than its own stated size allows.
  size_t coefficient_bytes = 0;
  for (int i = 0; i < cinfo->num_components; ++i) {
    const jpeg_component_info& component = cinfo->comp_info[i];
    const size_t h = component.h_samp_factor > 0 ? static_cast<size_t>(component.h_samp_factor) : 1;
    const size_t v = component.v_samp_factor > 0 ? static_cast<size_t>(component.v_samp_factor) : 1;
    const size_t columns = (component.width_in_blocks + h - 1) / h * h;
    const size_t rows = (component.height_in_blocks + v - 1) / v * v;
    coefficient_bytes += columns * rows * DCTSIZE2 * sizeof(JCOEF);
  }
  const size_t memory = coefficient_bytes + DECODER_MEMORY_MARGIN;
  cinfo->mem->max_memory_to_use = memory > static_cast<size_t>(LONG_MAX) ? LONG_MAX : static_cast<long>(memory);
  // libjpeg does not turn four-channel files into RGB; those are converted here.
  const bool cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
  cinfo->out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
  cinfo->out_color_components = cmyk ? 4 : 3;
  cinfo->quantize_colors = FALSE;
  jpeg_calc_output_dimensions(cinfo);

  const size_t width = cinfo->output_width;
  const size_t height = cinfo->output_height;
  if (width == 0 || height == 0 || cinfo->output_components != (cmyk ? 4 : 3))
    return false;
  const size_t row_bytes = width * 3;
  job->pixels = static_cast<uint8_t*>(std::malloc(row_bytes * height));
  if (!job->pixels)
    return false;
  if (cmyk) {
    job->cmyk_row = static_cast<uint8_t*>(std::malloc(width * 4));
    if (!job->cmyk_row)
      return false;
  }

  jpeg_start_decompress(cinfo);
  while (cinfo->output_scanline < cinfo->output_height) {
    uint8_t* target = job->pixels + (height - 1 - cinfo->output_scanline) * row_bytes;
    JSAMPROW row = cmyk ? job->cmyk_row : target;
    if (jpeg_read_scanlines(cinfo, &row, 1) != 1)
      return false;
    if (cmyk)
      cmyk_to_rgb(job->cmyk_row, target, width, cinfo->saw_Adobe_marker);
  }
  jpeg_finish_decompress(cinfo);

  image->width = static_cast<int>(width);
  image->height = static_cast<int>(height);
  image->depth = 24;
  image->alpha_bits = 0;
  image->components = 3;
  image->palette = nullptr;
  return true;
}

} // namespace

bool decode_jpeg_memory(const uint8_t* data, size_t size, RawImageC& image)
{
  image = RawImageC();
  if (!data || size == 0)
    return false;
  JpegJob* job = static_cast<JpegJob*>(std::calloc(1, sizeof(JpegJob)));
  if (!job)
    return false;
  job->source.data = data;
  job->source.size = size;
  const bool ok = run_jpeg_steps(job, &image);
  if (job->created)
    jpeg_destroy_decompress(&job->cinfo);
  std::free(job->cmyk_row);
  if (ok) {
    image.data = job->pixels;
  } else {
    std::free(job->pixels);
    image = RawImageC();
  }
  std::free(job);
  return ok;
}
