/*
 * Tests the image helpers texture uploads rely on. texture_safe_size rounds a size up to a power
 * of two, capped at a limit. set_max_texture_size and get_max_texture_size keep that limit, and
 * setting 0 falls back to a fixed value when no GL context is current. resample_nearest and
 * half_size_image scale pixel buffers. transparency_alpha, apply_transparency and
 * transparency_name turn a transparency mode into an alpha per pixel and a name. The limit is
 * state shared across tests, so the test that changes it sets it back to 0 before it ends.
 */
#include "TextureRules.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The result is the smallest power of two not below n, or the limit when that power exceeds it.
// 640 becomes 1024, 0 and 1 give 1, and 257 with limit 256 is held at 256.
TEST(TextureRules, SafeSizeIsTheNextPowerOfTwoUpToTheLimit)
{
  struct Case {
    int n, max, expected;
  } cases[] = {
      {640, 4096, 1024}, {480, 4096, 512}, {300, 256, 256}, {100, 256, 128}, {1, 256, 1},
      {0, 256, 1},       {256, 256, 256},  {257, 256, 256}, {3, 16, 4},      {1 << 23, 1 << 24, 1 << 23},
      {(1 << 23) + 1, 1 << 24, 1 << 24}, // no power up to 2^23 fits: the limit
  };
  for (const Case& c : cases)
    EXPECT_EQ(texture_safe_size(c.n, c.max), c.expected) << c.n << " with limit " << c.max;
}

TEST(TextureRules, LimitWithoutContextIsAssumedAndCanBeSet)
{
  // Setting 0 makes the getter fall back to MAX_TEXTURE_SIZE_WITHOUT_CONTEXT.
  set_max_texture_size(0);
  // No GL context is current in this test: a size every current GL supports.
  EXPECT_EQ(get_max_texture_size(), MAX_TEXTURE_SIZE_WITHOUT_CONTEXT);
  set_max_texture_size(256);
  // The one-argument form uses the limit just set: 300 is capped to 256, while 100 rounds up to
  // 128 below it.
  EXPECT_EQ(texture_safe_size(300), 256);
  EXPECT_EQ(texture_safe_size(100), 128);
  set_max_texture_size(1024);
  EXPECT_EQ(texture_safe_size(640), 1024);
  EXPECT_EQ(texture_safe_size(2000), 1024);
  // Putting back 0 leaves the next test with the fallback limit.
  set_max_texture_size(0);
}

TEST(TextureRules, ResampleNearestPicksScaledSourcePixels)
{
  // 3x2 source of one-byte pixels; target 4x4.
  const uint8_t source[] = {10, 11, 12, 20, 21, 22};
  uint8_t target[16];
  resample_nearest(1, source, 3, 2, target, 4, 4);
  // sx = 0.75: columns 0,0,1,2; sy = 0.5: rows 0,0,1,1.
  const uint8_t expected[] = {10, 10, 11, 12, 10, 10, 11, 12, 20, 20, 21, 22, 20, 20, 21, 22};
  for (int i = 0; i < 16; ++i)
    EXPECT_EQ(target[i], expected[i]) << i;
}

TEST(TextureRules, ResampleNearestCopiesEveryByteOfAPixel)
{
  const uint8_t source[] = {1, 2, 3, 4, 5, 6, 7, 8}; // 2x1 of 4 bytes
  uint8_t target[4 * 4];
  resample_nearest(4, source, 2, 1, target, 4, 1);
  const uint8_t expected[] = {1, 2, 3, 4, 1, 2, 3, 4, 5, 6, 7, 8, 5, 6, 7, 8};
  for (int i = 0; i < 16; ++i)
    EXPECT_EQ(target[i], expected[i]) << i;
}

// Target pixel (x, y) must copy every byte of source pixel (int(x * sw / tw), int(y * sh / th)),
// with the ratios taken in float. The cases cover both enlarging and shrinking; 5 x 9 to 1 x 1
// takes source (0, 0).
TEST(TextureRules, ResampleNearestMatchesTheScaledPositionsForManySizes)
{
  const int sizes[][4] = {{640, 480, 1024, 512}, {300, 100, 256, 128}, {3, 3, 4, 4},  {1, 1, 8, 2},
                          {100, 7, 64, 8},       {5, 9, 1, 1},         {17, 1, 32, 1}, {2, 2, 2, 2}};
  for (const auto& size : sizes) {
    for (int bpp : {1, 3, 4}) {
      const int sw = size[0], sh = size[1], tw = size[2], th = size[3];
      std::vector<uint8_t> source(static_cast<size_t>(sw) * sh * bpp);
      for (size_t i = 0; i < source.size(); ++i)
        source[i] = static_cast<uint8_t>(i * 31 + i / 7);
      std::vector<uint8_t> target(static_cast<size_t>(tw) * th * bpp, 0xEE);
      resample_nearest(bpp, source.data(), sw, sh, target.data(), tw, th);
      const float sy = static_cast<float>(sh) / th, sx = static_cast<float>(sw) / tw;
      for (int y = 0; y < th; ++y)
        for (int x = 0; x < tw; ++x)
          for (int k = 0; k < bpp; ++k) {
            const int sr = static_cast<int>(y * sy), sc = static_cast<int>(x * sx);
            ASSERT_EQ(target[(static_cast<size_t>(y) * tw + x) * bpp + k], source[(static_cast<size_t>(sr) * sw + sc) * bpp + k])
                << sw << "x" << sh << " -> " << tw << "x" << th << " bpp " << bpp << " at " << x << "," << y;
          }
    }
  }
}

TEST(TextureRules, HalfSizeAveragesOrTakesTheFirstSample)
{
  // 2x2, two components.
  const uint8_t block[] = {10, 200, 20, 201, 30, 202, 41, 203};
  uint8_t out[2];
  // The arguments are components, width, height, source, target and whether to average. Averaging
  // truncates: 10 + 20 + 30 + 41 = 101, and 101 / 4 = 25.
  ASSERT_TRUE(half_size_image(2, 2, 2, block, out, true));
  EXPECT_EQ(out[0], (10 + 20 + 30 + 41) / 4);
  EXPECT_EQ(out[1], (200 + 201 + 202 + 203) / 4);
  ASSERT_TRUE(half_size_image(2, 2, 2, block, out, false));
  EXPECT_EQ(out[0], 10);
  EXPECT_EQ(out[1], 200);

  const uint8_t row[] = {10, 21, 30, 40}; // 4x1
  uint8_t half[2];
  // A one-pixel-high image halves only along its length: (10 + 21) / 2 = 15 and (30 + 40) / 2 =
  // 35.
  ASSERT_TRUE(half_size_image(1, 4, 1, row, half, true));
  EXPECT_EQ(half[0], 15);
  EXPECT_EQ(half[1], 35);
  const uint8_t column[] = {10, 21, 30, 41}; // 1x4
  ASSERT_TRUE(half_size_image(1, 1, 4, column, half, false));
  EXPECT_EQ(half[0], 10);
  EXPECT_EQ(half[1], 30);

  uint8_t none[4];
  // Both a 1 x 1 image and a zero width report failure.
  EXPECT_FALSE(half_size_image(3, 1, 1, row, none, true));
  EXPECT_FALSE(half_size_image(3, 0, 4, row, none, true));
}

TEST(TextureRules, HalfSizeWorksInPlace)
{
  std::vector<uint8_t> image = {0, 4, 8, 12, 16, 20, 24, 28, 32, 36, 40, 44, 48, 52, 56, 60}; // 4x4
  // The 4 x 4 image halves to 2 x 2 in its first four bytes. Each result is written only over
  // bytes its own and later blocks no longer need.
  ASSERT_TRUE(half_size_image(1, 4, 4, image.data(), image.data(), true));
  EXPECT_EQ(image[0], (0 + 4 + 16 + 20) / 4);
  EXPECT_EQ(image[1], (8 + 12 + 24 + 28) / 4);
  EXPECT_EQ(image[2], (32 + 36 + 48 + 52) / 4);
  EXPECT_EQ(image[3], (40 + 44 + 56 + 60) / 4);
}

TEST(TextureRules, AlphaFormulas)
{
  const int stencil[3] = {0, 0, 0};
  const int red_stencil[3] = {255, 0, 0};
  struct Case {
    int mode, r, g, b, alpha;
    const int* stencil;
  } cases[] = {
      {TRANSPARENCY_STENCIL, 0, 0, 0, 0, stencil},      {TRANSPARENCY_STENCIL, 0, 0, 1, 255, stencil},
      {TRANSPARENCY_STENCIL, 255, 0, 0, 0, red_stencil}, {TRANSPARENCY_STENCIL, 0, 0, 0, 255, red_stencil},
      {TRANSPARENCY_BLEND1, 100, 100, 55, 255, stencil}, {TRANSPARENCY_BLEND1, 100, 100, 56, 255, stencil},
      {TRANSPARENCY_BLEND1, 100, 50, 4, 154, stencil},   {TRANSPARENCY_BLEND2, 200, 200, 200, 255, stencil},
      {TRANSPARENCY_BLEND2, 100, 100, 100, 150, stencil}, {TRANSPARENCY_BLEND2, 255, 255, 0, 255, stencil},
      {TRANSPARENCY_BLEND2, 255, 254, 0, 254, stencil},  {TRANSPARENCY_BLEND3, 255, 255, 255, 255, stencil},
      {TRANSPARENCY_BLEND3, 10, 10, 12, 10, stencil},    {TRANSPARENCY_BLEND4, 10, 10, 5, 225, stencil},
      {TRANSPARENCY_BLEND4, 16, 0, 0, 255, stencil},     {TRANSPARENCY_BLEND5, 15, 10, 5, 175, stencil},
      {TRANSPARENCY_BLEND5, 22, 5, 0, 254, stencil},     {TRANSPARENCY_BLEND5, 22, 6, 0, 255, stencil},
      {TRANSPARENCY_BLEND6, 27, 5, 4, 255, stencil},     {TRANSPARENCY_BLEND6, 27, 4, 1, 248, stencil},
      {TRANSPARENCY_BLEND7, 31, 8, 0, 255, stencil},     {TRANSPARENCY_BLEND7, 31, 5, 1, 246, stencil},
      {TRANSPARENCY_BLEND8, 255, 255, 255, 255, stencil}, {TRANSPARENCY_BLEND8, 255, 0, 0, 255, stencil},
      {TRANSPARENCY_BLEND8, 100, 0, 0, 100, stencil},    {TRANSPARENCY_BLEND8, 3, 4, 0, 5, stencil},
      {TRANSPARENCY_BLEND8, 3, 4, 1, 5, stencil},        {TRANSPARENCY_BLEND8, 180, 180, 0, 254, stencil},
      {TRANSPARENCY_FUNCTION, 1, 2, 3, 255, stencil},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(transparency_alpha(c.mode, c.r, c.g, c.b, c.stencil, opaque_pixel_alpha), c.alpha)
        << transparency_name(c.mode) << " (" << c.r << ", " << c.g << ", " << c.b << ")";
  }
}

// The function mode's callback: alpha is half the red.
int half_red(int r, int, int)
{
  return r / 2;
}

TEST(TextureRules, ApplyTransparencyAppendsAlphaAndKeepsColour)
{
  const int stencil[3] = {1, 2, 3};
  const uint8_t rgb[] = {1, 2, 3, 200, 100, 50};
  uint8_t rgba[8];
  // Each 3-byte pixel becomes 4 bytes: the colour is copied unchanged and the computed alpha
  // follows it. (1, 2, 3) equals the stencil and gets 0.
  apply_transparency(TRANSPARENCY_STENCIL, rgb, 2, rgba, stencil, nullptr);
  const uint8_t expected[] = {1, 2, 3, 0, 200, 100, 50, 255};
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(rgba[i], expected[i]) << i;
  apply_transparency(TRANSPARENCY_FUNCTION, rgb, 2, rgba, stencil, half_red);
  // half_red gives 1 / 2 = 0 and 200 / 2 = 100.
  EXPECT_EQ(rgba[3], 0);
  EXPECT_EQ(rgba[7], 100);
}

TEST(TextureRules, TransparencyNames)
{
  const char* names[] = {"", "ALPHA", "SOLID", "STENCIL", "BLEND1", "BLEND2",
                         "BLEND3", "BLEND4", "BLEND5", "BLEND6", "BLEND7", "BLEND8"};
  // The names are indexed by mode + 3, so modes run from -3 to 8; -2 is ALPHA, -1 SOLID and 0
  // STENCIL. Any mode outside that range is "?".
  for (int mode = -3; mode <= 8; ++mode)
    EXPECT_STREQ(transparency_name(mode), names[mode + 3]);
  EXPECT_STREQ(transparency_name(9), "?");
  EXPECT_TRUE(transparency_computes_alpha(TRANSPARENCY_FUNCTION));
  EXPECT_FALSE(transparency_computes_alpha(TRANSPARENCY_ALPHA));
  EXPECT_FALSE(transparency_computes_alpha(TRANSPARENCY_SOLID));
  EXPECT_TRUE(transparency_computes_alpha(TRANSPARENCY_BLEND8));
  EXPECT_FALSE(transparency_computes_alpha(42));
}

} // namespace
