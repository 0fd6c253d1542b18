#pragma once
// ImageMapImportableC: an importable that names sub-rectangles ("maps") of an image, for
// the image effects' "Image Maps" / "Maps" parameters. Its super-class is SC_IMAGE_MAP.
// The program itself has no such importer; the three operations below are all an effect
// needs of one.
//
// Ownership: as ImportableBaseC. Failure: indices out of range answer a null name and an
// all-zero rectangle.
#include "imports/ImportableBaseC.h"
#include "registry/WellKnownIds.h"

#include <cstdint>

class ImageMapImportableC : public ImportableBaseC {
public:
  SuperClassIdent get_super_class_id() override { return SC_IMAGE_MAP; }

  // Virtual operation order is part of the plug-in module interface; do not reorder.
  virtual uint16_t get_map_count() = 0;
  virtual const char* get_map_name(int index) = 0;
  // x, y of the four corners in pixels, in the order bottom-left, bottom-right, top-right,
  // top-left.
  virtual void get_map_rect(int index, uint16_t rect[8]) = 0;

protected:
  ImageMapImportableC() {}
  explicit ImageMapImportableC(DataObjectC* source) : ImportableBaseC(source) {}
};
