/*
 * Finds the first listed display mode whose colour depth matches exactly and whose size covers the
 * wanted one, and wraps that search for fullscreen set-up with an error box when nothing fits.
 */
#include "DisplayModeC.h"

#include "MessageBox.h"

#include <cstddef>

int find_display_mode(const std::vector<DisplayModeC>& modes, int width, int height, int bits_per_pixel)
{
  for (std::size_t i = 0; i < modes.size(); ++i) {
    const DisplayModeC& m = modes[i];
    if (m.bits_per_pixel == bits_per_pixel && m.width >= width && m.height >= height)
      return static_cast<int>(i);
  }
  return -1;
}

bool choose_fullscreen_mode(const std::vector<DisplayModeC>& modes, int width, int height,
                            int bits_per_pixel, int desktop_bits, DisplayModeC& chosen)
{
  // A depth of 0 takes the desktop's, e.g. 0 with desktop_bits 32 searches the 32-bit modes.
  const int wanted_bits = bits_per_pixel == 0 ? desktop_bits : bits_per_pixel;
  const int index = find_display_mode(modes, width, height, wanted_bits);
  if (index < 0) {
    show_message_box("Error!", "Could not find proper display settigs for fullscreen display.");
    return false;
  }
  chosen = modes[static_cast<std::size_t>(index)];
  return true;
}
