/*
 * Keeps an image file's bytes as stored in the document and turns them into an OpenGL texture.
 * import_file or load fills the stored block, and decode_stored hands it to the concrete
 * decode_file, which passes the decoded image to fit_image to be resized to power-of-two edges
 * through resample_raw. bind_texture later reduces the image to the GL limit, adds computed alpha,
 * uploads it and drops the pixels. A restore snapshot shares the file bytes, pixels and texture
 * name by pointer, so is_snapshot gates every step that frees them.
 */
#include "TextureImportC.h"

#include "BuiltinClassIds.h"
#include "DeviceLookup.h"
#include "registry/WellKnownIds.h"
#include "stream/ChunkLoop.h"
#include "stream/ChunkWriterC.h"

#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

enum ImporterChunk : uint32_t {
  CHUNK_FILE_NAME = 0x1000,
  CHUNK_SETTINGS = 0x2000,
  CHUNK_FILE_DATA = 0x3000,
};

// Documents address chunks with 32-bit sizes; larger files cannot be stored.
const size_t MAX_STORED_FILE = 0x7FFFFF00u;

} // namespace

TextureImportC::TextureImportC(int default_transparency_mode) : m_transparency_mode(default_transparency_mode) {}

TextureImportC::TextureImportC(DataObjectC* source, int default_transparency_mode)
    : ImageImportableC(source), m_transparency_mode(default_transparency_mode)
{
}

// After restore a snapshot holds its source's pointers, so only the source frees them.
TextureImportC::~TextureImportC()
{
  if (is_snapshot())
    return;
  delete_texture();
  m_raw.free_pixels();
  free_file_data();
}

int TextureImportC::copy(DataObjectC*)
{
  return 0;
}

// Pointers and the texture name are copied, not duplicated, which is why a snapshot's destructor
// frees nothing; restoring from null or onto itself does nothing.
int TextureImportC::restore(DataObjectC* other)
{
  TextureImportC* from = static_cast<TextureImportC*>(other);
  if (!from || from == this)
    return 0;
  m_file_name = from->m_file_name;
  m_file_data = from->m_file_data;
  m_file_size = from->m_file_size;
  m_loaded = from->m_loaded;
  m_mipmap_mode = from->m_mipmap_mode;
  m_transparency_mode = from->m_transparency_mode;
  std::memcpy(m_stencil, from->m_stencil, sizeof(m_stencil));
  m_raw = from->m_raw;
  m_source_width = from->m_source_width;
  m_source_height = from->m_source_height;
  m_pixel_bytes = from->m_pixel_bytes;
  m_texture = from->m_texture;
  m_alpha_function = from->m_alpha_function;
  return 0;
}

int TextureImportC::save(ChunkWriterC* writer)
{
  writer->begin_chunk(CHUNK_FILE_NAME, 1);
  writer->write_string(m_file_name, 255);
  writer->end_chunk();

  writer->begin_chunk(CHUNK_SETTINGS, 1);
  save_settings(writer);
  writer->end_chunk();

  // The file bytes are written only for a loaded importer, as a 32-bit count followed by the
  // bytes; load checks that count against the chunk's size.
  if (m_loaded) {
    writer->begin_chunk(CHUNK_FILE_DATA, 1);
    writer->write_u32(m_file_size);
    writer->write(m_file_data, static_cast<int>(m_file_size));
    writer->end_chunk();
  }
  return writer->get_error();
}

int TextureImportC::load(ChunkReaderC* reader)
{
  // Any earlier bytes go first, so a document without a file-data chunk ends in the decode failure
  // below.
  free_file_data();
  m_loaded = false;

  const int result = for_each_chunk(reader, [&](uint32_t id, uint32_t version) -> int {
    if (version != 1)
      return READ_OK;
    if (id == CHUNK_FILE_NAME)
      return reader->read_string(m_file_name);
    if (id == CHUNK_SETTINGS)
      return load_settings(reader);
    if (id != CHUNK_FILE_DATA)
      return READ_OK;
    uint32_t size = 0;
    if (int read = reader->read_u32(size))
      return read;
    // The count must fit in what the chunk holds before anything is allocated.
    const int available = reader->get_chunk_size() - 4;
    // For a chunk of 100 bytes, 96 are left after the count; a count of 200 is refused as short.
    if (available < 0 || size > static_cast<uint32_t>(available))
      return READ_SHORT;
    free_file_data();
    // At least one byte is allocated, so an empty file still leaves a non-null block; 6 answers an
    // allocation failure.
    m_file_data = static_cast<uint8_t*>(std::malloc(size > 0 ? size : 1));
    if (!m_file_data)
      return 6;
    m_file_size = size;
    return reader->read(m_file_data, static_cast<int>(size));
  });
  if (result != READ_OK)
    return result;

  // The old texture and pixels belong to the previous file and are dropped before the new one is
  // decoded.
  delete_texture();
  m_raw.free_pixels();
  if (!decode_stored())
    return 6;
  m_loaded = true;
  // The result of the last read: the end of the importer's chunks (1), which the loader
  // takes as success like 0.
  return READ_NO_CHUNK;
}

const char* TextureImportC::get_filename()
{
  return m_file_name.c_str();
}

const char* TextureImportC::get_info()
{
  // One static buffer serves all importers: the text is valid only until the next call and is cut
  // to 255 characters.
  static char text[256];
  if (!m_loaded) {
    std::snprintf(text, sizeof(text), "error loading file");
    return text;
  }
  double file_kb = 0.0, texture_kb = 0.0;
  int levels = 1;
  info_figures(file_kb, texture_kb, levels);
  const std::string source = describe_source();
  std::snprintf(text, sizeof(text), "%s | %.2fKB | %.2fKB | %dx%d M:%d T:%s", source.c_str(), file_kb, texture_kb,
                m_raw.width, m_raw.height, levels, transparency_name(m_transparency_mode));
  return text;
}

bool TextureImportC::import_file(const char* file_name, const uint8_t* signature, size_t signature_size)
{
  // Starts not loaded, with the texture and pixels dropped, so any failure below leaves the
  // importer empty.
  m_file_name = file_name ? file_name : "";
  m_loaded = false;
  delete_texture();
  m_raw.free_pixels();
  uint8_t head[16];
  // Signatures over 16 bytes are refused; the file's first signature_size bytes land in head and
  // are not stored.
  if (signature_size > sizeof(head) || !store_file(file_name, signature_size, head))
    return false;
  // A mismatch drops the stored bytes, so a file of the wrong kind is not kept.
  if (signature_size > 0 && std::memcmp(head, signature, signature_size) != 0) {
    free_file_data();
    return false;
  }
  m_loaded = decode_stored();
  return m_loaded;
}

bool TextureImportC::decode_stored()
{
  m_raw.free_pixels();
  // An empty stored block fails here, so decode_file never receives zero bytes.
  if (!m_file_data || m_file_size == 0)
    return false;
  return decode_file(m_file_data, m_file_size);
}

int TextureImportC::initialize(int reason, DeviceSetC* device_set, TimeBaseC*)
{
  // Only a device change with a device set matters. The texture is deleted only when the OpenGL
  // device reports itself lost, and bind_texture makes it again.
  if (reason != INITIALIZE_DEVICE_CHANGED || !device_set)
    return 0;
  GraphicsDriverC* device = opengl_device(device_set);
  if (device && device->get_state() == DEVICE_STATE_LOST)
    delete_texture();
  return 0;
}

int TextureImportC::eval_state(int, DeviceSetC*, TimeBaseC*)
{
  return 0;
}

int TextureImportC::get_duration(TimeBaseC*)
{
  return -1;
}

float TextureImportC::get_start_label(TimeBaseC*)
{
  return 0.0f;
}

float TextureImportC::get_end_label(TimeBaseC*)
{
  return 0.0f;
}

ClassIdentC TextureImportC::get_default_effect()
{
  return CID_X_IMAGE;
}

float TextureImportC::get_width()
{
  // The decoded size before fitting; the texture sizes below give the fitted power-of-two size.
  return static_cast<float>(m_source_width);
}

float TextureImportC::get_height()
{
  return static_cast<float>(m_source_height);
}

int TextureImportC::get_texture_width()
{
  return m_raw.width;
}

int TextureImportC::get_texture_height()
{
  return m_raw.height;
}

int TextureImportC::get_pitch()
{
  return m_raw.width;
}

void* TextureImportC::get_pixels()
{
  return m_raw.data;
}

void TextureImportC::bind_texture(GraphicsDriverC* device, int flags)
{
  // Only the OpenGL device class is served; any other device leaves the binding untouched.
  if (!device || device->get_class_id() != CID_OPENGL_DEVICE)
    return;

  if (m_texture == 0) {
    // The pixels are gone once a texture was made; after the texture was deleted for a
    // device change, decode the stored file again rather than upload undefined content.
    if (!m_raw.data && m_loaded && !is_snapshot())
      decode_stored();
    if (!m_raw.data) {
      glBindTexture(GL_TEXTURE_2D, 0);
      return;
    }
    // Fitted without a context, the image may exceed what this GL accepts.
    const int limit = get_max_texture_size();
    // For example, a 4096-wide image against a limit of 2048 is resampled to 2048 wide; if that
    // allocation fails, texture 0 is bound and nothing is made.
    if (m_raw.width > limit || m_raw.height > limit) {
      if (!refit(limit)) {
        glBindTexture(GL_TEXTURE_2D, 0);
        return;
      }
    }

    GLuint name = 0;
    glGenTextures(1, &name);
    m_texture = name;
    glBindTexture(GL_TEXTURE_2D, name);
    // Modulate multiplies texels by the current colour, so the caller's glColor tints the texture.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);

    GLint pack = 4, unpack = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &pack);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpack);
    // Rows of three-byte pixels need not be 4-byte aligned; a width of 2, for example, makes
    // 6-byte rows. Alignment 1 reads them packed, and the old values are restored below.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);

    const uint8_t* pixels = m_raw.data;
    uint8_t* computed = nullptr;
    int components = m_pixel_bytes == 4 ? 4 : 3;
    // Alpha is computed only for 3-byte images in a computing mode; if the RGBA buffer cannot be
    // allocated, the image is uploaded as RGB.
    if (transparency_computes_alpha(m_transparency_mode) && m_pixel_bytes == 3) {
      const size_t count = static_cast<size_t>(m_raw.width) * static_cast<size_t>(m_raw.height);
      computed = static_cast<uint8_t*>(std::malloc(count * 4));
      if (computed) {
        apply_transparency(m_transparency_mode, m_raw.data, count, computed, m_stencil, m_alpha_function);
        pixels = computed;
        components = 4;
      }
    }
    m_raw.alpha_bits = components == 4 ? 8 : 0;
    const GLenum format = components == 4 ? GL_RGBA : GL_RGB;
    if (has_mipmaps())
      build_mipmaps(components, m_raw.width, m_raw.height, format, pixels, m_mipmap_mode == MIPMAP_FILTERED);
    else
      glTexImage2D(GL_TEXTURE_2D, 0, components, m_raw.width, m_raw.height, 0, format, GL_UNSIGNED_BYTE, pixels);
    std::free(computed);

    glPixelStorei(GL_PACK_ALIGNMENT, pack);
    glPixelStorei(GL_UNPACK_ALIGNMENT, unpack);
    // From now on only the texture holds the image. A snapshot shares its source's pixels.
    if (!is_snapshot())
      m_raw.free_pixels();
  } else {
    glBindTexture(GL_TEXTURE_2D, m_texture);
  }

  // Filter and wrap are texture-object state, so they are set on every bind, as each caller passes
  // its own flags.
  const GLint filter = (flags & TEXTURE_FLAG_LINEAR) ? GL_LINEAR : GL_NEAREST;
  // Clamping samples the edge texels as they are. GL_CLAMP would blend in the border colour
  // along the edges under drivers that implement it to the letter (a dark seam on a sphere).
  const GLint wrap = (flags & TEXTURE_FLAG_CLAMP) ? GL_CLAMP_TO_EDGE : GL_REPEAT;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
}

void TextureImportC::set_stencil_color(int red, int green, int blue)
{
  // Each channel keeps its low 8 bits, so 256 becomes 0 and -1 becomes 255.
  m_stencil[0] = red & 0xFF;
  m_stencil[1] = green & 0xFF;
  m_stencil[2] = blue & 0xFF;
}

bool TextureImportC::has_mipmaps() const
{
  return m_mipmap_mode == MIPMAP_FILTERED || m_mipmap_mode == MIPMAP_POINT;
}

void TextureImportC::info_figures(double& file_kilobytes, double& texture_kilobytes, int& levels)
{
  const double c = get_info_bytes_per_pixel();
  double bytes = static_cast<double>(m_raw.width) * static_cast<double>(m_raw.height) * c;
  levels = 1;
  // Counted for any mode but 0, also for stored values that upload level 0 only.
  if (m_mipmap_mode != MIPMAP_NONE && m_raw.width > 1) {
    int w = m_raw.width;
    int h = m_raw.height;
    // The count stops as soon as either edge reaches 1.
    while (h > 1) {
      h /= 2;
      w /= 2;
      bytes += c * w * h;
      ++levels;
      if (w <= 1)
        break;
    }
  }
  file_kilobytes = m_file_size / 1024.0;
  texture_kilobytes = bytes / 1024.0;
}

bool TextureImportC::store_file(const char* file_name, size_t skip, uint8_t* skipped)
{
  free_file_data();
  if (!file_name)
    return false;
  FILE* file = std::fopen(file_name, "rb");
  if (!file)
    return false;
  bool ok = std::fseek(file, 0, SEEK_END) == 0;
  const long end = ok ? std::ftell(file) : -1;
  // The size must be known and no smaller than skip, and what remains must fit MAX_STORED_FILE;
  // for example, a 1000-byte file with skip 8 stores 992 bytes.
  ok = ok && end >= 0 && static_cast<size_t>(end) >= skip && static_cast<size_t>(end) - skip <= MAX_STORED_FILE &&
       std::fseek(file, 0, SEEK_SET) == 0;
  if (ok && skip > 0)
    ok = std::fread(skipped, 1, skip, file) == skip;
  if (ok) {
    const size_t size = static_cast<size_t>(end) - skip;
    m_file_data = static_cast<uint8_t*>(std::malloc(size > 0 ? size : 1));
    ok = m_file_data && std::fread(m_file_data, 1, size, file) == size;
    m_file_size = static_cast<uint32_t>(size);
  }
  std::fclose(file);
  // Any failure after allocating leaves no block and a size of 0.
  if (!ok)
    free_file_data();
  return ok;
}

void TextureImportC::free_file_data()
{
  std::free(m_file_data);
  m_file_data = nullptr;
  m_file_size = 0;
}

void TextureImportC::delete_texture()
{
  if (m_texture != 0) {
    GLuint name = m_texture;
    glDeleteTextures(1, &name);
    m_texture = 0;
  }
}

bool TextureImportC::refit(int limit)
{
  // Each edge above limit becomes limit; the others keep their power-of-two size.
  return resample_raw(texture_safe_size(m_raw.width, limit), texture_safe_size(m_raw.height, limit));
}

bool TextureImportC::fit_image(const RawImageC& decoded, int bytes_per_pixel)
{
  m_raw.free_pixels();
  m_raw = decoded;
  m_pixel_bytes = bytes_per_pixel;
  m_source_width = decoded.width;
  m_source_height = decoded.height;
  // For example, 300x200 becomes 512x256 when the GL limit allows it; an image that already has
  // power-of-two edges is kept as it is.
  const int tw = texture_safe_size(decoded.width);
  const int th = texture_safe_size(decoded.height);
  if (tw == decoded.width && th == decoded.height)
    return true;
  if (!resample_raw(tw, th)) {
    // On failure the pixels are dropped, but the source size stays recorded.
    m_raw.free_pixels();
    return false;
  }
  return true;
}

bool TextureImportC::resample_raw(int width, int height)
{
  // The old pixels are freed only after the new block exists, so a failed allocation keeps the
  // image.
  const size_t size = static_cast<size_t>(width) * static_cast<size_t>(height) * static_cast<size_t>(m_pixel_bytes);
  uint8_t* resampled = static_cast<uint8_t*>(std::malloc(size));
  if (!resampled)
    return false;
  resample_nearest(m_pixel_bytes, m_raw.data, m_raw.width, m_raw.height, resampled, width, height);
  std::free(m_raw.data);
  m_raw.data = resampled;
  m_raw.width = width;
  m_raw.height = height;
  return true;
}
