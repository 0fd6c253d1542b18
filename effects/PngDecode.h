#pragma once
// PNG decoding from memory with libpng into a RawImageC of 8-bit RGB or RGBA samples.
//
// Ownership: on success the caller owns result.image.data and result.image.palette
// (free with RawImageC::free_pixels); on failure nothing is allocated.
// Failure: false for any libpng error (damaged data, bad CRC, truncation), a stream that
// claims more pixels than it can hold, or a failed allocation. libpng's fatal errors end
// only this decode; no read ever goes outside [data, data + size).
#include "RawImageC.h"

#include <cstddef>
#include <cstdint>

struct PngDecodeSettings {
  int transparency_mode = -2; // ALPHA keeps the file's alpha (and its tRNS chunk); others strip it
  double gamma = 1.0;         // viewing gamma; <= 0 reads the VIEWING_GAMMA environment variable
  int orientation = 1;        // 0: rows top-down; otherwise bottom-up
};

struct PngDecodeResult {
  RawImageC image;                // width, height, bit depth, alpha bits, components, data, palette
  int color_type = 0;             // header colour type after alpha stripping or tRNS expansion
  int source_bytes_per_pixel = 0; // header row bytes / width
  int decoded_bytes_per_pixel = 0; // bytes per pixel of image.data: 3 or 4
  int palette_entries = 0;
};

// Decodes a PNG stream that starts after the 8-byte signature.
bool decode_png_memory(const uint8_t* data, size_t size, const PngDecodeSettings& settings,
                       PngDecodeResult& result);

// The screen gamma the decode uses for a gamma setting (2.2 / gamma, or 2.2 / VIEWING_GAMMA).
double png_screen_gamma(double gamma);
