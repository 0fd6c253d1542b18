/*
 * Imports PNG files for the texture importer. load_file gives the file and its signature to the
 * shared import_file. decode_file builds libpng settings from the importer's transparency mode,
 * gamma and orientation, records the header facts from decode_png_memory, and passes the pixels to
 * fit_image. save_settings and load_settings must keep one fixed field order. restore copies these
 * fields from a snapshot after the shared ones.
 */
#include "PngImportC.h"

#include "BuiltinClassIds.h"
#include "registry/TableClassDescC.h"
#include "registry/WellKnownIds.h"
#include "stream/ChunkReaderC.h"
#include "stream/ChunkWriterC.h"

#include <cstdio>
#include <cstring>

namespace {

// import_file compares the file with these bytes and stores what follows them, so the decode tells
// libpng that eight signature bytes are already consumed.
const uint8_t PNG_SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// The colour type of paletted files.
const int COLOR_TYPE_PALETTE = 3;

// m_color_type is taken after alpha stripping, so an RGBA file decoded in any mode but ALPHA is
// named "RGB" here; any number not listed gives "?".
const char* color_type_name(int color_type)
{
  switch (color_type) {
  case 0: return "GRAY";
  case 2: return "RGB";
  case 3: return "PAL";
  case 4: return "GRAYA";
  case 6: return "RGBA";
  default: return "?";
  }
}

// A file importer for the one extension "png" that needs the OpenGL device; each count gives the
// number of entries in the list after it.
TableClassDescC<PngImportC> g_png_import_desc({
    CLASS_TYPE_FILE_IMPORTER, CID_PNG_IMPORT, SC_IMAGE,
    "PNG Image ", "Importer for PNG images based on glPNG",
    "The Kolvane developers", "Copyright (c) The Kolvane developers", "https://kolvane.example.org",
    "res://pnghelp.html",
    1, {"png"},
    1, {CID_OPENGL_DEVICE}});

} // namespace

PluginClass::ClassDescC* get_png_import_desc()
{
  return &g_png_import_desc;
}

// ALPHA is the default mode here, so a new importer keeps the file's own alpha channel.
PngImportC::PngImportC() : TextureImportC(TRANSPARENCY_ALPHA) {}

PngImportC::PngImportC(DataObjectC* source) : TextureImportC(source, TRANSPARENCY_ALPHA) {}

PngImportC* PngImportC::create()
{
  return new PngImportC();
}

DataObjectC* PngImportC::create(DataObjectC* source)
{
  return new PngImportC(source);
}

// The static_cast assumes that other is a PngImportC; a null source or the object itself leaves
// the PNG fields as they are.
int PngImportC::restore(DataObjectC* other)
{
  TextureImportC::restore(other);
  PngImportC* from = static_cast<PngImportC*>(other);
  if (from && from != this) {
    m_gamma = from->m_gamma;
    m_orientation = from->m_orientation;
    m_palette_entries = from->m_palette_entries;
    m_color_type = from->m_color_type;
    m_source_bytes_per_pixel = from->m_source_bytes_per_pixel;
  }
  return 0;
}

bool PngImportC::load_file(const char* file_name, ImportContextC*)
{
  return import_file(file_name, PNG_SIGNATURE, sizeof(PNG_SIGNATURE));
}

ClassIdentC PngImportC::get_class_id()
{
  return CID_PNG_IMPORT;
}

const char* PngImportC::get_class_name()
{
  return "PNG Image";
}

// snprintf truncates at 63 characters. An RGB file of 640x480 with 3 header bytes per pixel gives
// "RGB 640x480x24", and a paletted file gives "PAL 640x480".
std::string PngImportC::describe_source()
{
  char text[64];
  if (m_color_type == COLOR_TYPE_PALETTE)
    std::snprintf(text, sizeof(text), "%s %dx%d", color_type_name(m_color_type), m_source_width, m_source_height);
  else
    std::snprintf(text, sizeof(text), "%s %dx%dx%d", color_type_name(m_color_type), m_source_width, m_source_height,
                  get_bits_per_pixel());
  return text;
}

// Integer division in the decode makes sub-byte depths small or zero: a 1-bit gray file 100 wide
// has 13 row bytes, 13 / 100 = 0, so 0 bits.
int PngImportC::get_bits_per_pixel()
{
  return 8 * m_source_bytes_per_pixel;
}

// The settings are rebuilt from the members on each decode, so a new gamma or orientation only
// shows after decoding again. The header fields change only when the decode succeeds.
bool PngImportC::decode_file(const uint8_t* data, uint32_t size)
{
  PngDecodeSettings settings;
  settings.transparency_mode = m_transparency_mode;
  settings.gamma = m_gamma;
  settings.orientation = m_orientation;
  PngDecodeResult result;
  if (!decode_png_memory(data, size, settings, result))
    return false;
  m_palette_entries = result.palette_entries;
  m_color_type = result.color_type;
  m_source_bytes_per_pixel = result.source_bytes_per_pixel;
  return fit_image(result.image, result.decoded_bytes_per_pixel);
}

// The order must match load_settings field for field. The result is the status of the final write.
int PngImportC::save_settings(ChunkWriterC* writer)
{
  uint64_t gamma_bits = 0;
  // Copying the bit pattern lets the gamma round-trip exactly through two 32-bit words, low word
  // first.
  std::memcpy(&gamma_bits, &m_gamma, sizeof(gamma_bits));
  // Negative modes survive the byte: ALPHA's -2 is written as 0xFE.
  writer->write_u8(static_cast<uint8_t>(static_cast<int8_t>(m_mipmap_mode)));
  writer->write_u8(static_cast<uint8_t>(static_cast<int8_t>(m_transparency_mode)));
  writer->write_u32(static_cast<uint32_t>(gamma_bits));
  writer->write_u32(static_cast<uint32_t>(gamma_bits >> 32));
  writer->write_u8(static_cast<uint8_t>(m_orientation));
  writer->write_u8(static_cast<uint8_t>(m_stencil[0]));
  writer->write_u8(static_cast<uint8_t>(m_stencil[1]));
  writer->write_u8(static_cast<uint8_t>(m_stencil[2]));
  writer->write_u32(static_cast<uint32_t>(m_palette_entries));
  writer->write_u32(static_cast<uint32_t>(m_color_type));
  writer->write_u8(static_cast<uint8_t>(m_source_bytes_per_pixel));
  writer->write_i32(m_source_width);
  return writer->write_i32(m_source_height);
}

// Only the status of the final read is checked. A non-zero status returns before any member
// changes, so a short chunk leaves every setting as it was.
int PngImportC::load_settings(ChunkReaderC* reader)
{
  uint8_t mipmap = 0, transparency = 0, orientation = 0, red = 0, green = 0, blue = 0, bytes = 0;
  uint32_t gamma_low = 0, gamma_high = 0, entries = 0, color_type = 0;
  int32_t width = 0, height = 0;
  reader->read_u8(mipmap);
  reader->read_u8(transparency);
  reader->read_u32(gamma_low);
  reader->read_u32(gamma_high);
  reader->read_u8(orientation);
  reader->read_u8(red);
  reader->read_u8(green);
  reader->read_u8(blue);
  // Written for information; decoding computes them again.
  reader->read_u32(entries);
  reader->read_u32(color_type);
  reader->read_u8(bytes);
  reader->read_i32(width);
  if (int result = reader->read_i32(height))
    return result;
  m_mipmap_mode = static_cast<int8_t>(mipmap);
  // The signed cast restores negative modes, so 0xFE becomes -2 again.
  m_transparency_mode = static_cast<int8_t>(transparency);
  const uint64_t gamma_bits = (static_cast<uint64_t>(gamma_high) << 32) | gamma_low;
  std::memcpy(&m_gamma, &gamma_bits, sizeof(m_gamma));
  m_orientation = orientation;
  m_stencil[0] = red;
  m_stencil[1] = green;
  m_stencil[2] = blue;
  return READ_OK;
}

// Bytes per pixel from the file header, not the 3 or 4 of the decoded pixels.
int PngImportC::get_info_bytes_per_pixel()
{
  return m_source_bytes_per_pixel;
}
