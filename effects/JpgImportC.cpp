/*
 * Imports JPEG files (jpg, jif, jpeg) as solid 24-bit RGB textures. The class description
 * registers the importer, and decode_file decodes the bytes with decode_jpeg_memory and passes the
 * picture to fit_image. The settings chunk stores the mipmap and transparency modes, a stencil
 * colour, two zero words and the source size.
 */
#include "JpgImportC.h"

#include "BuiltinClassIds.h"
#include "JpegDecode.h"
#include "registry/TableClassDescC.h"
#include "registry/WellKnownIds.h"
#include "stream/ChunkReaderC.h"
#include "stream/ChunkWriterC.h"

#include <cstdio>

namespace {

// Decoded JPEG pixels are 24-bit RGB.
const int JPEG_BITS_PER_PIXEL = 24;

TableClassDescC<JpgImportC> g_jpg_import_desc({
    CLASS_TYPE_FILE_IMPORTER, CID_JPG_IMPORT, SC_IMAGE,
    "JPG Image ", "Importer for JPEG images based on libjpeg",
    "The Kolvane developers", "Copyright (c) The Kolvane developers", "https://kolvane.example.org",
    "res://jpghelp.html",
    3, {"jpg", "jif", "jpeg"},
    1, {CID_OPENGL_DEVICE}});

} // namespace

PluginClass::ClassDescC* get_jpg_import_desc()
{
  return &g_jpg_import_desc;
}

// Both constructors fix the transparency to solid, since decoded JPEG pixels carry no alpha.
JpgImportC::JpgImportC() : TextureImportC(TRANSPARENCY_SOLID) {}

JpgImportC::JpgImportC(DataObjectC* source) : TextureImportC(source, TRANSPARENCY_SOLID) {}

JpgImportC* JpgImportC::create()
{
  return new JpgImportC();
}

DataObjectC* JpgImportC::create(DataObjectC* source)
{
  return new JpgImportC(source);
}

bool JpgImportC::load_file(const char* file_name, ImportContextC*)
{
  return import_file(file_name, nullptr, 0);
}

ClassIdentC JpgImportC::get_class_id()
{
  return CID_JPG_IMPORT;
}

const char* JpgImportC::get_class_name()
{
  return "JPG Image";
}

std::string JpgImportC::describe_source()
{
  char text[64];
  // Example: a 640 by 480 source reads "RGB 640x480x24"; longer text would be cut to 63
  // characters.
  std::snprintf(text, sizeof(text), "RGB %dx%dx%d", m_source_width, m_source_height, JPEG_BITS_PER_PIXEL);
  return text;
}

int JpgImportC::get_bits_per_pixel()
{
  return JPEG_BITS_PER_PIXEL;
}

bool JpgImportC::decode_file(const uint8_t* data, uint32_t size)
{
  RawImageC decoded;
  if (!decode_jpeg_memory(data, size, decoded))
    return false;
  // decode_jpeg_memory yields bottom-up 8-bit RGB, so fit_image is told 3 bytes per pixel.
  return fit_image(decoded, JPEG_BITS_PER_PIXEL / 8);
}

int JpgImportC::save_settings(ChunkWriterC* writer)
{
  // The modes go out through int8_t so that load_settings' int8_t cast restores negative values:
  // -1 is written as 255 and read back as -1.
  writer->write_u8(static_cast<uint8_t>(static_cast<int8_t>(m_mipmap_mode)));
  writer->write_u8(static_cast<uint8_t>(static_cast<int8_t>(m_transparency_mode)));
  writer->write_u8(static_cast<uint8_t>(m_stencil[0]));
  writer->write_u8(static_cast<uint8_t>(m_stencil[1]));
  writer->write_u8(static_cast<uint8_t>(m_stencil[2]));
  writer->write_u32(0);
  writer->write_u32(0);
  writer->write_i32(m_source_width);
  // Only the last write's result is returned.
  return writer->write_i32(m_source_height);
}

int JpgImportC::load_settings(ChunkReaderC* reader)
{
  uint8_t mipmap = 0, transparency = 0, red = 0, green = 0, blue = 0;
  uint32_t reserved = 0;
  int32_t width = 0, height = 0;
  reader->read_u8(mipmap);
  reader->read_u8(transparency);
  reader->read_u8(red);
  reader->read_u8(green);
  reader->read_u8(blue);
  reader->read_u32(reserved);
  reader->read_u32(reserved);
  // Written for information; decoding computes the size again.
  reader->read_i32(width);
  // Only the height read's result is checked; a nonzero result is returned before any member
  // changes, so the previous settings stay as they were.
  if (int result = reader->read_i32(height))
    return result;
  m_mipmap_mode = static_cast<int8_t>(mipmap);
  m_transparency_mode = static_cast<int8_t>(transparency);
  m_stencil[0] = red;
  m_stencil[1] = green;
  m_stencil[2] = blue;
  return READ_OK;
}

int JpgImportC::get_info_bytes_per_pixel()
{
  return JPEG_BITS_PER_PIXEL / 8;
}
