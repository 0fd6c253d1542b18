#pragma once
// TextureImportC: what the PNG and JPG importers share. It keeps the image file's bytes as
// stored in the document, the decoded image fitted to a power-of-two size, and the OpenGL
// texture made from it at the first bind_texture.
//
// Ownership: an importer that is not a snapshot owns the stored file bytes, the decoded
// pixels with their palette copy, and the texture; it frees them when destroyed. A restore
// snapshot shares all three with its source and frees nothing. The pixels are freed as soon
// as the texture exists; a texture deleted for a device change (initialize with reason 2)
// is made again at the next bind from a new decode of the stored bytes.
// Failure: a decode failure leaves the importer not loaded: get_info says
// "error loading file", load answers 6, bind_texture creates nothing. Stream errors of
// load are answered as the stream's result codes.
#include "imports/ImageImportableC.h"
#include "RawImageC.h"
#include "TextureRules.h"

#include <cstddef>
#include <cstdint>
#include <string>

class TextureImportC : public ImageImportableC {
public:
  ~TextureImportC() override;

  // DataObjectC
  int copy(DataObjectC* other) override;
  int restore(DataObjectC* other) override;
  int save(ChunkWriterC* writer) override;
  int load(ChunkReaderC* reader) override;

  // ImportableBaseC
  const char* get_filename() override;
  // "<source> | <file KB>KB | <texture KB>KB | <w>x<h> M:<levels> T:<transparency>", with
  // the source described by the importer, or "error loading file".
  const char* get_info() override;
  int initialize(int reason, DeviceSetC* device_set, TimeBaseC* time_base) override;
  int eval_state(int time, DeviceSetC* device_set, TimeBaseC* time_base) override;
  int get_duration(TimeBaseC* time_base) override;
  float get_start_label(TimeBaseC* time_base) override;
  float get_end_label(TimeBaseC* time_base) override;
  ClassIdentC get_default_effect() override;

  // ImageImportableC
  float get_width() override;
  float get_height() override;
  int get_texture_width() override;
  int get_texture_height() override;
  int get_pitch() override;
  void* get_pixels() override;
  // flags: TEXTURE_FLAG_LINEAR (0x20), TEXTURE_FLAG_CLAMP (0x10).
  void bind_texture(GraphicsDriverC* device, int flags) override;

  // Program-side operations (not part of the plug-in interface).
  // Decodes the stored bytes and fits the image; true on success.
  bool decode_stored();

  bool is_loaded() const { return m_loaded; }
  int get_mipmap_mode() const { return m_mipmap_mode; }
  void set_mipmap_mode(int mode) { m_mipmap_mode = mode; }
  int get_transparency_mode() const { return m_transparency_mode; }
  void set_transparency_mode(int mode) { m_transparency_mode = mode; }
  void set_stencil_color(int red, int green, int blue);
  const int* get_stencil_color() const { return m_stencil; }
  void set_alpha_function(PixelAlphaFunction function) { m_alpha_function = function; }
  unsigned int get_texture_name() const { return m_texture; }
  const RawImageC& get_raw_image() const { return m_raw; }
  const uint8_t* get_file_data() const { return m_file_data; }
  uint32_t get_file_size() const { return m_file_size; }

protected:
  TextureImportC(int default_transparency_mode);
  TextureImportC(DataObjectC* source, int default_transparency_mode);

  // The editor's import shared by the importers: forgets the texture and image, reads the
  // named file (whose first signature_size bytes must equal the signature, and are not
  // stored) and decodes it with the current settings. True when loaded.
  bool import_file(const char* file_name, const uint8_t* signature, size_t signature_size);

  // Decodes the stored file bytes (never empty) into the raw image and fits it.
  virtual bool decode_file(const uint8_t* data, uint32_t size) = 0;
  // The source part of the information string (format, size and depth).
  virtual std::string describe_source() = 0;
  // The settings chunk's payload.
  virtual int save_settings(ChunkWriterC* writer) = 0;
  virtual int load_settings(ChunkReaderC* reader) = 0;
  // Bytes per pixel counted for the texture size in the information string.
  virtual int get_info_bytes_per_pixel() = 0;

  // The information string's figures: texture kilobytes and mipmap level count.
  void info_figures(double& file_kilobytes, double& texture_kilobytes, int& levels);
  bool has_mipmaps() const;

  // Reads the named file: its first `skip` bytes into `skipped`, the rest into the stored
  // block. False when the file cannot be opened or read, or is too large for a document.
  bool store_file(const char* file_name, size_t skip, uint8_t* skipped);
  void free_file_data();
  void delete_texture();
  // Takes a decoded image (owned from now on), records the source size and fits it to the
  // texture size with bytes_per_pixel bytes per pixel. False when the memory runs out.
  bool fit_image(const RawImageC& decoded, int bytes_per_pixel);
  // Reduces the fitted image to the given largest edge. False when the memory runs out.
  bool refit(int limit);
  // Resamples the raw image to the size (nearest sample); false, keeping it, when the
  // memory runs out.
  bool resample_raw(int width, int height);

  std::string m_file_name;
  uint8_t* m_file_data = nullptr;
  uint32_t m_file_size = 0;
  bool m_loaded = false;
  int m_mipmap_mode = MIPMAP_NONE;
  int m_transparency_mode;
  int m_stencil[3] = {0, 0, 0};
  RawImageC m_raw;
  int m_source_width = 0;
  int m_source_height = 0;
  int m_pixel_bytes = 0; // bytes per pixel of m_raw.data (3 or 4)
  unsigned int m_texture = 0;
  PixelAlphaFunction m_alpha_function = opaque_pixel_alpha;
};
