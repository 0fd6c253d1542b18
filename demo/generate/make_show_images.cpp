// Draws every picture of the shipped show and the launcher's two pictures. Nothing is
// downloaded or copied: each picture is computed here.
//
// Usage: make_show_images <output folder>
// Writes into the folder:
//   title.png      RGBA   "KOLVANE" in glowing letters           (alpha transparency)
//   presents.png   RGBA   "A REAL TIME SHOW"                      (alpha transparency)
//   credits.png    RGBA   "MUSIC  CODE  PICTURES" in two lines    (alpha transparency)
//   thanks.png     RGBA   "THANKS FOR WATCHING"                   (alpha transparency)
//   stars.png      RGB    magenta background with white stars     (stencil on 255, 0, 255)
//   glow.png       RGB    soft light blobs on black               (blend transparency)
//   rings.png      RGB    concentric coloured rings on black      (blend transparency)
//   planet.png     RGB    banded planet surface for the sphere    (solid)
//   panel.png      RGB    circuit panel for the box               (solid)
//   sky.jpg        JPEG   aurora sky, the backdrop                (solid)
//   picture133.bmp, picture134.bmp  the loading window's and the setup dialog's pictures
#include "ByteOut.h"

#include <cstddef>
#include <cstdio>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

const double PI = 3.14159265358979323846;

// A pixel buffer of 3 (RGB) or 4 (RGBA) bytes per pixel, zero-filled, rows top to bottom. at()
// returns the first byte of pixel (x, y) and does no range check.
struct Image {
  int width;
  int height;
  int channels; // 3 or 4
  std::vector<uint8_t> pixels; // top-down rows
  Image(int w, int h, int c) : width(w), height(h), channels(c), pixels(static_cast<size_t>(w) * h * c, 0) {}
  uint8_t* at(int x, int y) { return &pixels[(static_cast<size_t>(y) * width + x) * channels]; }
};

// Clamps to 0..1, then rounds to the nearest of 0..255; for example, 0.5 becomes 128.
uint8_t to_byte(double value)
{
  value = value < 0.0 ? 0.0 : (value > 1.0 ? 1.0 : value);
  return static_cast<uint8_t>(value * 255.0 + 0.5);
}

// Eased ramp from a to b, where a may exceed b. In rings_picture, smoothstep(1.0, 0.85, r) is 1 up
// to r 0.85 and falls to 0 at r 1.
double smoothstep(double a, double b, double x)
{
  double t = std::min(1.0, std::max(0.0, (x - a) / (b - a)));
  return t * t * (3.0 - 2.0 * t);
}

// Value noise on a lattice, smoothly interpolated; deterministic.
double lattice(int x, int y, int seed)
{
  // Hashes the integer corner and the seed into 16 bits, scaled to 0..1. The same inputs always
  // give the same value.
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
               static_cast<uint32_t>(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return (h & 0xFFFF) / 65535.0;
}

// Bilinear blend of the four surrounding lattice values. Each fraction is eased by 3t^2 - 2t^3, so
// the blend has zero slope at lattice points.
double value_noise(double x, double y, int seed)
{
  int xi = static_cast<int>(std::floor(x));
  int yi = static_cast<int>(std::floor(y));
  double fx = x - xi;
  double fy = y - yi;
  double sx = fx * fx * (3.0 - 2.0 * fx);
  double sy = fy * fy * (3.0 - 2.0 * fy);
  double a = lattice(xi, yi, seed) + (lattice(xi + 1, yi, seed) - lattice(xi, yi, seed)) * sx;
  double b = lattice(xi, yi + 1, seed) + (lattice(xi + 1, yi + 1, seed) - lattice(xi, yi + 1, seed)) * sx;
  return a + (b - a) * sy;
}

// Five octaves, each at twice the frequency and half the amplitude of the one before, each with
// its own seed. The amplitudes 0.5 through 0.03125 sum to 0.96875, so the result stays within
// 0..0.96875.
double fractal(double x, double y, int seed)
{
  double sum = 0.0;
  double amplitude = 0.5;
  for (int octave = 0; octave < 5; ++octave) {
    sum += amplitude * value_noise(x, y, seed + octave);
    x *= 2.0;
    y *= 2.0;
    amplitude *= 0.5;
  }
  return sum;
}

// A 5 x 7 pixel font for the letters the show writes.
struct Glyph {
  char c;
  const char* rows[7];
};
// Each glyph is five columns by seven rows, with '#' for a dot. Characters with no entry, such as
// J, Q, X, Z or digits, draw as the blank that find_glyph falls back to.
const Glyph FONT[] = {
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
    {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
    {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
    {'G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"}},
    {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'I', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "#####"}},
    {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
    {'N', {"#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
    {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#"}},
    {'Y', {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}},
    {'.', {".....", ".....", ".....", ".....", ".....", ".##..", ".##.."}},
    {'!', {"..#..", "..#..", "..#..", "..#..", "..#..", ".....", "..#.."}},
    {' ', {".....", ".....", ".....", ".....", ".....", ".....", "....."}},
};

// Linear search. An unknown character gets the last entry, the space, so the space has to stay
// last.
const Glyph* find_glyph(char c)
{
  for (const Glyph& glyph : FONT) {
    if (glyph.c == c)
      return &glyph;
  }
  return &FONT[sizeof(FONT) / sizeof(FONT[0]) - 1];
}

// Coverage (0..1) of text at pixel (x, y): each font dot is a rounded square of `cell`
// pixels, sampled 4 x 4 times per pixel. Lines are centred in the box.
double text_coverage(const std::vector<std::string>& lines, int width, int height, double cell, double x,
                     double y)
{
  // Each line takes ten cells: seven of glyph, three of gap. Adding three cells to the free height
  // drops the last line's gap from the centring. Example: one line, height 128, cell 11 gives
  // line_height 110 and top (128 - 110 + 33) / 2 = 25.5.
  const double line_height = cell * 10.0;
  const double top = (height - line_height * lines.size() + cell * 3.0) * 0.5;
  double covered = 0.0;
  for (int sy = 0; sy < 4; ++sy) {
    for (int sx = 0; sx < 4; ++sx) {
      double px = x + (sx + 0.5) / 4.0;
      double py = y + (sy + 0.5) / 4.0;
      int line = static_cast<int>(std::floor((py - top) / line_height));
      if (line < 0 || line >= static_cast<int>(lines.size()))
        continue;
      const std::string& text = lines[line];
      // Each character takes six cells (five dots and a gap), less the gap after the last one.
      // KOLVANE at cell 11 is 11 x 41 = 451 pixels wide, starting at (512 - 451) / 2 = 30.5.
      double line_width = cell * (6.0 * text.size() - 1.0);
      double left = (width - line_width) * 0.5;
      double gx = (px - left) / cell;
      double gy = (py - top - line * line_height) / cell;
      if (gx < 0.0 || gy < 0.0 || gy >= 7.0)
        continue;
      int index = static_cast<int>(gx) / 6;
      int column = static_cast<int>(gx) % 6;
      if (index >= static_cast<int>(text.size()) || column >= 5)
        continue;
      const Glyph* glyph = find_glyph(text[index]);
      if (glyph->rows[static_cast<int>(gy)][column] != '#')
        continue;
      // A sample counts only if it lies within 0.6 cell of the dot's centre (0.36 is 0.6 squared),
      // which rounds off the dot's corners.
      double fx = gx - std::floor(gx) - 0.5;
      double fy = gy - std::floor(gy) - 0.5;
      if (std::max(std::fabs(fx), std::fabs(fy)) < 0.5 && fx * fx + fy * fy < 0.36)
        covered += 1.0;
    }
  }
  // Sixteen samples, each in or out, so coverage moves in steps of 1/16.
  return covered / 16.0;
}

// Text with a colour gradient, a dark outline and a soft glow, on a transparent background.
Image text_picture(const std::vector<std::string>& lines, int width, int height, double cell, const double top[3],
                   const double bottom[3], const double glow[3])
{
  Image image(width, height, 4);
  std::vector<double> cover(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x)
      cover[static_cast<size_t>(y) * width + x] = text_coverage(lines, width, height, cell, x, y);
  }
  // Glow: a box blur of the coverage, applied twice.
  std::vector<double> blurred = cover;
  // The radius is the cell size, but at least 2 pixels. Each round averages 2r+1 samples
  // horizontally, then vertically, repeating the border pixel past the edges; two rounds give a
  // softer falloff than one.
  const int radius = std::max(2, static_cast<int>(cell));
  for (int pass = 0; pass < 2; ++pass) {
    std::vector<double> next(blurred.size());
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        double sum = 0.0;
        int count = 0;
        for (int d = -radius; d <= radius; ++d) {
          int xx = std::min(width - 1, std::max(0, x + d));
          sum += blurred[static_cast<size_t>(y) * width + xx];
          ++count;
        }
        next[static_cast<size_t>(y) * width + x] = sum / count;
      }
    }
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        double sum = 0.0;
        int count = 0;
        for (int d = -radius; d <= radius; ++d) {
          int yy = std::min(height - 1, std::max(0, y + d));
          sum += next[static_cast<size_t>(yy) * width + x];
          ++count;
        }
        blurred[static_cast<size_t>(y) * width + x] = sum / count;
      }
    }
  }
  for (int y = 0; y < height; ++y) {
    // v runs from 0 on the top row to 1 on the bottom row, for the vertical colour gradient.
    double v = static_cast<double>(y) / (height - 1);
    for (int x = 0; x < width; ++x) {
      double c = cover[static_cast<size_t>(y) * width + x];
      // The blurred coverage is scaled by 2.2 and capped at 1, so the glow reaches full strength
      // close to the letters.
      double g = std::min(1.0, blurred[static_cast<size_t>(y) * width + x] * 2.2);
      double shine = 0.15 * std::sin(x * 0.05 + y * 0.11);
      uint8_t* p = image.at(x, y);
      // Alpha is the letter coverage or 75% of the glow, whichever is larger. The colour mixes
      // fill and glow weighted by c and by alpha - c, divided by alpha, so PNG gets colour not
      // premultiplied by alpha. Example: c 0.5 and alpha 0.8 give 5/8 fill and 3/8 glow.
      double alpha = std::max(c, g * 0.75);
      for (int k = 0; k < 3; ++k) {
        double fill = top[k] + (bottom[k] - top[k]) * v + shine;
        double halo = glow[k];
        double colour = alpha > 0.0 ? (fill * c + halo * (alpha - c)) / alpha : 0.0;
        p[k] = to_byte(colour);
      }
      p[3] = to_byte(alpha);
    }
  }
  return image;
}

Image stars_picture()
{
  // Magenta is the stencil key: it becomes transparent; everything else stays opaque.
  const int size = 256;
  Image image(size, size, 3);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      uint8_t* p = image.at(x, y);
      p[0] = 255;
      p[1] = 0;
      p[2] = 255;
    }
  }
  struct Star {
    double x, y, r, turn;
  };
  // Centre x and y, outer radius r, and rotation turn in radians for each star.
  const Star stars[] = {{128, 128, 70, 0.0}, {48, 52, 30, 0.3}, {206, 60, 26, 0.9},
                        {60, 200, 24, 0.5},  {196, 196, 34, 1.2}};
  for (const Star& star : stars) {
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        double dx = x + 0.5 - star.x;
        double dy = y + 0.5 - star.y;
        double angle = std::atan2(dy, dx) + star.turn;
        double distance = std::sqrt(dx * dx + dy * dy);
        // Five points: the radius swings between an inner and an outer value.
        double edge = star.r * (0.55 + 0.45 * std::pow(std::fabs(std::cos(angle * 2.5)), 3.0));
        // Later stars overwrite earlier ones where they overlap. Shade falls from 1.0 at the
        // centre to 0.55 at the edge. Green is then at least 0.55 x 0.92, so no star pixel equals
        // the magenta key.
        if (distance < edge) {
          double shade = 0.55 + 0.45 * (1.0 - distance / edge);
          uint8_t* p = image.at(x, y);
          p[0] = to_byte(shade);
          p[1] = to_byte(shade * 0.92);
          p[2] = to_byte(shade * 0.55 + 0.2);
        }
      }
    }
  }
  return image;
}

Image glow_picture()
{
  const int size = 256;
  Image image(size, size, 3);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      double u = (x + 0.5) / size - 0.5;
      double v = (y + 0.5) / size - 0.5;
      double r2 = u * u + v * v;
      // u and v measure from the picture's centre, -0.5..0.5. Core and halo are bell-shaped
      // falloffs of different widths. rays raises |cos 3 angle| to the 30th power, giving six
      // narrow spikes that fade with distance.
      double core = std::exp(-r2 * 60.0);
      double halo = std::exp(-r2 * 12.0) * 0.6;
      double angle = std::atan2(v, u);
      double rays = std::pow(std::fabs(std::cos(angle * 3.0)), 30.0) * std::exp(-std::sqrt(r2) * 5.0) * 0.5;
      uint8_t* p = image.at(x, y);
      p[0] = to_byte(core + halo * 0.9 + rays);
      p[1] = to_byte(core + halo * 0.55 + rays * 0.8);
      p[2] = to_byte(core * 0.9 + halo * 0.35 + rays * 0.6);
    }
  }
  return image;
}

Image rings_picture()
{
  const int size = 256;
  Image image(size, size, 3);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      double u = (x + 0.5) / size - 0.5;
      double v = (y + 0.5) / size - 0.5;
      // r is 1 at the midpoints of the picture's edges. The cosine puts a ring every 2/9 of r,
      // sharpened by the sixth power. smoothstep fades the rings out between r 0.85 and 1, so the
      // corners stay black. hue shifts each channel's cosine by about a third of a turn.
      double r = std::sqrt(u * u + v * v) * 2.0;
      double ring = std::pow(0.5 + 0.5 * std::cos(r * PI * 9.0), 6.0) * smoothstep(1.0, 0.85, r);
      double hue = r * 3.0;
      uint8_t* p = image.at(x, y);
      p[0] = to_byte(ring * (0.5 + 0.5 * std::cos(hue)));
      p[1] = to_byte(ring * (0.5 + 0.5 * std::cos(hue - 2.1)));
      p[2] = to_byte(ring * (0.5 + 0.5 * std::cos(hue - 4.2)));
    }
  }
  return image;
}

Image planet_picture()
{
  const int size = 256;
  Image image(size, size, 3);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      double u = (x + 0.5) / size;
      double v = (y + 0.5) / size;
      // Wraps around in u, so the seam on the sphere is hidden.
      double turbulence = fractal(std::cos(u * 2.0 * PI) * 1.5 + 5.0, v * 6.0 + std::sin(u * 2.0 * PI) * 1.5, 7);
      // Horizontal bands along v, their phase bent by the turbulence. storm is an elliptical
      // bright spot centred at u 0.3, v 0.62.
      double band = 0.5 + 0.5 * std::sin(v * 22.0 + turbulence * 6.0);
      double storm = std::exp(-(std::pow((u - 0.3) * 9.0, 2.0) + std::pow((v - 0.62) * 16.0, 2.0)));
      uint8_t* p = image.at(x, y);
      p[0] = to_byte(0.55 + 0.35 * band + 0.3 * storm);
      p[1] = to_byte(0.30 + 0.30 * band + 0.05 * storm);
      p[2] = to_byte(0.20 + 0.25 * (1.0 - band));
    }
  }
  return image;
}

Image panel_picture()
{
  const int size = 256;
  Image image(size, size, 3);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // 32-pixel tiles: cx and cy pick the tile, lx and ly the spot within it. Later tests win, so
      // the frame overrides a trace or pad, which in turn overrides a darkened groove.
      int cx = x / 32;
      int cy = y / 32;
      int lx = x % 32;
      int ly = y % 32;
      bool frame = x < 6 || y < 6 || x >= size - 6 || y >= size - 6;
      bool groove = lx == 0 || ly == 0;
      // Traces run along a tile's middle row where cx + cy is even, and along its middle column
      // where cx*3 + cy is a multiple of 3. Pads are disks of radius 4 at tile centres, left out
      // where cx + 2cy leaves remainder 1 when divided by 3.
      bool trace = ((cx + cy) % 2 == 0 && ly == 16 && lx > 4) || ((cx * 3 + cy) % 3 == 0 && lx == 16 && ly > 4);
      double dx = lx - 16.0;
      double dy = ly - 16.0;
      bool pad = dx * dx + dy * dy < 16.0 && (cx + cy * 2) % 3 != 1;
      // Each tile gets its own steady shade from the lattice hash, tinted blue because green and
      // blue are scaled up.
      double base = 0.12 + 0.06 * lattice(cx, cy, 3);
      double r = base, g = base * 1.4, b = base * 1.8;
      if (groove) {
        r *= 0.5;
        g *= 0.5;
        b *= 0.5;
      }
      if (trace || pad) {
        r = 0.2;
        g = 0.85;
        b = 0.95;
      }
      if (frame) {
        r = 0.9;
        g = 0.55;
        b = 0.15;
      }
      uint8_t* p = image.at(x, y);
      p[0] = to_byte(r);
      p[1] = to_byte(g);
      p[2] = to_byte(b);
    }
  }
  return image;
}

Image sky_picture()
{
  const int width = 512;
  const int height = 256;
  Image image(width, height, 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      double u = (x + 0.5) / width;
      double v = (y + 0.5) / height; // 0 at the top
      double night = 0.02 + 0.10 * v;
      double curtain = fractal(u * 6.0, v * 1.5 + std::sin(u * 9.0) * 0.3, 11);
      double band = std::exp(-std::pow((v - 0.35 - 0.12 * std::sin(u * 7.0 + curtain * 3.0)) * 7.0, 2.0));
      double aurora = band * (0.4 + 0.8 * curtain);
      // A star appears only where the pixel's own hash exceeds 0.997, so stars are sparse; they
      // dim toward the bottom.
      double star = lattice(x, y, 5) > 0.997 ? 0.8 * (1.0 - v) : 0.0;
      // Pixels below a wavy horizon near v 0.8 become hills in flat dark blue. Everything else is
      // the night gradient plus aurora plus star.
      double hills = v > 0.8 + 0.06 * std::sin(u * 13.0) + 0.04 * fractal(u * 10.0, 1.0, 2) ? 1.0 : 0.0;
      uint8_t* p = image.at(x, y);
      if (hills > 0.0) {
        p[0] = to_byte(0.02);
        p[1] = to_byte(0.03);
        p[2] = to_byte(0.06);
      } else {
        p[0] = to_byte(night * 0.6 + aurora * 0.25 + star);
        p[1] = to_byte(night * 0.8 + aurora * 0.9 + star);
        p[2] = to_byte(night * 2.0 + aurora * 0.55 + star);
      }
    }
  }
  return image;
}

// The launcher's picture: the title over an aurora with a planet; `accent` tints it.
Image launcher_picture(const char* subtitle, double accent)
{
  const int width = 310;
  const int height = 400;
  Image image(width, height, 3);
  const double gold[3] = {1.0, 0.85, 0.35};
  const double orange[3] = {0.95, 0.45, 0.1};
  const double halo[3] = {1.0, 0.6, 0.2};
  const double white[3] = {0.95, 0.95, 1.0};
  const double pale[3] = {0.6, 0.8, 1.0};
  const double blue[3] = {0.3, 0.6, 1.0};
  // Title and subtitle are each drawn once as RGBA pictures, then laid over the background at y 40
  // and y 130.
  Image title = text_picture({"KOLVANE"}, width, 80, 6.0, gold, orange, halo);
  Image sub = text_picture({subtitle}, width, 40, 2.4, white, pale, blue);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      double u = (x + 0.5) / width;
      double v = (y + 0.5) / height;
      double curtain = fractal(u * 4.0, v * 2.0, 11);
      double band = std::exp(-std::pow((v - 0.25 - 0.08 * std::sin(u * 6.0 + curtain * 3.0)) * 6.0, 2.0));
      double rgb[3] = {0.02 + 0.05 * v + band * 0.2 * accent, 0.03 + 0.06 * v + band * 0.8 * curtain,
                       0.08 + 0.18 * v + band * 0.5};
      // A planet low in the picture.
      double dx = (x - width * 0.5) / 110.0;
      double dy = (y - height * 0.78) / 110.0;
      double r2 = dx * dx + dy * dy;
      if (r2 < 1.0) {
        double dz = std::sqrt(1.0 - r2);
        // The planet is a disk of radius 110 pixels, centred 78% of the way down. dz is the
        // sphere's height at the pixel. light is a clamped dot product with a fixed direction that
        // lights the upper left and leaves the lower right dark.
        double light = std::max(0.0, -0.5 * dx - 0.6 * dy + 0.62 * dz);
        double bands = 0.5 + 0.5 * std::sin(dy * 14.0 + fractal(dx * 3.0 + 4.0, dy * 3.0, 7) * 5.0);
        rgb[0] = 0.05 + light * (0.55 + 0.35 * bands);
        rgb[1] = 0.04 + light * (0.30 + 0.25 * bands);
        rgb[2] = 0.06 + light * (0.20 + 0.2 * (1.0 - bands));
      }
      // Each layer is blended by its own alpha over what is already there, title first, then
      // subtitle. Rows outside a layer are left untouched; its width equals the picture's, so x is
      // always in range.
      for (const auto& layer : {std::make_pair(&title, 40), std::make_pair(&sub, 130)}) {
        int ly = y - layer.second;
        if (ly >= 0 && ly < layer.first->height) {
          const uint8_t* p = layer.first->at(x, ly);
          double a = p[3] / 255.0;
          for (int k = 0; k < 3; ++k)
            rgb[k] = rgb[k] * (1.0 - a) + (p[k] / 255.0) * a;
        }
      }
      uint8_t* p = image.at(x, y);
      for (int k = 0; k < 3; ++k)
        p[k] = to_byte(rgb[k]);
    }
  }
  return image;
}

bool write_png(const std::string& path, const Image& image)
{
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file)
    return false;
  // libpng reports errors by longjmp back to this setjmp. That branch frees the structures and
  // closes the file, and the function answers false.
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, image.width, image.height, 8, image.channels == 4 ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // Level 9 is zlib's strongest compression.
  png_set_compression_level(png, 9);
  png_write_info(png, info);
  for (int y = 0; y < image.height; ++y)
    png_write_row(png, const_cast<png_bytep>(&image.pixels[static_cast<size_t>(y) * image.width * image.channels]));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fclose(file) == 0;
}

bool write_jpeg(const std::string& path, const Image& image, int quality)
{
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file)
    return false;
  jpeg_compress_struct cinfo;
  jpeg_error_mgr jerr;
  // With the standard error manager, a libjpeg error ends the program, so this function reports
  // only a failed open or close.
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, file);
  cinfo.image_width = static_cast<JDIMENSION>(image.width);
  cinfo.image_height = static_cast<JDIMENSION>(image.height);
  // Only 3-channel images fit here, since each row is read as width x 3 bytes.
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  // quality uses libjpeg's 0..100 scale; TRUE limits the quantisation tables to baseline values.
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(&image.pixels[static_cast<size_t>(cinfo.next_scanline) * image.width * 3]);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return std::fclose(file) == 0;
}

// 24-bit BMP, rows bottom-up and padded to four bytes.
bool write_bmp(const std::string& path, const Image& image)
{
  // Example: width 310 gives 930 bytes of pixels per row, padded to 932.
  const int stride = (image.width * 3 + 3) & ~3;
  const uint32_t data_size = static_cast<uint32_t>(stride * image.height);
  std::vector<uint8_t> out;
  out.push_back('B');
  out.push_back('M');
  // File size, a reserved zero, and 54 as the offset to the pixels: the 14-byte file header plus
  // the 40-byte info header written next.
  put_u32(out, 54 + data_size);
  put_u32(out, 0);
  put_u32(out, 54);
  put_u32(out, 40);
  put_u32(out, static_cast<uint32_t>(image.width));
  // A positive height marks the rows as stored bottom-up, which the loop below follows.
  put_u32(out, static_cast<uint32_t>(image.height));
  put_u16(out, 1);
  put_u16(out, 24);
  put_u32(out, 0);
  put_u32(out, data_size);
  // The two resolution fields, then zeros for the colour-count fields.
  put_u32(out, 2835);
  put_u32(out, 2835);
  put_u32(out, 0);
  put_u32(out, 0);
  for (int y = image.height - 1; y >= 0; --y) {
    const uint8_t* row = &image.pixels[static_cast<size_t>(y) * image.width * 3];
    for (int x = 0; x < image.width; ++x) {
      // BMP stores each pixel as blue, green, red.
      out.push_back(row[x * 3 + 2]);
      out.push_back(row[x * 3 + 1]);
      out.push_back(row[x * 3 + 0]);
    }
    for (int pad = image.width * 3; pad < stride; ++pad)
      out.push_back(0);
  }
  // The whole file is built in memory first and written in a single call.
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file)
    return false;
  bool ok = std::fwrite(out.data(), 1, out.size(), file) == out.size();
  return std::fclose(file) == 0 && ok;
}

} // namespace

int main(int argc, char** argv)
{
  // Exit code 2 for wrong usage, 1 when a picture cannot be written, 0 on success.
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
    return 2;
  }
  // Paths are joined with '/', and the folder has to exist already, since fopen does not create
  // folders.
  const std::string folder = std::string(argv[1]) + "/";
  const double gold[3] = {1.0, 0.88, 0.4};
  const double orange[3] = {0.95, 0.4, 0.08};
  const double fire[3] = {1.0, 0.5, 0.15};
  const double white[3] = {0.97, 0.97, 1.0};
  const double cyan[3] = {0.45, 0.85, 1.0};
  const double blue[3] = {0.2, 0.45, 1.0};
  const double pink[3] = {1.0, 0.7, 0.9};
  const double violet[3] = {0.6, 0.3, 1.0};

  bool ok = true;
  // The && chain stops at the first failed write: later pictures are not computed, and the files
  // already written stay.
  ok = ok && write_png(folder + "title.png", text_picture({"KOLVANE"}, 512, 128, 11.0, gold, orange, fire));
  ok = ok && write_png(folder + "presents.png", text_picture({"A REAL TIME SHOW"}, 512, 64, 4.6, white, cyan, blue));
  // The two lines take 2 x 10 x 3.2 = 64 of the 128 pixels, with top at (128 - 64 + 9.6) / 2 =
  // 36.8.
  ok = ok && write_png(folder + "credits.png",
                       text_picture({"MUSIC  CODE", "AND PICTURES"}, 256, 128, 3.2, white, pink, violet));
  ok = ok && write_png(folder + "thanks.png", text_picture({"THANKS FOR WATCHING!"}, 512, 64, 4.0, gold, fire, orange));
  ok = ok && write_png(folder + "stars.png", stars_picture());
  ok = ok && write_png(folder + "glow.png", glow_picture());
  ok = ok && write_png(folder + "rings.png", rings_picture());
  ok = ok && write_png(folder + "planet.png", planet_picture());
  ok = ok && write_png(folder + "panel.png", panel_picture());
  ok = ok && write_jpeg(folder + "sky.jpg", sky_picture(), 88);
  // Both launcher pictures are 310 x 400 BMPs. They differ only in subtitle and in accent, which
  // scales the red of the aurora band.
  ok = ok && write_bmp(folder + "picture133.bmp", launcher_picture("LOADING THE SHOW", 0.4));
  ok = ok && write_bmp(folder + "picture134.bmp", launcher_picture("A REAL TIME SHOW", 1.0));
  if (!ok) {
    std::fprintf(stderr, "%s: cannot write the pictures into %s\n", argv[0], argv[1]);
    return 1;
  }
  return 0;
}
