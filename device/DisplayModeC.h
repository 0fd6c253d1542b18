#pragma once
// DisplayModeC: one display mode (size, colour depth, refresh rate) and the fullscreen
// mode search over a list of modes. Pure functions over plain values; nothing is owned.
// Threads: pure functions; any thread.
#include <vector>

struct DisplayModeC {
  int width;
  int height;
  int bits_per_pixel;
  int refresh_rate;
  // Opaque value of the windowing system (its pixel format code).
  unsigned int format;
};

// Index of the first mode whose depth equals bits_per_pixel and whose width and height
// are at least the wanted ones; -1 when no mode qualifies.
int find_display_mode(const std::vector<DisplayModeC>& modes, int width, int height, int bits_per_pixel);

// The search as fullscreen set-up uses it: a bits_per_pixel of 0 means desktop_bits.
// When no mode qualifies it shows "Could not find proper display settigs for fullscreen
// display." titled "Error!" and answers false; otherwise stores the mode in chosen.
bool choose_fullscreen_mode(const std::vector<DisplayModeC>& modes, int width, int height,
                            int bits_per_pixel, int desktop_bits, DisplayModeC& chosen);
