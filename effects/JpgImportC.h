#pragma once
// JpgImportC ("JPG Image"): the JPEG image importer. It stores the whole JPEG file and
// decodes it with libjpeg (JpegDecode.h) into 24-bit RGB; every transparency mode except
// SOLID computes alpha from the colour.
// Ownership and failure: as TextureImportC.
#include "TextureImportC.h"

namespace PluginClass {
class ClassDescC;
}

class JpgImportC : public TextureImportC {
public:
  JpgImportC();
  explicit JpgImportC(DataObjectC* source);

  JpgImportC* create() override;
  DataObjectC* create(DataObjectC* source) override;

  // The editor's import: reads the whole file and decodes it with the current settings.
  // No dialog is shown.
  bool load_file(const char* file_name, ImportContextC* context) override;
  ClassIdentC get_class_id() override;
  const char* get_class_name() override;
  int get_bits_per_pixel() override;

protected:
  // libjpeg into 24-bit RGB.
  bool decode_file(const uint8_t* data, uint32_t size) override;
  // "RGB <w>x<h>x24".
  std::string describe_source() override;
  int save_settings(ChunkWriterC* writer) override;
  int load_settings(ChunkReaderC* reader) override;
  int get_info_bytes_per_pixel() override;
};

// The class descriptor "JPG Image " (a static object; never deleted).
PluginClass::ClassDescC* get_jpg_import_desc();
