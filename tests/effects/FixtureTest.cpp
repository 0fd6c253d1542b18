// Small committed images made by another encoder: 16-bit gray and RGBA, an interlaced
// palette with transparency, progressive, gray and CMYK JPEG.
#include "ImageTestSupport.h"
#include "JpgImportC.h"
#include "PngDecode.h"
#include "PngImportC.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Fixture files are found under the source tree named by the build's directory macro, so the tests
// do not depend on the working directory.
const std::string FIXTURES = std::string(KOLVANE_SOURCE_DIR) + "/tests/effects/fixtures/";

class Fixtures : public ::testing::Test {
protected:
  // Each test runs with the texture size limit at 4096 and sets it back to 0 afterwards, so the
  // limit set here does not carry over into later tests in the same process.
  void SetUp() override { set_max_texture_size(4096); }
  void TearDown() override { set_max_texture_size(0); }
};

TEST_F(Fixtures, PngFilesLoadAndMatchAPlainDecode)
{
  struct Case {
    const char* name;
    const char* info_start;
    int color_type;
  } cases[] = {{"gray16.png", "GRAY 20x12x16 |", 0},
               {"rgba16.png", "RGBA 8x8x64 |", 6},
               {"palette_trns_interlaced.png", "PAL 24x24 |", 3}};
  for (const Case& c : cases) {
    const std::string path = FIXTURES + c.name;
    PngImportC importer;
    ASSERT_TRUE(importer.load_file(path.c_str(), nullptr)) << c.name;
    // rfind with position 0 is a starts-with test: only the leading part of the info text is
    // checked, e.g. "GRAY 20x12x16 |" for the 16-bit gray fixture.
    EXPECT_EQ(std::string(importer.get_info()).rfind(c.info_start, 0), 0u) << importer.get_info();
    EXPECT_EQ(importer.get_color_type(), c.color_type) << c.name;

    const Bytes file = read_file(path);
    int width = 0, height = 0;
    Bytes reference;
    // The expected pixels come from libpng itself, expanded to 8-bit RGBA rows of four bytes per
    // pixel.
    ASSERT_TRUE(reference_png_rgba(file, width, height, reference)) << c.name;
    PngDecodeSettings settings;
    settings.orientation = 0;
    PngDecodeResult result;
    // The decoder is handed the data after the 8-byte PNG signature; with orientation 0 the test
    // expects decoded pixel i to be reference pixel i.
    ASSERT_TRUE(decode_png_memory(file.data() + 8, file.size() - 8, settings, result)) << c.name;
    const int bpp = result.decoded_bytes_per_pixel;
    for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
      const uint8_t* got = result.image.data + i * bpp;
      const uint8_t* want = &reference[i * 4];
      // A 3-byte result has no alpha channel, so its alpha is compared as opaque 255.
      ASSERT_TRUE(got[0] == want[0] && got[1] == want[1] && got[2] == want[2] && (bpp == 3 ? 255 : got[3]) == want[3])
          << c.name << " pixel " << i;
    }
    result.image.free_pixels();
  }
}

TEST_F(Fixtures, PaletteTransparencyIsAlphaOnlyInAlphaMode)
{
  const std::string path = FIXTURES + "palette_trns_interlaced.png";
  PngImportC alpha;
  ASSERT_TRUE(alpha.load_file(path.c_str(), nullptr));
  ASSERT_EQ(alpha.get_raw_image().alpha_bits, 8);
  const uint8_t* p = static_cast<const uint8_t*>(alpha.get_pixels());
  // 24 x 24 fitted to 32 x 32; memory row 31 is the top: the blue square is opaque there,
  // the transparent background shows at the bottom-right corner.
  const uint8_t* top_left = p + (31 * 32 + 0) * 4;
  EXPECT_EQ(top_left[2], 255);
  EXPECT_EQ(top_left[3], 255);
  // Memory row 0, column 31 is the bottom-right pixel, where the palette's transparent entry must
  // give alpha 0.
  EXPECT_EQ(p[(0 * 32 + 31) * 4 + 3], 0);

  PngImportC solid;
  // Mode -1 drops the tRNS transparency: the same file then loads with no alpha bits and its info
  // text reports T:SOLID.
  solid.set_transparency_mode(-1);
  ASSERT_TRUE(solid.load_file(path.c_str(), nullptr));
  EXPECT_EQ(solid.get_raw_image().alpha_bits, 0);
  EXPECT_NE(std::string(solid.get_info()).find("T:SOLID"), std::string::npos);
}

TEST_F(Fixtures, JpegFilesLoadWithTheirColours)
{
  struct Case {
    const char* name;
    int width, height;
    int top[3], bottom[3];
  } cases[] = {{"progressive.jpg", 24, 16, {255, 0, 0}, {0, 0, 255}},
               {"gray.jpg", 16, 16, {255, 255, 255}, {0, 0, 0}},
               {"cmyk.jpg", 16, 16, {255, 0, 0}, {0, 0, 255}}};
  for (const Case& c : cases) {
    JpgImportC importer;
    ASSERT_TRUE(importer.load_file((FIXTURES + c.name).c_str(), nullptr)) << c.name;
    EXPECT_EQ(importer.get_width(), static_cast<float>(c.width));
    EXPECT_EQ(importer.get_height(), static_cast<float>(c.height));
    // Pixels are 3 bytes each and a row spans the texture width; the test expects the image's top
    // colour in the texture's last memory row and its bottom colour in the first.
    const uint8_t* p = static_cast<const uint8_t*>(importer.get_pixels());
    const int tw = importer.get_texture_width();
    const int th = importer.get_texture_height();
    const uint8_t* bottom = p;                                    // first memory row
    const uint8_t* top = p + static_cast<size_t>(th - 1) * tw * 3; // last memory row
    for (int k = 0; k < 3; ++k) {
      // A tolerance of 24 per channel absorbs lossy JPEG coding and, for the gray and CMYK files,
      // the conversion to RGB.
      EXPECT_NEAR(top[k], c.top[k], 24) << c.name << " top " << k;
      EXPECT_NEAR(bottom[k], c.bottom[k], 24) << c.name << " bottom " << k;
    }
  }
}

} // namespace
