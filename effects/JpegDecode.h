#pragma once
// JPEG decoding from memory with libjpeg into a bottom-up RawImageC of 8-bit RGB samples
// (gray, YCbCr, RGB, and CMYK/YCCK files, the last two converted here).
//
// Ownership: on success the caller owns image.data (free with RawImageC::free_pixels);
// on failure nothing is allocated.
// Failure: false for any libjpeg fatal error (damaged data, unsupported precision), data
// that end before the last scanline, more than 2^28 pixels, more pixels than the data could
// encode (over 1024 per byte), or a failed allocation. The fatal error ends only this
// decode; the memory source never reads outside the block.
#include "RawImageC.h"

#include <cstddef>
#include <cstdint>

bool decode_jpeg_memory(const uint8_t* data, size_t size, RawImageC& image);
