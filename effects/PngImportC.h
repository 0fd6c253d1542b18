#pragma once
// PngImportC ("PNG Image"): the PNG image importer. It stores the PNG file without its
// 8-byte signature and decodes it with libpng (PngDecode.h); it adds to the shared texture
// importer the ALPHA transparency mode, a viewing gamma and a choice of row orientation.
// Ownership and failure: as TextureImportC.
#include "PngDecode.h"
#include "TextureImportC.h"

namespace PluginClass {
class ClassDescC;
}

class PngImportC : public TextureImportC {
public:
  PngImportC();
  explicit PngImportC(DataObjectC* source);

  PngImportC* create() override;
  DataObjectC* create(DataObjectC* source) override;
  int restore(DataObjectC* other) override;

  // The editor's import: reads the file (which must start with the PNG signature) and
  // decodes it with the current settings. No dialog is shown.
  bool load_file(const char* file_name, ImportContextC* context) override;
  ClassIdentC get_class_id() override;
  const char* get_class_name() override;
  int get_bits_per_pixel() override;

  double get_gamma() const { return m_gamma; }
  void set_gamma(double gamma) { m_gamma = gamma; }
  int get_orientation() const { return m_orientation; }
  void set_orientation(int orientation) { m_orientation = orientation; }
  int get_color_type() const { return m_color_type; }
  int get_palette_entry_count() const { return m_palette_entries; }
  int get_source_bytes_per_pixel() const { return m_source_bytes_per_pixel; }

protected:
  // libpng with the importer's transparency, gamma and orientation.
  bool decode_file(const uint8_t* data, uint32_t size) override;
  // "PAL <w>x<h>" for palettes, else "<colour type> <w>x<h>x<bits per pixel>".
  std::string describe_source() override;
  int save_settings(ChunkWriterC* writer) override;
  int load_settings(ChunkReaderC* reader) override;
  int get_info_bytes_per_pixel() override;

private:
  double m_gamma = 1.0;
  int m_orientation = 1;
  int m_palette_entries = 0;
  int m_color_type = 0;
  int m_source_bytes_per_pixel = 0;
};

// The class descriptor "PNG Image " (a static object; never deleted).
PluginClass::ClassDescC* get_png_import_desc();
