// Conformance on files nobody on the project made: the PngSuite and libjpeg-turbo's test
// images, read from the shared test data beside the repository.
#include "ImageTestSupport.h"
#include "JpegDecode.h"
#include "JpgImportC.h"
#include "PngDecode.h"
#include "PngImportC.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

const std::string TESTDATA = KOLVANE_TESTDATA_DIR;

std::vector<std::string> files_in(const std::string& dir, const std::string& extension)
{
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(dir, error)) {
    if (entry.path().extension() == extension)
      names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Reads a binary PPM (P6, maxval 255) into top-down RGB.
bool read_ppm(const std::string& path, int& width, int& height, Bytes& rgb)
{
  const Bytes file = read_file(path);
  size_t at = 0;
  auto token = [&]() {
    std::string t;
    while (at < file.size()) {
      const char c = static_cast<char>(file[at]);
      if (c == '#') {
        while (at < file.size() && file[at] != '\n')
          ++at;
      } else if (std::isspace(static_cast<unsigned char>(c))) {
        if (!t.empty())
          break;
        ++at;
      } else {
        t += c;
        ++at;
      }
    }
    return t;
  };
  if (token() != "P6")
    return false;
  width = std::atoi(token().c_str());
  height = std::atoi(token().c_str());
  if (token() != "255")
    return false;
  ++at; // the single whitespace after maxval
  const size_t size = static_cast<size_t>(width) * height * 3;
  if (width <= 0 || height <= 0 || file.size() < at + size)
    return false;
  rgb.assign(file.begin() + static_cast<long>(at), file.begin() + static_cast<long>(at + size));
  return true;
}

class Conformance : public ::testing::Test {
protected:
  void SetUp() override { set_max_texture_size(4096); }
  void TearDown() override { set_max_texture_size(0); }
};

TEST_F(Conformance, PngSuite)
{
  const std::string dir = TESTDATA + "/png/pngsuite";
  const std::vector<std::string> names = files_in(dir, ".png");
  if (names.empty())
    GTEST_SKIP() << "the PngSuite is not available under " << dir;

  int valid = 0, corrupt = 0;
  for (const std::string& name : names) {
    const std::string path = dir + "/" + name;
    const Bytes file = read_file(path);
    PngImportC importer;
    const bool loaded = importer.load_file(path.c_str(), nullptr);
    if (name[0] == 'x') {
      ++corrupt;
      EXPECT_FALSE(loaded) << name;
      EXPECT_STREQ(importer.get_info(), "error loading file") << name;
      // Stored in a document without its signature, the rest must not load either,
      // except where only the signature was damaged.
      const bool signature_damage = name.compare(0, 3, "xs1") == 0 || name.compare(0, 3, "xs2") == 0 ||
                                    name.compare(0, 3, "xs4") == 0 || name.compare(0, 3, "xs7") == 0 ||
                                    name.compare(0, 3, "xcr") == 0 || name.compare(0, 3, "xlf") == 0;
      if (!signature_damage) {
        PngImportC stored;
        Bytes settings(31, 0);
        const double gamma = 1.0;
        settings[1] = 0xFE;
        std::memcpy(&settings[2], &gamma, 8);
        settings[10] = 1;
        EXPECT_EQ(load_object(stored, importer_document(name, settings, Bytes(file.begin() + 8, file.end()))), 6)
            << name;
      }
      continue;
    }
    ++valid;
    ASSERT_TRUE(loaded) << name;
    EXPECT_STRNE(importer.get_info(), "error loading file") << name;

    // The same document loads back.
    PngImportC reloaded;
    EXPECT_EQ(load_object(reloaded, save_one_chunk(importer)), 0) << name;

    // Pixels match a plain libpng decode to 8-bit RGBA; the alpha only where the decode has
    // an alpha channel (a gray or RGB file's transparency chunk does not give it one).
    int width = 0, height = 0;
    Bytes reference;
    ASSERT_TRUE(reference_png_rgba(file, width, height, reference)) << name;
    PngDecodeSettings settings;
    settings.orientation = 0;
    PngDecodeResult result;
    ASSERT_TRUE(decode_png_memory(file.data() + 8, file.size() - 8, settings, result)) << name;
    ASSERT_EQ(result.image.width, width) << name;
    ASSERT_EQ(result.image.height, height) << name;
    const int bpp = result.decoded_bytes_per_pixel;
    int mismatches = 0;
    for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
      const uint8_t* got = result.image.data + i * bpp;
      const uint8_t* want = &reference[i * 4];
      if (got[0] != want[0] || got[1] != want[1] || got[2] != want[2] || (bpp == 4 && got[3] != want[3]))
        ++mismatches;
    }
    EXPECT_EQ(mismatches, 0) << name;
    result.image.free_pixels();
  }
  EXPECT_EQ(corrupt, 14);
  EXPECT_GT(valid, 150);
}

// Largest difference between two top-down RGB images of the same size.
int worst_difference(const Bytes& a, const Bytes& b)
{
  int worst = a.size() == b.size() ? 0 : 256;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    worst = std::max(worst, std::abs(a[i] - b[i]));
  return worst;
}

// Decodes through the importer's decoder and turns the bottom-up rows top-down.
bool decode_top_down(const std::string& path, int& width, int& height, Bytes& rgb)
{
  const Bytes file = read_file(path);
  RawImageC image;
  if (!decode_jpeg_memory(file.data(), file.size(), image))
    return false;
  width = image.width;
  height = image.height;
  const size_t row = static_cast<size_t>(width) * 3;
  rgb.resize(row * height);
  for (int y = 0; y < height; ++y)
    std::memcpy(&rgb[static_cast<size_t>(y) * row], image.data + static_cast<size_t>(height - 1 - y) * row, row);
  image.free_pixels();
  return true;
}

TEST_F(Conformance, LibjpegTurboTestImages)
{
  const std::string dir = TESTDATA + "/jpeg";
  if (!fs::exists(dir + "/testorig.jpg"))
    GTEST_SKIP() << "libjpeg-turbo's test images are not available under " << dir;

  // Every 8-bit file loads through the importer with its own size.
  struct Expected {
    const char* name;
    int width, height;
  } loadable[] = {{"testorig.jpg", 227, 149}, {"testimgint.jpg", 227, 149}, {"testimgp.jpg", 227, 149},
                  {"testimgari.jpg", 227, 149}, {"testimgflt.jpg", 227, 149}, {"testimgfst100.jpg", 227, 149},
                  {"testimggray.jpg", 227, 149}, {"testimgcrop.jpg", 124, 92}};
  for (const Expected& e : loadable) {
    JpgImportC importer;
    ASSERT_TRUE(importer.load_file((dir + "/" + e.name).c_str(), nullptr)) << e.name;
    EXPECT_EQ(importer.get_width(), static_cast<float>(e.width)) << e.name;
    EXPECT_EQ(importer.get_height(), static_cast<float>(e.height)) << e.name;
    EXPECT_EQ(std::string(importer.get_info()).compare(0, 4, "RGB "), 0) << e.name;
  }

  // testorig.ppm is the reference decode of testorig.jpg.
  int rw = 0, rh = 0, w = 0, h = 0;
  Bytes reference, decoded;
  ASSERT_TRUE(read_ppm(dir + "/testorig.ppm", rw, rh, reference));
  ASSERT_TRUE(decode_top_down(dir + "/testorig.jpg", w, h, decoded));
  ASSERT_EQ(w, rw);
  ASSERT_EQ(h, rh);
  EXPECT_LE(worst_difference(decoded, reference), 3);

  // The progressive and the arithmetic-coded files carry the coefficients of the baseline
  // integer-DCT file: their pixels must agree with its decode.
  Bytes baseline;
  ASSERT_TRUE(decode_top_down(dir + "/testimgint.jpg", w, h, baseline));
  for (const char* name : {"testimgp.jpg", "testimgari.jpg"}) {
    Bytes other;
    ASSERT_TRUE(decode_top_down(dir + "/" + name, w, h, other)) << name;
    EXPECT_LE(worst_difference(other, baseline), 3) << name;
  }

  // A grayscale file comes out as gray RGB.
  Bytes gray;
  ASSERT_TRUE(decode_top_down(dir + "/testimggray.jpg", w, h, gray));
  for (size_t i = 0; i < gray.size(); i += 3)
    ASSERT_TRUE(gray[i] == gray[i + 1] && gray[i] == gray[i + 2]) << "pixel " << i / 3;

  // 12-bit files are refused cleanly by this 8-bit decoder.
  for (const char* name : {"testorig12.jpg", "monkey12.jpg"}) {
    JpgImportC importer;
    EXPECT_FALSE(importer.load_file((dir + "/" + name).c_str(), nullptr)) << name;
    EXPECT_STREQ(importer.get_info(), "error loading file") << name;
    JpgImportC stored;
    Bytes settings(21, 0);
    settings[1] = 0xFF;
    EXPECT_EQ(load_object(stored, importer_document(name, settings, read_file(dir + "/" + name))), 6) << name;
  }
}

} // namespace
