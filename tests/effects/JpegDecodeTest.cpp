#include "ImageTestSupport.h"
#include "JpegDecode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace {

struct Owned {
  RawImageC image;
  ~Owned() { image.free_pixels(); }
};

bool decode(const Bytes& file, RawImageC& image)
{
  return decode_jpeg_memory(file.data(), file.size(), image);
}

// A 16 x 16 image whose top half is red and bottom half blue.
Bytes red_over_blue()
{
  Bytes rgb(16 * 16 * 3, 0);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      rgb[(static_cast<size_t>(y) * 16 + x) * 3 + (y < 8 ? 0 : 2)] = 255;
  return rgb;
}

TEST(JpegDecode, DecodesRgbBottomUp)
{
  for (bool progressive : {false, true}) {
    Owned o;
    ASSERT_TRUE(decode(encode_jpeg(16, 16, red_over_blue(), 95, progressive), o.image)) << progressive;
    EXPECT_EQ(o.image.width, 16);
    EXPECT_EQ(o.image.height, 16);
    EXPECT_EQ(o.image.depth, 24);
    EXPECT_EQ(o.image.alpha_bits, 0);
    EXPECT_EQ(o.image.components, 3);
    EXPECT_EQ(o.image.palette, nullptr);
    // The first row in memory is the bottom (blue) row of the picture.
    const uint8_t* first = o.image.data;
    EXPECT_LT(first[0], 30);
    EXPECT_GT(first[2], 225);
    const uint8_t* last = o.image.data + 15 * 16 * 3;
    EXPECT_GT(last[0], 225);
    EXPECT_LT(last[2], 30);
  }
}

TEST(JpegDecode, OddSizesKeepTheirSize)
{
  Owned o;
  ASSERT_TRUE(decode(encode_jpeg(37, 5, pattern_rgb(37, 5)), o.image));
  EXPECT_EQ(o.image.width, 37);
  EXPECT_EQ(o.image.height, 5);
}

TEST(JpegDecode, DamagedStreamsFail)
{
  const Bytes good = encode_jpeg(64, 64, pattern_rgb(64, 64));
  Owned check;
  ASSERT_TRUE(decode(good, check.image));

  std::vector<std::pair<const char*, Bytes>> bad;
  bad.push_back({"two bytes", Bytes(good.begin(), good.begin() + 2)});
  bad.push_back({"cut in the headers", Bytes(good.begin(), good.begin() + 100)});
  Bytes garbage(2000);
  for (size_t i = 0; i < garbage.size(); ++i)
    garbage[i] = static_cast<uint8_t>(i * 29 + 3);
  bad.push_back({"garbage", garbage});
  Bytes not_jpeg = encode_png_rgb(4, 4, pattern_rgb(4, 4), false);
  bad.push_back({"a PNG", not_jpeg});
  for (auto& c : bad) {
    Owned o;
    EXPECT_FALSE(decode(c.second, o.image)) << c.first;
    EXPECT_EQ(o.image.data, nullptr) << c.first;
  }
}

TEST(JpegDecode, FilesCutInsideTheScanShowWhatTheyHold)
{
  // libjpeg is handed an end marker where the data stops and finishes the picture; the
  // rows the file holds decode as in the whole file.
  const Bytes rgb = pattern_rgb(64, 64);
  for (bool progressive : {false, true}) {
    const Bytes good = encode_jpeg(64, 64, rgb, 90, progressive);
    Owned whole;
    ASSERT_TRUE(decode(good, whole.image));
    const size_t keep = progressive ? good.size() * 3 / 4 : good.size() * 2 / 3;
    const Bytes cut(good.begin(), good.begin() + static_cast<long>(keep));
    Owned part;
    ASSERT_TRUE(decode(cut, part.image)) << progressive;
    ASSERT_EQ(part.image.width, 64);
    ASSERT_EQ(part.image.height, 64);
    // The top eight rows (the last in memory) were complete in the file.
    const size_t row = 64 * 3;
    int worst = 0;
    for (size_t i = 56 * row; i < 64 * row; ++i)
      worst = std::max(worst, std::abs(part.image.data[i] - whole.image.data[i]));
    EXPECT_LE(worst, progressive ? 40 : 0) << progressive;
  }
}

// A constant-colour JPEG of any size, written row by row: progressive 4:4:4 colour, or gray
// with optimised Huffman tables (the densest coding a real encoder writes).
Bytes flat_jpeg(int width, int height, bool gray, bool progressive)
{
  JpegSpec spec;
  spec.width = width;
  spec.height = height;
  spec.gray = gray;
  spec.quality = 90;
  spec.progressive = progressive;
  spec.dense = true;
  Bytes line(static_cast<size_t>(width) * (gray ? 1 : 3), 200);
  for (size_t i = 0; !gray && i < line.size(); i += 3) {
    line[i + 1] = 100;
    line[i + 2] = 50;
  }
  return encode_jpeg_rows(spec, [&](int) { return line.data(); });
}

TEST(JpegDecode, LargeProgressiveImageWithinThePixelLimitDecodes)
{
  // 10000 x 10000 progressive 4:4:4 keeps 600 MB of coefficients while decoding.
  const Bytes file = flat_jpeg(10000, 10000, false, true);
  Owned o;
  ASSERT_TRUE(decode(file, o.image));
  EXPECT_EQ(o.image.width, 10000);
  EXPECT_EQ(o.image.height, 10000);
  const uint8_t* middle = o.image.data + (static_cast<size_t>(5000) * 10000 + 5000) * 3;
  EXPECT_NEAR(middle[0], 200, 3);
  EXPECT_NEAR(middle[1], 100, 3);
  EXPECT_NEAR(middle[2], 50, 3);
}

TEST(JpegDecode, MissingEndMarkerAfterTheLastRowIsAccepted)
{
  const Bytes good = encode_jpeg(16, 16, red_over_blue());
  Bytes cut(good.begin(), good.end() - 2); // without FF D9
  Owned o;
  EXPECT_TRUE(decode(cut, o.image));
}

TEST(JpegDecode, EndlessScansFail)
{
  // A progressive file whose last scan is repeated: a few repeats still decode, hundreds
  // are refused instead of keeping the decoder busy.
  const Bytes file = encode_jpeg(16, 16, red_over_blue(), 90, true);
  size_t last_scan = 0;
  for (size_t i = 2; i + 1 < file.size(); ++i)
    if (file[i] == 0xFF && file[i + 1] == 0xDA)
      last_scan = i;
  ASSERT_NE(last_scan, 0u);
  const Bytes scan(file.begin() + static_cast<long>(last_scan), file.end() - 2);
  for (int repeats : {3, 600}) {
    Bytes damaged(file.begin(), file.end() - 2);
    for (int i = 0; i < repeats; ++i)
      damaged.insert(damaged.end(), scan.begin(), scan.end());
    damaged.insert(damaged.end(), {0xFF, 0xD9});
    Owned o;
    EXPECT_EQ(decode(damaged, o.image), repeats < 100) << repeats;
  }
}

TEST(JpegDecode, AbsurdDimensionsFail)
{
  Bytes file = encode_jpeg(16, 16, red_over_blue());
  // Find the SOF0 marker and claim 65000 x 65000 pixels.
  size_t sof = 0;
  for (size_t i = 2; i + 9 < file.size(); ++i) {
    if (file[i] == 0xFF && file[i + 1] == 0xC0) {
      sof = i;
      break;
    }
  }
  ASSERT_NE(sof, 0u);
  file[sof + 5] = 0xFD;
  file[sof + 6] = 0xE8;
  file[sof + 7] = 0xFD;
  file[sof + 8] = 0xE8;
  Owned o;
  EXPECT_FALSE(decode(file, o.image));
}

TEST(JpegDecode, HeadersDeclaringMorePixelsThanTheDataCanCarryFail)
{
  // A few hundred bytes declaring 16384 x 16384 over a scan that stops at once: libjpeg
  // would fill the whole picture grey (seconds and most of a gigabyte). Refused, like any
  // file whose declared size is out of proportion with its data.
  for (int side : {16384, 4096, 1024}) {
    const Bytes file = jpeg_with_empty_scan(side, side);
    ASSERT_FALSE(file.empty());
    ASSERT_LT(file.size(), 1000u);
    Owned o;
    EXPECT_FALSE(decode(file, o.image)) << side;
    EXPECT_EQ(o.image.data, nullptr) << side;
  }
  // The same empty scan under a header in proportion still decodes, grey.
  Owned small;
  ASSERT_TRUE(decode(jpeg_with_empty_scan(16, 16), small.image));
  EXPECT_NEAR(small.image.data[0], 128, 2);
}

TEST(JpegDecode, DensestRealFilesStayWithinTheBound)
{
  // Flat gray pictures with optimised tables carry the most pixels per byte a real encoder
  // writes (about 250); they still decode, also cut to two fifths.
  for (bool progressive : {false, true}) {
    const Bytes file = flat_jpeg(2048, 2048, true, progressive);
    const double per_byte = 2048.0 * 2048.0 / static_cast<double>(file.size());
    EXPECT_LT(per_byte, 512.0) << progressive;
    Owned whole;
    ASSERT_TRUE(decode(file, whole.image)) << progressive << ": " << per_byte << " pixels a byte";
    EXPECT_NEAR(whole.image.data[0], 200, 3);
    // Cut inside the first scan (the progressive file's DC scan ends near its middle).
    const Bytes cut(file.begin(), file.begin() + static_cast<long>(file.size() * 2 / 5));
    Owned part;
    EXPECT_TRUE(decode(cut, part.image)) << progressive;
  }
}

} // namespace
