/*
 * Helpers for the image importer tests, sharing one byte-vector type: PNG and JPEG files are built
 * in memory with libpng and libjpeg from small specs, a PNG is decoded by libpng into plain 8-bit
 * RGBA as a reference, files are read and written whole, importer documents are assembled as
 * chunks of name, settings and file data and their child payloads pulled back out, and an
 * offscreen OpenGL device draws the currently bound texture across the viewport to read it back.
 * The PNG paths keep every libpng call behind a setjmp in a step function, so a libpng error
 * returns false or an empty result instead of ending the test.
 */
#include "ImageTestSupport.h"

#include "OpenGLDeviceC.h"
#include "persist/DataObjectC.h"
#include "stream/ChunkReaderC.h"
#include "stream/ChunkWriterC.h"

#include <GL/gl.h>
#include <SDL.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

#include <jpeglib.h>

// ---------------------------------------------------------------------------------------
// PNG writing and reference decoding

namespace {

void append_to_bytes(png_structp png, png_bytep data, size_t size)
{
  // The io pointer is the output vector given to png_set_write_fn, so encoded bytes collect
  // directly in memory.
  Bytes* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + size);
}

// Output goes to a vector, so there is nothing to flush.
void flush_nothing(png_structp) {}

struct ReadCursor {
  const Bytes* data;
  size_t position;
};

void read_from_cursor(png_structp png, png_bytep out, size_t size)
{
  ReadCursor* cursor = static_cast<ReadCursor*>(png_get_io_ptr(png));
  // The cursor's position never passes the data size, so the subtraction cannot wrap; a request
  // for more than remains raises png_error, which longjmps to reference_steps, so a cut file never
  // makes libpng read past the data.
  if (size > cursor->data->size() - cursor->position)
    png_error(png, "end of data");
  std::memcpy(out, cursor->data->data() + cursor->position, size);
  cursor->position += size;
}

void quiet_warning(png_structp, png_const_charp) {}

bool write_png_steps(png_structp png, png_infop info, const PngSpec* spec, png_bytep* rows)
{
  // Every libpng call below sits under this setjmp, so any libpng error comes back here and the
  // function answers false.
  if (setjmp(png_jmpbuf(png)))
    return false;
  png_set_IHDR(png, info, spec->width, spec->height, spec->bit_depth, spec->color_type,
               spec->interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (!spec->palette.empty()) {
    png_color colors[256];
    // The palette is packed RGB triples, three bytes per entry, so a 6-byte palette gives 2
    // colours.
    const int count = static_cast<int>(spec->palette.size() / 3);
    for (int i = 0; i < count && i < 256; ++i) {
      colors[i].red = spec->palette[3 * i];
      colors[i].green = spec->palette[3 * i + 1];
      colors[i].blue = spec->palette[3 * i + 2];
    }
    png_set_PLTE(png, info, colors, count);
  }
  if (!spec->trns.empty()) {
    if (spec->color_type == PNG_COLOR_TYPE_PALETTE) {
      png_set_tRNS(png, info, spec->trns.data(), static_cast<int>(spec->trns.size()), nullptr);
    } else {
      png_color_16 value;
      std::memset(&value, 0, sizeof(value));
      // For gray and RGB images the transparent colour is read as big-endian 16-bit values: gray
      // from bytes 0 and 1, e.g. {0x01, 0x02} gives 258, and RGB from bytes 0 to 5, so trns must
      // hold at least 2 or 6 bytes.
      const Bytes& t = spec->trns;
      if (spec->color_type == PNG_COLOR_TYPE_GRAY) {
        value.gray = static_cast<png_uint_16>((t[0] << 8) | t[1]);
      } else {
        value.red = static_cast<png_uint_16>((t[0] << 8) | t[1]);
        value.green = static_cast<png_uint_16>((t[2] << 8) | t[3]);
        value.blue = static_cast<png_uint_16>((t[4] << 8) | t[5]);
      }
      png_set_tRNS(png, info, nullptr, 0, &value);
    }
  }
  // A gAMA chunk is written only for a positive gamma; zero or less leaves the file without one.
  if (spec->gamma > 0)
    png_set_gAMA(png, info, spec->gamma);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, info);
  return true;
}

bool reference_steps(png_structp png, png_infop info, ReadCursor* cursor, int* width, int* height, Bytes* rgba)
{
  if (setjmp(png_jmpbuf(png)))
    return false;
  png_set_read_fn(png, cursor, read_from_cursor);
  png_read_info(png, info);
  const int color_type = png_get_color_type(png, info);
  // Palette, low-bit gray and tRNS are expanded, 16-bit samples scaled to 8 bits, gray turned into
  // RGB and an opaque 0xFF alpha added where the file has none, so every format ends as 8-bit
  // RGBA.
  png_set_expand(png);
  png_set_scale_16(png);
  if (color_type == PNG_COLOR_TYPE_GRAY || color_type == PNG_COLOR_TYPE_GRAY_ALPHA)
    png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  double file_gamma = 0;
  // A file without a usable gAMA is taken as 1/2.2, which against the 2.2 screen gamma leaves
  // samples uncorrected; only files declaring another gamma are corrected.
  if (!png_get_gAMA(png, info, &file_gamma) || file_gamma <= 0)
    file_gamma = 1.0 / 2.2;
  png_set_gamma(png, 2.2, file_gamma);
  // Interlace handling lets the single png_read_image call below assemble Adam7 images into whole
  // rows.
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  *width = static_cast<int>(png_get_image_width(png, info));
  *height = static_cast<int>(png_get_image_height(png, info));
  // Only a 4-bytes-per-pixel layout after the transforms is accepted; anything else answers false
  // before rows are read.
  if (png_get_rowbytes(png, info) != static_cast<size_t>(*width) * 4)
    return false;
  rgba->assign(static_cast<size_t>(*width) * *height * 4, 0);
  std::vector<png_bytep> rows(static_cast<size_t>(*height));
  for (int y = 0; y < *height; ++y)
    rows[static_cast<size_t>(y)] = rgba->data() + static_cast<size_t>(y) * *width * 4;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  return true;
}

} // namespace

Bytes encode_png(const PngSpec& spec)
{
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, quiet_warning);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, append_to_bytes, flush_nothing);
  // Channels per PNG colour type: 0 gray and 3 palette have one, 4 gray with alpha two, 2 RGB
  // three, and any other type is treated as four like 6 RGBA.
  const int channels = spec.color_type == 0 || spec.color_type == 3 ? 1
                       : spec.color_type == 4                       ? 2
                       : spec.color_type == 2                       ? 3
                                                                    : 4;
  // Row bytes round bits up to whole bytes: 16-bit gray 20 wide gives (20 * 1 * 16 + 7) / 8 = 40,
  // and a 1-bit palette row 5 wide gives 1.
  const size_t row_bytes = (static_cast<size_t>(spec.width) * channels * spec.bit_depth + 7) / 8;
  std::vector<png_bytep> rows(static_cast<size_t>(spec.height));
  Bytes copy = spec.rows;
  // The copy is cut or zero-padded to exactly height rows, so libpng never reads past the caller's
  // pixels when spec.rows is short.
  copy.resize(row_bytes * spec.height);
  for (int y = 0; y < spec.height; ++y)
    rows[static_cast<size_t>(y)] = copy.data() + static_cast<size_t>(y) * row_bytes;
  const bool ok = write_png_steps(png, info, &spec, rows.data());
  png_destroy_write_struct(&png, &info);
  // Any libpng error gives an empty vector rather than a partly written file.
  return ok ? out : Bytes();
}

Bytes encode_png_rgb(int width, int height, const Bytes& pixels, bool alpha)
{
  PngSpec spec;
  spec.width = width;
  spec.height = height;
  // Colour type 6 is RGBA and 2 is RGB, so pixels must hold 4 or 3 samples per pixel in packed
  // rows.
  spec.color_type = alpha ? 6 : 2;
  spec.rows = pixels;
  return encode_png(spec);
}

bool reference_png_rgba(const Bytes& file, int& width, int& height, Bytes& rgba)
{
  ReadCursor cursor{&file, 0};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, quiet_warning);
  png_infop info = png_create_info_struct(png);
  // The read structs are destroyed whether or not decoding succeeded.
  const bool ok = reference_steps(png, info, &cursor, &width, &height, &rgba);
  png_destroy_read_struct(&png, &info, nullptr);
  return ok;
}

// ---------------------------------------------------------------------------------------
// JPEG writing

Bytes encode_jpeg_rows(const JpegSpec& spec, const std::function<const uint8_t*(int)>& row_at)
{
  jpeg_compress_struct cinfo;
  jpeg_error_mgr errors;
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // libjpeg allocates and grows the output buffer itself; it is copied out after compression and
  // freed with free once the compressor is destroyed.
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = static_cast<JDIMENSION>(spec.width);
  cinfo.image_height = static_cast<JDIMENSION>(spec.height);
  cinfo.input_components = spec.gray ? 1 : 3;
  cinfo.in_color_space = spec.gray ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, spec.quality, TRUE);
  // Dense output turns on optimised Huffman tables and sets every component to 1x1 sampling, so
  // chroma is not subsampled.
  if (spec.dense) {
    cinfo.optimize_coding = TRUE;
    for (int i = 0; i < cinfo.num_components; ++i)
      cinfo.comp_info[i].h_samp_factor = cinfo.comp_info[i].v_samp_factor = 1;
  }
  if (spec.progressive)
    jpeg_simple_progression(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    // row_at is called once per scanline, top to bottom, and must return width * components bytes
    // for that row.
    JSAMPROW row = const_cast<JSAMPROW>(row_at(static_cast<int>(cinfo.next_scanline)));
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  Bytes out(buffer, buffer + size);
  jpeg_destroy_compress(&cinfo);
  std::free(buffer);
  return out;
}

Bytes encode_jpeg(int width, int height, const Bytes& rgb, int quality, bool progressive)
{
  JpegSpec spec;
  spec.width = width;
  spec.height = height;
  spec.quality = quality;
  spec.progressive = progressive;
  // RGB rows are packed, width * 3 bytes each, starting from the top row.
  return encode_jpeg_rows(spec, [&](int y) { return rgb.data() + static_cast<size_t>(y) * width * 3; });
}

Bytes jpeg_with_empty_scan(int width, int height)
{
  // A uniform gray 8 x 8 baseline JPEG is the base; only its frame size is changed and its scan
  // data is dropped.
  const Bytes file = encode_jpeg(8, 8, Bytes(8 * 8 * 3, 128), 50);
  Bytes out;
  // The scan starts after the SOI marker at bytes 0 and 1 and stops 4 bytes before the end, so
  // each segment length read below stays inside the file.
  for (size_t i = 2; i + 4 < file.size(); ++i) {
    if (file[i] != 0xFF)
      continue;
    // In the baseline frame header (0xFFC0) height sits at bytes i + 5 and i + 6 and width at i +
    // 7 and i + 8, both big-endian, after the marker, the segment length and the precision byte.
    if (file[i + 1] == 0xC0) {
      out.assign(file.begin(), file.end());
      out[i + 5] = static_cast<uint8_t>(height >> 8);
      out[i + 6] = static_cast<uint8_t>(height);
      out[i + 7] = static_cast<uint8_t>(width >> 8);
      out[i + 8] = static_cast<uint8_t>(width);
    } else if (file[i + 1] == 0xDA && !out.empty()) {
      // The start-of-scan segment length counts its own two length bytes, so a length of 12 at
      // marker position i ends the header at i + 14; everything after it is replaced by the
      // end-of-image marker 0xFFD9, leaving a scan header with no coded data.
      const size_t header_end = i + 2 + (static_cast<size_t>(file[i + 2]) << 8 | file[i + 3]);
      out.resize(header_end);
      out.insert(out.end(), {0xFF, 0xD9});
      return out;
    }
  }
  // An empty result means no frame header was followed by a scan header.
  return Bytes();
}

// ---------------------------------------------------------------------------------------
// Files and documents

Bytes read_file(const std::string& path)
{
  Bytes data;
  FILE* file = std::fopen(path.c_str(), "rb");
  // A missing or unreadable file gives an empty vector, the same as an empty file.
  if (!file)
    return data;
  uint8_t buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
    data.insert(data.end(), buffer, buffer + n);
  std::fclose(file);
  return data;
}

bool write_file(const std::string& path, const Bytes& data)
{
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file)
    return false;
  // Empty data skips fwrite and still creates an empty file; a failed close also counts as
  // failure.
  const bool ok = data.empty() || std::fwrite(data.data(), 1, data.size(), file) == data.size();
  return std::fclose(file) == 0 && ok;
}

int load_object(DataObjectC& object, const Bytes& document)
{
  const int result = load_one_chunk(object, document);
  // An importer answers 1 when its chunks ended normally; for these tests that is success.
  return result == 1 ? 0 : result;
}

Bytes png_settings(int mipmap, int transparency, double gamma, int orientation)
{
  // 31 zero bytes with mipmap at byte 0, transparency at byte 1, the gamma double's 8 bytes in
  // host order at bytes 2 to 9 and orientation at byte 10; the other bytes stay zero.
  Bytes b(31, 0);
  b[0] = static_cast<uint8_t>(mipmap);
  b[1] = static_cast<uint8_t>(transparency);
  std::memcpy(&b[2], &gamma, 8);
  b[10] = static_cast<uint8_t>(orientation);
  return b;
}

Bytes jpg_settings(int mipmap, int transparency)
{
  // 21 zero bytes with only mipmap at byte 0 and transparency at byte 1 set.
  Bytes b(21, 0);
  b[0] = static_cast<uint8_t>(mipmap);
  b[1] = static_cast<uint8_t>(transparency);
  return b;
}

Bytes importer_document(const std::string& name, const Bytes& settings, const Bytes& file_data)
{
  ChunkWriterC writer;
  writer.open_memory(DOCUMENT_SIGNATURE, DOCUMENT_SIGNATURE_LENGTH);
  // One outer chunk holds three children in order: the name string, the raw settings bytes, then
  // the file's byte count as a u32 followed by the file bytes; every chunk is written with version
  // 1.
  writer.begin_chunk(0x1000, 1);
  writer.begin_chunk(0x1000, 1);
  writer.write_string(name);
  writer.end_chunk();
  writer.begin_chunk(0x2000, 1);
  writer.write(settings.data(), static_cast<int>(settings.size()));
  writer.end_chunk();
  writer.begin_chunk(0x3000, 1);
  writer.write_u32(static_cast<uint32_t>(file_data.size()));
  writer.write(file_data.data(), static_cast<int>(file_data.size()));
  writer.end_chunk();
  writer.end_chunk();
  writer.close();
  return writer.get_data();
}

Bytes importer_chunk_payload(const Bytes& document, uint32_t id)
{
  auto u32 = [&](size_t at) {
    return static_cast<uint32_t>(document[at]) | (static_cast<uint32_t>(document[at + 1]) << 8) |
           (static_cast<uint32_t>(document[at + 2]) << 16) | (static_cast<uint32_t>(document[at + 3]) << 24);
  };
  // Each chunk is read as a 12-byte header with a little-endian id at offset 0 and a total size,
  // header included, at offset 8; the walk starts past the document signature and the outer
  // chunk's header, so only the outer chunk's direct children are searched.
  size_t position = DOCUMENT_SIGNATURE_LENGTH + 12;
  while (position + 12 <= document.size()) {
    const uint32_t size = u32(position + 8);
    // A size under 12 or one running past the data stops the walk, so a damaged document gives an
    // empty result instead of a read past the end.
    if (size < 12 || position + size > document.size())
      break;
    if (u32(position) == id)
      return Bytes(document.begin() + static_cast<long>(position + 12), document.begin() + static_cast<long>(position + size));
    position += size;
  }
  return Bytes();
}

Bytes pattern_rgb(int width, int height)
{
  Bytes rgb(static_cast<size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
      // Red ramps with x and green with y, each from 0 to just under 255 (width 4 gives red 0, 63,
      // 127, 191), and blue is the low byte of x ^ y.
      p[0] = static_cast<uint8_t>(x * 255 / width);
      p[1] = static_cast<uint8_t>(y * 255 / height);
      p[2] = static_cast<uint8_t>((x ^ y) & 0xFF);
    }
  }
  return rgb;
}

// ---------------------------------------------------------------------------------------
// OpenGL

OpenGLDeviceC* make_gl_device(int width, int height, std::string& error)
{
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  OpenGLDeviceC* device = new OpenGLDeviceC();
  if (!device->init(nullptr, nullptr, 123, GRAPHICS_INIT_WINDOWED, width, height, 0, nullptr)) {
    error = std::string("cannot create an OpenGL window and context: ") + SDL_GetError();
    device->release();
    return nullptr;
  }
  // The new context is made current before returning, so the caller's GL calls go straight to it.
  device->activate();
  return device;
}

Bytes draw_texture_and_read(int width, int height)
{
  // Identity matrices make the -1 to 1 quad cover the whole viewport, and the disabled tests and
  // blending let each texel reach the framebuffer unchanged.
  glViewport(0, 0, width, height);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_STENCIL_TEST);
  glDisable(GL_ALPHA_TEST);
  glDisable(GL_LIGHTING);
  glDisable(GL_CULL_FACE);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  glEnable(GL_TEXTURE_2D);
  // Replace mode shows the currently bound texture's colours without modulation, so the caller
  // must bind the texture before this call.
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  glColor4f(1, 1, 1, 1);
  glBegin(GL_QUADS);
  // Texture coordinate (0, 0) sits at the bottom-left, and glReadPixels starts at the bottom row,
  // so row 0 of the result comes from the texture's first row.
  glTexCoord2f(0, 0);
  glVertex2f(-1, -1);
  glTexCoord2f(1, 0);
  glVertex2f(1, -1);
  glTexCoord2f(1, 1);
  glVertex2f(1, 1);
  glTexCoord2f(0, 1);
  glVertex2f(-1, 1);
  glEnd();
  glDisable(GL_TEXTURE_2D);
  glFinish();
  Bytes pixels(static_cast<size_t>(width) * height * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}
