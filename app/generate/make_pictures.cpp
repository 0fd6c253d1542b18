// Draws the launcher's two pictures, 310 x 400 pixels at 24 bits, as BMP files: the
// loading window's picture and the setup dialog's picture.
// Usage: make_pictures <loading.bmp> <setup.bmp>
#include "ByteOut.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

// The pictures are 310 x 400 pixels; shade() places the sphere and rings relative to these sizes,
// and write_picture() derives the row padding from WIDTH.
const int WIDTH = 310;
const int HEIGHT = 400;

// Clamps to 0..1, then rounds to the nearest byte; for example, 0.5 gives 0.5 * 255 + 0.5 = 128.0,
// which becomes 128.
uint8_t to_byte(double value)
{
  value = value < 0.0 ? 0.0 : (value > 1.0 ? 1.0 : value);
  return static_cast<uint8_t>(value * 255.0 + 0.5);
}

// A lit sphere with orbit rings over an interference pattern; hue_shift tints the whole.
void shade(int x, int y, double hue_shift, double rgb[3])
{
  // Pixel centres in 0..1 coordinates, so x = 0 gives u = 0.5 / 310 and not 0.
  double u = (x + 0.5) / WIDTH;
  double v = (y + 0.5) / HEIGHT;
  double wave = std::sin(u * 11.0 + std::sin(v * 7.0) * 2.0) + std::sin(v * 13.0 - u * 5.0);
  // The two sines sum to a value in -2..2, so base stays within 0.01..0.49 before tinting.
  double base = 0.25 + 0.12 * wave;
  rgb[0] = base * (0.4 + 0.6 * hue_shift);
  rgb[1] = base * 0.5;
  rgb[2] = base * (1.0 - 0.6 * hue_shift) + 0.15;
  double cx = WIDTH * 0.5;
  double cy = HEIGHT * 0.42;
  // The sphere is centred at half the width and 42% of the height, with a radius of 95 pixels; dx
  // and dy are measured in sphere radii, so r2 < 1 means inside it.
  double dx = (x - cx) / 95.0;
  double dy = (y - cy) / 95.0;
  double r2 = dx * dx + dy * dy;
  if (r2 < 1.0) {
    double dz = std::sqrt(1.0 - r2);
    // dz completes a unit normal, and the dot product with a light direction from the upper left
    // and front gives diffuse shading; the 24th power narrows it into a small highlight.
    double light = std::max(0.0, -0.4 * dx - 0.5 * dy + 0.77 * dz);
    double highlight = std::pow(light, 24.0);
    double stripes = 0.5 + 0.5 * std::sin((std::atan2(dy, dx) + dz * 2.0) * 6.0);
    rgb[0] = 0.15 + light * (0.5 + 0.4 * hue_shift) * (0.7 + 0.3 * stripes) + highlight;
    rgb[1] = 0.10 + light * 0.45 * (0.7 + 0.3 * stripes) + highlight;
    rgb[2] = 0.20 + light * (0.9 - 0.5 * hue_shift) * (0.7 + 0.3 * stripes) + highlight;
  }
  // Three ellipses with radii 1.25, 1.47 and 1.69 sphere radii, squashed vertically by tilt; a
  // pixel within 0.012 of an ellipse's unit contour glows, and more so near the line.
  for (int ring = 0; ring < 3; ++ring) {
    double tilt = 0.28 + 0.12 * ring;
    double radius = 1.25 + 0.22 * ring;
    double ex = dx / radius;
    double ey = dy / (radius * tilt);
    double d = std::fabs(std::sqrt(ex * ex + ey * ey) - 1.0);
    // Ring pixels over the sphere's upper half are skipped, so the rings seem to pass behind it.
    bool behind = dy < 0.0 && r2 < 1.0;
    if (d < 0.012 && !behind) {
      double glow = 1.0 - d / 0.012;
      rgb[0] += glow * (0.6 + 0.3 * hue_shift);
      rgb[1] += glow * 0.6;
      rgb[2] += glow * 0.7;
    }
  }
  // A soft band near the bottom carries the title area.
  double band = std::exp(-std::pow((v - 0.86) * 18.0, 2.0));
  // Where the band peaks (v = 0.86), each channel is halved and moved halfway toward 0.7, or
  // toward 0.9 for blue.
  for (int c = 0; c < 3; ++c)
    rgb[c] = rgb[c] * (1.0 - 0.5 * band) + 0.5 * band * (c == 2 ? 0.9 : 0.7);
}

bool write_picture(const char* file_name, double hue_shift)
{
  // BMP rows are padded to a multiple of 4 bytes: 310 * 3 = 930 rounds up to 932.
  const int stride = (WIDTH * 3 + 3) & ~3;
  const uint32_t image_bytes = static_cast<uint32_t>(stride * HEIGHT);
  std::vector<uint8_t> out;
  out.push_back('B');
  out.push_back('M');
  // File size is 14 header bytes, 40 info bytes and the pixels: 54 + 932 * 400 = 372854.
  put_u32(out, 54 + image_bytes);
  put_u32(out, 0);
  put_u32(out, 54);
  put_u32(out, 40);
  put_u32(out, WIDTH);
  put_u32(out, HEIGHT);   // positive: rows run bottom-up
  put_u16(out, 1);
  put_u16(out, 24);
  put_u32(out, 0);        // uncompressed
  put_u32(out, image_bytes);
  // 2835 pixels per metre is about 72 dots per inch.
  put_u32(out, 2835);
  put_u32(out, 2835);
  put_u32(out, 0);
  put_u32(out, 0);
  for (int row = 0; row < HEIGHT; ++row) {
    // The first stored row is the bottom one, so the picture's y runs backward.
    int y = HEIGHT - 1 - row;
    for (int x = 0; x < WIDTH; ++x) {
      double rgb[3];
      shade(x, y, hue_shift, rgb);
      // BMP stores each pixel as blue, green, red.
      out.push_back(to_byte(rgb[2]));
      out.push_back(to_byte(rgb[1]));
      out.push_back(to_byte(rgb[0]));
    }
    for (int pad = WIDTH * 3; pad < stride; ++pad)
      out.push_back(0);
  }
  std::FILE* file = std::fopen(file_name, "wb");
  if (!file)
    return false;
  bool ok = std::fwrite(out.data(), 1, out.size(), file) == out.size();
  // The file is closed even after a short write; success needs both the write and the close.
  return std::fclose(file) == 0 && ok;
}

} // namespace

int main(int argc, char** argv)
{
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s <loading.bmp> <setup.bmp>\n", argv[0]);
    return 2;
  }
  // The loading picture gets the full hue shift and the setup picture none; if the first write
  // fails, the second is not attempted.
  if (!write_picture(argv[1], 1.0) || !write_picture(argv[2], 0.0)) {
    std::fprintf(stderr, "make_pictures: cannot write the pictures\n");
    return 1;
  }
  return 0;
}
