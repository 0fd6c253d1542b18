#pragma once
// ImageImportableC: an importable that delivers an OpenGL texture (image importers, scenes
// rendered to images). Its super-class is SC_IMAGE.
//
// Ownership and failure: as ImportableBaseC; what the texture and pixels are is the
// importer's.
#include "imports/ImportableBaseC.h"

class GraphicsDriverC;

class ImageImportableC : public ImportableBaseC {
public:
  SuperClassIdent get_super_class_id() override;

  // Virtual operation order is part of the plug-in module interface; do not reorder.
  // Source size in pixels.
  virtual float get_width() = 0;
  virtual float get_height() = 0;
  // Texture size (powers of two).
  virtual int get_texture_width() = 0;
  virtual int get_texture_height() = 0;
  virtual int get_pitch() = 0;
  virtual int get_bits_per_pixel() = 0;
  virtual void* get_pixels() = 0;
  virtual void bind_texture(GraphicsDriverC* device, int flags) = 0;

protected:
  ImageImportableC() {}
  explicit ImageImportableC(DataObjectC* source) : ImportableBaseC(source) {}
};
