/*
 * Stores a fixed table of 255 glyphs, each an advance byte and up to 16 row bytes kept bottom row
 * first. It builds the shared built-in font once by rasterising stb_easy_font's quads into those
 * rows. set_metrics must run before set_glyph, because the height fixed there decides how many
 * rows each glyph copies. The getters check every code against the table's range.
 */
#include "BitmapFontC.h"

#include <cstring>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_easy_font.h>
#pragma GCC diagnostic pop

BitmapFontC::BitmapFontC() : m_height(0), m_descent(0)
{
  std::memset(m_advance, 0, sizeof(m_advance));
  std::memset(m_rows, 0, sizeof(m_rows));
}

int BitmapFontC::get_advance(int code) const
{
  if (code < 0 || code >= GLYPH_COUNT)
    return 0;
  return m_advance[code];
}

const uint8_t* BitmapFontC::get_rows(int code) const
{
  if (code < 0 || code >= GLYPH_COUNT)
    return nullptr;
  return m_rows[code];
}

void BitmapFontC::set_metrics(int height, int descent)
{
  // The height is clamped to 0..16 so that the row copies stay within a glyph's 16 bytes.
  m_height = height < 0 ? 0 : (height > MAX_HEIGHT ? MAX_HEIGHT : height);
  m_descent = descent;
}

void BitmapFontC::set_glyph(int code, int advance, const uint8_t* rows_top_first)
{
  if (code < 0 || code >= GLYPH_COUNT)
    return;
  // Advances are stored in a byte, so they are clamped to 0..255.
  m_advance[code] = static_cast<uint8_t>(advance < 0 ? 0 : (advance > 255 ? 255 : advance));
  // Rows above the height stay zero. The copy flips the order, so top row 0 of a 12-row glyph
  // lands at index 11.
  std::memset(m_rows[code], 0, MAX_HEIGHT);
  for (int row = 0; row < m_height; ++row)
    m_rows[code][m_height - 1 - row] = rows_top_first[row];
}

// stb_easy_font draws printable ASCII as axis-aligned quads on a grid of whole pixels,
// y growing downwards, 12 rows from the top of capitals to the lowest descender.
static void build_builtin(BitmapFontC& font)
{
  const int height = 12;
  font.set_metrics(height, 3);
  struct Vertex {
    float x, y, z;
    unsigned char colour[4];
  };
  // Scratch space for 64 quads of 4 vertices each; its size is passed in bytes.
  static Vertex vertices[4 * 64];
  for (int code = 0; code < BitmapFontC::GLYPH_COUNT; ++code) {
    uint8_t rows[BitmapFontC::MAX_HEIGHT] = {};
    // Codes outside printable ASCII keep a blank glyph with an advance of 6.
    int advance = 6;
    if (code >= 32 && code < 127) {
      char text[2] = {static_cast<char>(code), 0};
      advance = stb_easy_font_width(text);
      const int quads = stb_easy_font_print(0.0f, 0.0f, text, nullptr, vertices, sizeof(vertices));
      for (int q = 0; q < quads; ++q) {
        const Vertex* v = &vertices[q * 4];
        // Vertices 0 and 2 are taken as opposite corners of each quad; pixels outside 8 columns
        // and 12 rows are dropped.
        const int x0 = static_cast<int>(v[0].x);
        const int y0 = static_cast<int>(v[0].y);
        const int x1 = static_cast<int>(v[2].x);
        const int y1 = static_cast<int>(v[2].y);
        for (int y = y0; y < y1; ++y)
          for (int x = x0; x < x1; ++x)
            if (x >= 0 && x < 8 && y >= 0 && y < height)
              rows[y] |= static_cast<uint8_t>(0x80 >> x);
      }
    }
    font.set_glyph(code, advance, rows);
  }
}

const BitmapFontC& BitmapFontC::get_builtin()
{
  static BitmapFontC font;
  static bool built = false;
  // The font is filled on the first call only; later calls return it as built.
  if (!built) {
    build_builtin(font);
    built = true;
  }
  return font;
}
