#pragma once
// RawImageC: a decoded image as the texture importers keep it until the texture exists.
//
// Ownership: the record itself owns nothing. The importer that filled it owns `data` and
// `palette` and frees them with free_pixels(); a restore snapshot copies the record and
// shares both buffers with its source, so it must never call free_pixels().
// Buffers come from std::malloc so that allocation failure is a null pointer, not a throw.
#include <cstdint>

class RawImageC {
public:
  int width = 0;      // pixels per row of `data`
  int height = 0;     // rows of `data`
  int depth = 0;      // bits per pixel as decoded (24 for JPEG, the file's bit depth for PNG)
  int alpha_bits = 0; // 8 when `data` carries an alpha channel, else 0
  int components = 0; // colour components of the source format (1, 2, 3 or 4)
  uint8_t* data = nullptr;    // 8-bit samples, rows one after another
  uint8_t* palette = nullptr; // copy of a paletted source's palette (RGB triples), unused for drawing

  // Frees the pixel data and the palette copy and clears both pointers.
  void free_pixels();
};
