#pragma once
// BitmapFontC: a bitmap font of 255 glyphs (codes 0 to 254), each at most 8 pixels wide,
// stored as one byte per row, bottom row first, most significant bit leftmost (the
// layout glBitmap takes). Codes without a glyph are blank and still advance.
// get_builtin() is the font the GUI painter uses when no other font is selected; it is
// built once from the public-domain stb_easy_font outlines.
// Threads: any; the built-in font is built once, on first use, safely from any thread.
#include <cstdint>

class BitmapFontC {
public:
  static const int GLYPH_COUNT = 255;
  static const int MAX_HEIGHT = 16;

  BitmapFontC();

  static const BitmapFontC& get_builtin();

  int get_height() const { return m_height; }
  // Distance from the bottom row to the baseline, in pixels.
  int get_descent() const { return m_descent; }
  // Horizontal advance of a glyph in pixels; 0 for codes out of range.
  int get_advance(int code) const;
  // The glyph's rows, bottom first; null for codes out of range.
  const uint8_t* get_rows(int code) const;

  // Fills the font from per-glyph rows (top row first) for building other fonts.
  void set_glyph(int code, int advance, const uint8_t* rows_top_first);
  void set_metrics(int height, int descent);

private:
  int m_height;
  int m_descent;
  uint8_t m_advance[GLYPH_COUNT];
  uint8_t m_rows[GLYPH_COUNT][MAX_HEIGHT];
};
