#include "ImageTestSupport.h"
#include "PngDecode.h"
#include "ProcessMemory.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstdlib>

namespace {

// Decodes a whole PNG file (the decoder gets the bytes after the signature).
bool decode(const Bytes& file, PngDecodeResult& result, int mode = -2, double gamma = 1.0, int orientation = 1)
{
  PngDecodeSettings settings;
  settings.transparency_mode = mode;
  settings.gamma = gamma;
  settings.orientation = orientation;
  if (file.size() < 8)
    return false;
  return decode_png_memory(file.data() + 8, file.size() - 8, settings, result);
}

const uint8_t* pixel(const PngDecodeResult& r, int x, int row_in_memory)
{
  return r.image.data + (static_cast<size_t>(row_in_memory) * r.image.width + x) * r.decoded_bytes_per_pixel;
}

void put_be32(Bytes& bytes, size_t at, uint32_t value)
{
  for (size_t i = 0; i < 4 && at + i < bytes.size(); ++i)
    bytes[at + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

struct Owned {
  PngDecodeResult result;
  ~Owned() { result.image.free_pixels(); }
};

TEST(PngDecode, RgbaKeepsAlphaInAlphaModeAndStripsItOtherwise)
{
  Bytes rgba = {255, 0, 0, 10, 0, 255, 0, 20, 0, 0, 255, 30, 9, 8, 7, 40};
  const Bytes file = encode_png_rgb(2, 2, rgba, true);
  Owned a;
  ASSERT_TRUE(decode(file, a.result, -2));
  EXPECT_EQ(a.result.color_type, 6);
  EXPECT_EQ(a.result.decoded_bytes_per_pixel, 4);
  EXPECT_EQ(a.result.source_bytes_per_pixel, 4);
  EXPECT_EQ(a.result.image.alpha_bits, 8);
  EXPECT_EQ(a.result.image.components, 4);
  EXPECT_EQ(a.result.image.depth, 8);
  // Bottom-up: memory row 0 is the bottom image row (blue, then (9,8,7)).
  EXPECT_EQ(pixel(a.result, 0, 0)[2], 255);
  EXPECT_EQ(pixel(a.result, 0, 0)[3], 30);
  EXPECT_EQ(pixel(a.result, 1, 1)[1], 255);
  EXPECT_EQ(pixel(a.result, 1, 1)[3], 20);

  Owned s;
  ASSERT_TRUE(decode(file, s.result, -1));
  EXPECT_EQ(s.result.color_type, 2);
  EXPECT_EQ(s.result.decoded_bytes_per_pixel, 3);
  EXPECT_EQ(s.result.source_bytes_per_pixel, 4);
  EXPECT_EQ(s.result.image.alpha_bits, 0);
  EXPECT_EQ(s.result.image.components, 3);
  EXPECT_EQ(pixel(s.result, 1, 0)[0], 9);
}

TEST(PngDecode, OrientationZeroKeepsRowsTopDown)
{
  const Bytes file = encode_png_rgb(1, 2, Bytes{1, 2, 3, 4, 5, 6}, false);
  Owned up, down;
  ASSERT_TRUE(decode(file, up.result, -2, 1.0, 1));
  ASSERT_TRUE(decode(file, down.result, -2, 1.0, 0));
  EXPECT_EQ(pixel(up.result, 0, 0)[0], 4);
  EXPECT_EQ(pixel(down.result, 0, 0)[0], 1);
}

TEST(PngDecode, GrayBecomesRgbAndKeepsItsColourType)
{
  struct Case {
    int bit_depth;
    Bytes row;
    uint8_t first, second;
  } cases[] = {
      {8, {0x40, 0xC0}, 0x40, 0xC0},
      {16, {0x12, 0x34, 0xFF, 0xFF}, 0x12, 0xFF}, // 16-bit samples reduced to 8
      {4, {0x3F}, 0x33, 0xFF},                    // 4-bit gray expanded: 3 -> 0x33
      {2, {0x40}, 0x55, 0x00},                    // 2-bit: 1 -> 0x55
      {1, {0x80}, 0xFF, 0x00},
  };
  for (const Case& c : cases) {
    PngSpec spec;
    spec.width = 2;
    spec.color_type = 0;
    spec.bit_depth = c.bit_depth;
    spec.rows = c.row;
    Owned o;
    ASSERT_TRUE(decode(encode_png(spec), o.result)) << c.bit_depth;
    EXPECT_EQ(o.result.color_type, 0);
    EXPECT_EQ(o.result.image.components, 1);
    EXPECT_EQ(o.result.image.depth, c.bit_depth);
    EXPECT_EQ(o.result.decoded_bytes_per_pixel, 3);
    const uint8_t* p = pixel(o.result, 0, 0);
    EXPECT_EQ(p[0], c.first) << c.bit_depth;
    EXPECT_EQ(p[1], c.first);
    EXPECT_EQ(p[2], c.first);
    EXPECT_EQ(pixel(o.result, 1, 0)[0], c.second) << c.bit_depth;
  }
}

TEST(PngDecode, SubByteSourceBytesPerPixelFollowTheRowBytes)
{
  PngSpec spec;
  spec.width = 16;
  spec.color_type = 0;
  spec.bit_depth = 16;
  Owned o;
  ASSERT_TRUE(decode(encode_png(spec), o.result));
  EXPECT_EQ(o.result.source_bytes_per_pixel, 2);
}

TEST(PngDecode, PaletteExpandsToRgbAndKeepsACopy)
{
  PngSpec spec;
  spec.width = 4;
  spec.color_type = 3;
  spec.bit_depth = 2;
  spec.palette = {10, 20, 30, 40, 50, 60, 70, 80, 90};
  spec.rows = {0x24}; // indices 0, 2, 1, 0
  Owned o;
  ASSERT_TRUE(decode(encode_png(spec), o.result));
  EXPECT_EQ(o.result.color_type, 3);
  EXPECT_EQ(o.result.palette_entries, 3);
  ASSERT_NE(o.result.image.palette, nullptr);
  EXPECT_EQ(o.result.image.palette[3], 40);
  EXPECT_EQ(o.result.decoded_bytes_per_pixel, 3);
  EXPECT_EQ(o.result.image.components, 1);
  EXPECT_EQ(pixel(o.result, 1, 0)[0], 70);
  EXPECT_EQ(pixel(o.result, 2, 0)[2], 60);
}

TEST(PngDecode, TransparencyChunkBecomesAlphaOnlyInAlphaMode)
{
  PngSpec spec;
  spec.width = 2;
  spec.color_type = 3;
  spec.palette = {255, 0, 0, 0, 0, 255};
  spec.trns = {0};    // entry 0 fully transparent, entry 1 opaque
  spec.rows = {0, 1};
  const Bytes file = encode_png(spec);
  Owned a;
  ASSERT_TRUE(decode(file, a.result, -2));
  EXPECT_EQ(a.result.color_type, 3);
  EXPECT_EQ(a.result.decoded_bytes_per_pixel, 4);
  EXPECT_EQ(a.result.image.alpha_bits, 8);
  EXPECT_EQ(pixel(a.result, 0, 0)[3], 0);
  EXPECT_EQ(pixel(a.result, 1, 0)[3], 255);
  Owned s;
  ASSERT_TRUE(decode(file, s.result, 3));
  EXPECT_EQ(s.result.decoded_bytes_per_pixel, 3);

}

TEST(PngDecode, TransparencyChunkOfGrayAndRgbFilesIsNotExpanded)
{
  // ALPHA uses the alpha channel the file decodes with; gray and RGB files have none,
  // whatever their transparency chunk says.
  PngSpec gray;
  gray.width = 2;
  gray.color_type = 0;
  gray.rows = {7, 8};
  gray.trns = {0, 7};
  Owned g;
  ASSERT_TRUE(decode(encode_png(gray), g.result, -2));
  EXPECT_EQ(g.result.color_type, 0);
  EXPECT_EQ(g.result.decoded_bytes_per_pixel, 3);
  EXPECT_EQ(g.result.image.alpha_bits, 0);
  EXPECT_EQ(pixel(g.result, 0, 0)[0], 7);
  EXPECT_EQ(pixel(g.result, 1, 0)[2], 8);

  PngSpec rgb;
  rgb.width = 2;
  rgb.color_type = 2;
  rgb.rows = {1, 2, 3, 4, 5, 6};
  rgb.trns = {0, 1, 0, 2, 0, 3};
  Owned r;
  ASSERT_TRUE(decode(encode_png(rgb), r.result, -2));
  EXPECT_EQ(r.result.color_type, 2);
  EXPECT_EQ(r.result.decoded_bytes_per_pixel, 3);
  EXPECT_EQ(r.result.image.components, 3);
  EXPECT_EQ(pixel(r.result, 1, 0)[0], 4);
}

TEST(PngDecode, GammaCorrection)
{
  PngSpec spec;
  spec.width = 1;
  spec.color_type = 0;
  spec.rows = {128};
  // Without gAMA (or with 1/2.2) and gamma 1.0 the samples stay as they are.
  Owned plain;
  ASSERT_TRUE(decode(encode_png(spec), plain.result, -2, 1.0));
  EXPECT_EQ(pixel(plain.result, 0, 0)[0], 128);
  spec.gamma = 1.0 / 2.2;
  Owned same;
  ASSERT_TRUE(decode(encode_png(spec), same.result, -2, 1.0));
  EXPECT_EQ(pixel(same.result, 0, 0)[0], 128);

  // A linear file (gAMA 1.0) shown at viewing gamma 1.0: 255 * (128/255)^(1/2.2).
  spec.gamma = 1.0;
  Owned linear;
  ASSERT_TRUE(decode(encode_png(spec), linear.result, -2, 1.0));
  const int expected = static_cast<int>(std::lround(255.0 * std::pow(128.0 / 255.0, 1.0 / 2.2)));
  EXPECT_NEAR(pixel(linear.result, 0, 0)[0], expected, 1);

  // Viewing gamma 2.2 makes the screen gamma 1.0: a 1/2.2 file is brightened the other way.
  spec.gamma = 1.0 / 2.2;
  Owned bright;
  ASSERT_TRUE(decode(encode_png(spec), bright.result, -2, 2.2));
  const int expected2 = static_cast<int>(std::lround(255.0 * std::pow(128.0 / 255.0, 2.2)));
  EXPECT_NEAR(pixel(bright.result, 0, 0)[0], expected2, 1);
}

TEST(PngDecode, ViewingGammaVariableServesANonPositiveSetting)
{
  EXPECT_DOUBLE_EQ(png_screen_gamma(1.0), 2.2);
  EXPECT_DOUBLE_EQ(png_screen_gamma(2.0), 1.1);
  unsetenv("VIEWING_GAMMA");
  EXPECT_DOUBLE_EQ(png_screen_gamma(0.0), 2.2);
  setenv("VIEWING_GAMMA", "1.1", 1);
  EXPECT_DOUBLE_EQ(png_screen_gamma(0.0), 2.0);
  EXPECT_DOUBLE_EQ(png_screen_gamma(-1.0), 2.0);
  setenv("VIEWING_GAMMA", "nonsense", 1);
  EXPECT_DOUBLE_EQ(png_screen_gamma(0.0), 2.2);
  unsetenv("VIEWING_GAMMA");
}

TEST(PngDecode, InterlacedFileDecodesLikeAPlainOne)
{
  PngSpec spec;
  spec.width = 13;
  spec.height = 11;
  spec.color_type = 2;
  spec.rows = pattern_rgb(13, 11);
  Owned plain, interlaced;
  ASSERT_TRUE(decode(encode_png(spec), plain.result));
  spec.interlaced = true;
  ASSERT_TRUE(decode(encode_png(spec), interlaced.result));
  EXPECT_EQ(0, memcmp(plain.result.image.data, interlaced.result.image.data, 13 * 11 * 3));
}

TEST(PngDecode, DamagedStreamsFail)
{
  const Bytes good = encode_png_rgb(16, 16, pattern_rgb(16, 16), false);
  Owned check;
  ASSERT_TRUE(decode(good, check.result));

  std::vector<std::pair<const char*, Bytes>> bad;
  bad.push_back({"empty", Bytes(good.begin(), good.begin() + 8)});
  bad.push_back({"header only", Bytes(good.begin(), good.begin() + 33)});
  bad.push_back({"cut in the image data", Bytes(good.begin(), good.begin() + static_cast<long>(good.size() / 2))});
  bad.push_back({"no end chunk", Bytes(good.begin(), good.end() - 12)});
  Bytes crc = good;
  crc[8 + 4 + 4 + 13 + 2] ^= 0x40; // a byte of the IHDR CRC
  bad.push_back({"IHDR CRC", crc});
  Bytes idat_crc = good;
  // The stream ends with the IDAT CRC and the 12-byte IEND chunk; flip the CRC's last byte.
  if (idat_crc.size() > 64)
    idat_crc[idat_crc.size() - 13] ^= 0x01;
  bad.push_back({"IDAT CRC", idat_crc});
  Bytes garbage(good.size());
  for (size_t i = 0; i < garbage.size(); ++i)
    garbage[i] = static_cast<uint8_t>(i * 131 + 7);
  bad.push_back({"garbage", garbage});
  for (auto& c : bad) {
    Owned o;
    EXPECT_FALSE(decode(c.second, o.result)) << c.first;
    EXPECT_EQ(o.result.image.data, nullptr) << c.first;
  }
}

TEST(PngDecode, AbsurdDimensionsFail)
{
  // Valid headers claiming far more pixels than the tiny image stream behind them holds.
  PngSpec spec;
  spec.width = 4;
  spec.height = 4;
  spec.color_type = 2;
  spec.rows = pattern_rgb(4, 4);
  const Bytes small = encode_png(spec);
  const uint32_t sizes[][2] = {{1000000, 1000000}, {16000, 16000}, {4, 0x7FFFFFFF}};
  for (const auto& size : sizes) {
    Bytes file = small;
    ASSERT_GT(file.size(), 33u);
    put_be32(file, 16, size[0]);
    put_be32(file, 20, size[1]);
    put_be32(file, 29, static_cast<uint32_t>(crc32(0, file.data() + 12, 17)));
    Owned o;
    EXPECT_FALSE(decode(file, o.result)) << size[0] << " x " << size[1];
  }
}

// One chunk as stored: length (the declared one when given), type, payload, CRC.
Bytes png_chunk(const char* type, const Bytes& payload, uint32_t declared_length = 0xFFFFFFFF)
{
  Bytes chunk(8);
  put_be32(chunk, 0, declared_length == 0xFFFFFFFF ? static_cast<uint32_t>(payload.size()) : declared_length);
  std::copy(type, type + 4, chunk.begin() + 4);
  chunk.insert(chunk.end(), payload.begin(), payload.end());
  Bytes crc(4);
  put_be32(crc, 0, static_cast<uint32_t>(crc32(0, chunk.data() + 4, static_cast<uInt>(chunk.size() - 4))));
  chunk.insert(chunk.end(), crc.begin(), crc.end());
  return chunk;
}

// Signature and IHDR, then the given chunks.
Bytes png_file(uint32_t width, uint32_t height, uint8_t bit_depth, uint8_t color_type, const Bytes& rest)
{
  Bytes file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes header(13, 0);
  put_be32(header, 0, width);
  put_be32(header, 4, height);
  header[8] = bit_depth;
  header[9] = color_type;
  const Bytes ihdr = png_chunk("IHDR", header);
  file.insert(file.end(), ihdr.begin(), ihdr.end());
  file.insert(file.end(), rest.begin(), rest.end());
  return file;
}

// Decodes in a fresh process (the death-test child runs this binary anew, so its peak
// address space starts small) and checks that the decode fails without the peak growing
// by 128 MB: no large buffer was even reserved.
void expect_refused_without_large_allocation(const Bytes& file, const std::string& what)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        const long long before = process_status_kb("VmPeak");
        Owned o;
        const bool decoded = decode(file, o.result);
        const long long grown = process_status_kb("VmPeak") - before;
        std::fprintf(stderr, "decoded %d, peak address space grew by %lld KB\n", decoded ? 1 : 0, grown);
        std::_Exit(!decoded && before > 0 && grown < 128 * 1024 ? 0 : 1);
      },
      testing::ExitedWithCode(0), "")
      << what;
}

TEST(PngDecodeDeathTest, AncillaryChunksDeclaringAGigabyteAllocateNothing)
{
  // A gray 1 x 1 file cut inside one chunk that declares 1 GiB. The decode never uses these
  // chunks, so libpng skips them instead of allocating their declared size first.
  const char* const types[] = {"tEXt", "zTXt", "iTXt", "pCAL", "sCAL", "sPLT", "eXIf", "iCCP", "hIST"};
  for (const char* type : types) {
    Bytes head = png_chunk(type, {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 'x', 'y'}, 0x40000000);
    head.resize(head.size() - 4); // cut before the CRC
    const Bytes file = png_file(1, 1, 8, 0, head);
    EXPECT_LT(file.size(), 64u);
    expect_refused_without_large_allocation(file, type);
  }
}

TEST(PngDecodeDeathTest, TinyStreamUnderAHugeOneBitHeaderAllocatesNothing)
{
  // 512 x 393216 at one bit a pixel: 64-byte rows, 24 MB of image data that a 10-byte IDAT
  // cannot inflate to. Refused before the 604 MB of decoded rows are reserved.
  Bytes idat(16);
  uLongf idat_size = static_cast<uLongf>(idat.size());
  const Bytes zeros(4, 0);
  ASSERT_EQ(compress2(idat.data(), &idat_size, zeros.data(), static_cast<uLong>(zeros.size()), 9), Z_OK);
  idat.resize(idat_size);
  Bytes rest = png_chunk("IDAT", idat);
  const Bytes end = png_chunk("IEND", {});
  rest.insert(rest.end(), end.begin(), end.end());
  expect_refused_without_large_allocation(png_file(512, 393216, 1, 0, rest), "1-bit 512 x 393216");
}

TEST(PngDecode, UnusedChunksAreSkippedAndGammaStillApplies)
{
  // Text chunks before and after the image data of a good file are passed over; gAMA,
  // tRNS and the palette still take effect.
  PngSpec spec;
  spec.width = 2;
  spec.height = 1;
  spec.color_type = 3;
  spec.palette = {255, 0, 0, 0, 0, 255};
  spec.trns = {0};
  spec.gamma = 1.0;
  spec.rows = {0, 1};
  const Bytes plain = encode_png(spec);
  const Bytes text = png_chunk("tEXt", {'T', 'i', 't', 'l', 'e', 0, 'x'});
  const Bytes comment = png_chunk("tEXt", {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 'y'});
  Bytes file(plain.begin(), plain.begin() + 33);
  file.insert(file.end(), text.begin(), text.end());
  file.insert(file.end(), plain.begin() + 33, plain.end() - 12);
  file.insert(file.end(), comment.begin(), comment.end());
  file.insert(file.end(), plain.end() - 12, plain.end());
  Owned a, b;
  ASSERT_TRUE(decode(plain, a.result));
  ASSERT_TRUE(decode(file, b.result));
  ASSERT_EQ(a.result.decoded_bytes_per_pixel, 4);
  ASSERT_EQ(b.result.decoded_bytes_per_pixel, 4);
  EXPECT_EQ(Bytes(a.result.image.data, a.result.image.data + 8), Bytes(b.result.image.data, b.result.image.data + 8));
  EXPECT_EQ(b.result.image.data[3], 0);   // tRNS
  EXPECT_EQ(b.result.image.data[4 + 3], 255);
}

} // namespace
