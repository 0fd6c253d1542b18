#pragma once
// Colour of four 32-bit floats, r, g, b, a. A plain structure.
#include <cstdint>

struct RgbaC {
  RgbaC() : r(0.0f), g(0.0f), b(0.0f), a(1.0f) {}
  RgbaC(float cr, float cg, float cb, float ca) : r(cr), g(cg), b(cb), a(ca) {}

  // Each component = byte value x 1/255.
  void set_bytes(uint8_t br, uint8_t bg, uint8_t bb, uint8_t ba)
  {
    const float k = 1.0f / 255.0f;
    r = br * k;
    g = bg * k;
    b = bb * k;
    a = ba * k;
  }
  bool operator==(const RgbaC& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
  bool operator!=(const RgbaC& o) const { return !(*this == o); }

  float r;
  float g;
  float b;
  float a;
};
