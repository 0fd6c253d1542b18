#pragma once
// CRandomC: the module's run-time-library style generator that the noise and stream objects
// draw their patterns from: one 32-bit state per module (1 until seeded); each draw
// advances it as state = state * 214013 + 2531011 (mod 2^32) and answers
// (state >> 16) & 0x7FFF, so values run from 0 to 32767 on every platform.
#include <cstdint>

class CRandomC {
public:
  static void seed(uint32_t state);
  // 0 ... 32767.
  static int draw();
};
