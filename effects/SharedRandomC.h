#pragma once
// SharedRandomC: the pseudo-random generator shared by the image effect and its Blur gizmo.
// One 32-bit state per module: seeding sets it; each draw advances it as
// state = state * 214013 + 2531011 (mod 2^32) and answers (state >> 16) & 0x7FFF. The image
// effect seeds it with the frame time, so a frame drawn again draws the same numbers.
// Owns nothing and cannot fail.
#include <cstdint>

class SharedRandomC {
public:
  static void seed(uint32_t state);
  // 0 ... 32767.
  static int draw();
  // A fresh draw divided by 32767 (as the draw times the single-precision 3.0518509e-05).
  static float draw_unit();
  static uint32_t get_state();
};
