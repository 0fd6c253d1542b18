// The two image importers without drawing: stored settings, information strings, texture
// sizes, and damaged input.
#include "ImageTestSupport.h"
#include "JpgImportC.h"
#include "PngImportC.h"

#include "BuiltinClassIds.h"
#include "registry/ClassDescC.h"
#include "registry/WellKnownIds.h"
#include "stream/ChunkReaderC.h"
#include "stream/ChunkWriterC.h"
#include "TempDir.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>

namespace {

// Drops the 8-byte PNG signature, because the importers store and read PNG data starting at the
// first chunk (see the count check below). Input shorter than 8 bytes gives an empty result, which
// the damaged-input cases treat as a failed load.
Bytes without_signature(const Bytes& png)
{
  return png.size() >= 8 ? Bytes(png.begin() + 8, png.end()) : Bytes();
}

// Formats a byte count the way the information strings show sizes, as kilobytes with two decimals;
// for example, 1536 bytes gives "1.50".
std::string kilobytes(double bytes)
{
  char text[32];
  std::snprintf(text, sizeof(text), "%.2f", bytes / 1024.0);
  return text;
}

// Scoped limit on the texture size the importers may pick. The destructor puts 0 back so that a
// limit set in one test does not carry over into later tests.
class MaxTextureSize {
public:
  explicit MaxTextureSize(int size) { set_max_texture_size(size); }
  ~MaxTextureSize() { set_max_texture_size(0); }
};

TEST(Importers, DescriptorsDescribeTheTwoClasses)
{
  PluginClass::ClassDescC* jpg = get_jpg_import_desc();
  PluginClass::ClassDescC* png = get_png_import_desc();
  EXPECT_STREQ(jpg->get_name(), "JPG Image ");
  EXPECT_STREQ(png->get_name(), "PNG Image ");
  EXPECT_EQ(jpg->get_class_type(), 2);
  EXPECT_EQ(png->get_class_type(), 2);
  EXPECT_EQ(jpg->get_class_id(), ClassIdentC(0x12C4AA06, 0xEA423B32));
  EXPECT_EQ(png->get_class_id(), ClassIdentC(0x12C4AA04, 0xEA423B31));
  EXPECT_EQ(jpg->get_super_class_id(), SC_IMAGE);
  EXPECT_EQ(png->get_super_class_id(), SC_IMAGE);
  EXPECT_STREQ(png->get_description(), "Importer for PNG images based on glPNG");
  EXPECT_STREQ(jpg->get_help_filename(), "res://jpghelp.html");
  EXPECT_STREQ(png->get_help_filename(), "res://pnghelp.html");
  ASSERT_EQ(jpg->get_extension_count(), 3);
  EXPECT_STREQ(jpg->get_extension(0), "jpg");
  EXPECT_STREQ(jpg->get_extension(1), "jif");
  EXPECT_STREQ(jpg->get_extension(2), "jpeg");
  EXPECT_EQ(jpg->get_extension(3), nullptr);
  ASSERT_EQ(png->get_extension_count(), 1);
  EXPECT_STREQ(png->get_extension(0), "png");
  EXPECT_EQ(png->get_extension(-1), nullptr);
  // Each descriptor's fresh instance is not loaded yet, so its information string is already the
  // error text. Instances are freed through release().
  for (PluginClass::ClassDescC* desc : {jpg, png}) {
    ASSERT_EQ(desc->get_required_device_count(), 1);
    EXPECT_EQ(desc->get_required_device(0), CID_OPENGL_DEVICE);
    EXPECT_EQ(desc->get_required_device(1), CID_NONE);
    ObjectRootC* object = desc->create_instance();
    ImageImportableC* image = static_cast<ImageImportableC*>(object);
    EXPECT_EQ(image->get_class_id(), desc->get_class_id());
    EXPECT_EQ(image->get_super_class_id(), SC_IMAGE);
    EXPECT_EQ(image->get_default_effect(), CID_X_IMAGE);
    EXPECT_EQ(image->get_duration(nullptr), -1);
    EXPECT_EQ(image->get_start_label(nullptr), 0.0f);
    EXPECT_STREQ(image->get_info(), "error loading file");
    object->release();
  }
  PngImportC png_object;
  JpgImportC jpg_object;
  EXPECT_STREQ(png_object.get_class_name(), "PNG Image");
  EXPECT_STREQ(jpg_object.get_class_name(), "JPG Image");
  // The two importers start with different transparency modes. In the information strings below,
  // -2 shows as T:ALPHA and -1 as T:SOLID.
  EXPECT_EQ(png_object.get_transparency_mode(), -2);
  EXPECT_EQ(jpg_object.get_transparency_mode(), -1);
  EXPECT_EQ(png_object.get_gamma(), 1.0);
  EXPECT_EQ(png_object.get_orientation(), 1);
}

TEST(Importers, PngSettingsAndFileDataAsStored)
{
  TempDir dir;
  // 256x256 RGBA pixels, all bytes 0x80, written as a real file so that load_file goes through the
  // disk path.
  Bytes rgba(256 * 256 * 4, 0x80);
  const Bytes file = encode_png_rgb(256, 256, rgba, true);
  ASSERT_TRUE(write_file(dir.file("a.png"), file));
  PngImportC importer;
  ASSERT_TRUE(importer.load_file(dir.file("a.png").c_str(), nullptr));
  const Bytes document = save_one_chunk(importer);

  const Bytes expected = {0x00, 0xFE, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00,
                          0x00, 0x00, 0x06, 0x00, 0x00, 0x00, 0x04, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00};
  // After load_file, the 0x2000 sub-chunk holds the whole 31-byte PNG settings payload, byte for
  // byte.
  EXPECT_EQ(importer_chunk_payload(document, 0x2000), expected);

  const Bytes data = importer_chunk_payload(document, 0x3000);
  ASSERT_GE(data.size(), 12u);
  // The count is little-endian. The top byte is cast to uint32_t first so that shifting it by 24
  // cannot land in an int's sign bit.
  const uint32_t count = data[0] | (data[1] << 8) | (data[2] << 16) | (static_cast<uint32_t>(data[3]) << 24);
  // The count is the file size minus 8, so the signature is not stored. Bytes 4..11 must therefore
  // be the IHDR length (13, big-endian) and type.
  EXPECT_EQ(count, file.size() - 8);
  EXPECT_EQ(data.size(), count + 4);
  const Bytes head = {0x00, 0x00, 0x00, 0x0D, 'I', 'H', 'D', 'R'};
  EXPECT_EQ(Bytes(data.begin() + 4, data.begin() + 12), head);

  const Bytes name = importer_chunk_payload(document, 0x1000);
  const std::string path = dir.file("a.png");
  // The name chunk is two leading bytes followed by the path characters, with no terminator.
  ASSERT_EQ(name.size(), 2 + path.size());
  EXPECT_EQ(std::string(name.begin() + 2, name.end()), path);
}

TEST(Importers, JpgSettingsAndFileDataAsStored)
{
  TempDir dir;
  const Bytes file = encode_jpeg(256, 256, pattern_rgb(256, 256));
  ASSERT_TRUE(write_file(dir.file("a.jpg"), file));
  JpgImportC importer;
  ASSERT_TRUE(importer.load_file(dir.file("a.jpg").c_str(), nullptr));
  const Bytes document = save_one_chunk(importer);
  const Bytes expected = {0x00, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                          0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00};
  EXPECT_EQ(importer_chunk_payload(document, 0x2000), expected);
  const Bytes data = importer_chunk_payload(document, 0x3000);
  // JPEG data is stored whole after its 4-byte count, so it begins with the FF D8 start-of-image
  // marker, unlike the PNG case.
  ASSERT_EQ(data.size(), file.size() + 4);
  EXPECT_EQ(Bytes(data.begin() + 4, data.end()), file);
  EXPECT_EQ(data[4], 0xFF);
  EXPECT_EQ(data[5], 0xD8);
}

TEST(Importers, SavedImporterLoadsBackWithItsSettings)
{
  PngSpec spec;
  spec.width = 16;
  spec.height = 8;
  spec.color_type = 2;
  spec.rows = pattern_rgb(16, 8);
  PngImportC source;
  // The settings are mipmap -2, transparency 5, gamma 0.8 and orientation 0. The file data is a
  // 16x8 RGB PNG without its signature, as the importer stores it.
  ASSERT_EQ(load_object(source, importer_document("pic.png", png_settings(-2, 5, 0.8, 0), without_signature(encode_png(spec)))), 0);
  // The third component is read back as 300 & 0xFF = 44, so each stencil component keeps only one
  // byte.
  source.set_stencil_color(1, 2, 300);
  ASSERT_TRUE(source.is_loaded());

  PngImportC copy;
  ASSERT_EQ(load_object(copy, save_one_chunk(source)), 0);
  EXPECT_TRUE(copy.is_loaded());
  EXPECT_STREQ(copy.get_filename(), "pic.png");
  EXPECT_EQ(copy.get_mipmap_mode(), -2);
  EXPECT_EQ(copy.get_transparency_mode(), 5);
  EXPECT_EQ(copy.get_gamma(), 0.8);
  EXPECT_EQ(copy.get_orientation(), 0);
  EXPECT_EQ(copy.get_stencil_color()[0], 1);
  EXPECT_EQ(copy.get_stencil_color()[2], 300 & 0xFF);
  EXPECT_STREQ(copy.get_info(), source.get_info());
  // Saving the reloaded copy gives the identical document, so a load followed by a save loses no
  // field.
  EXPECT_EQ(save_one_chunk(copy), save_one_chunk(source));

  JpgImportC jpg;
  ASSERT_EQ(load_object(jpg, importer_document("pic.jpg", jpg_settings(-1, 7), encode_jpeg(8, 8, pattern_rgb(8, 8)))), 0);
  JpgImportC jpg_copy;
  ASSERT_EQ(load_object(jpg_copy, save_one_chunk(jpg)), 0);
  EXPECT_EQ(jpg_copy.get_mipmap_mode(), -1);
  EXPECT_EQ(jpg_copy.get_transparency_mode(), 7);
  EXPECT_EQ(save_one_chunk(jpg_copy), save_one_chunk(jpg));
}

TEST(Importers, LongFileNamesAreSavedCut)
{
  JpgImportC jpg;
  const std::string name(300, 'n');
  ASSERT_EQ(load_object(jpg, importer_document(name, jpg_settings(0, -1), encode_jpeg(8, 8, pattern_rgb(8, 8)))), 0);
  EXPECT_EQ(std::string(jpg.get_filename()), name);
  const Bytes stored = importer_chunk_payload(save_one_chunk(jpg), 0x1000);
  // In memory the 300-character name stays whole, but the saved name chunk holds only 2 + 255
  // bytes, so saving cuts the name to 255 characters.
  EXPECT_EQ(stored.size(), 2u + 255u);
}

TEST(Importers, TextureSizeRule)
{
  {
    MaxTextureSize limit(4096);
    JpgImportC jpg;
    ASSERT_EQ(load_object(jpg, importer_document("a.jpg", jpg_settings(0, -1), encode_jpeg(640, 480, pattern_rgb(640, 480)))), 0);
    // get_width and get_height report the source size. Only the texture size is rounded.
    EXPECT_EQ(jpg.get_width(), 640.0f);
    EXPECT_EQ(jpg.get_height(), 480.0f);
    // Each side is rounded up to a power of two: 640 becomes 1024 and 480 becomes 512. The pitch
    // equals the texture width in pixels.
    EXPECT_EQ(jpg.get_texture_width(), 1024);
    EXPECT_EQ(jpg.get_texture_height(), 512);
    EXPECT_EQ(jpg.get_pitch(), 1024);
    EXPECT_EQ(jpg.get_bits_per_pixel(), 24);
    EXPECT_NE(jpg.get_pixels(), nullptr);
  }
  {
    MaxTextureSize limit(256);
    PngImportC png;
    ASSERT_EQ(load_object(png, importer_document("a.png", png_settings(0, -2),
                                                 without_signature(encode_png_rgb(300, 100, pattern_rgb(300, 100), false)))),
              0);
    EXPECT_EQ(png.get_width(), 300.0f);
    // With a cap of 256, a width of 300 would round up to 512, so it is held at 256. A height of
    // 100 rounds to 128, which is under the cap, so the aspect ratio is not kept.
    EXPECT_EQ(png.get_texture_width(), 256);
    EXPECT_EQ(png.get_texture_height(), 128);
  }
}

TEST(Importers, FittedPixelsAreTheNearestSourcePixels)
{
  MaxTextureSize limit(4096);
  // 3 x 2 RGB, top-down: row 0 = (1,1,1) (2,2,2) (3,3,3), row 1 = (4,4,4) (5,5,5) (6,6,6).
  Bytes rgb;
  for (int v = 1; v <= 6; ++v)
    rgb.insert(rgb.end(), {static_cast<uint8_t>(v), static_cast<uint8_t>(v), static_cast<uint8_t>(v)});
  PngImportC png;
  ASSERT_EQ(load_object(png, importer_document("a.png", png_settings(0, -2), without_signature(encode_png_rgb(3, 2, rgb, false)))), 0);
  // 3x2 becomes a 4x2 texture: the width rounds up and the height 2 is already a power of two.
  ASSERT_EQ(png.get_texture_width(), 4);
  ASSERT_EQ(png.get_texture_height(), 2);
  const uint8_t* p = static_cast<const uint8_t*>(png.get_pixels());
  // Bottom-up: the first row in memory is the image's bottom row.
  const uint8_t expected[] = {4, 4, 5, 6, 1, 1, 2, 3};
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(p[i * 3], expected[i]) << i;
}

TEST(Importers, InformationStrings)
{
  MaxTextureSize limit(4096);
  const Bytes rgba_file = without_signature(encode_png_rgb(256, 256, Bytes(256 * 256 * 4, 0x40), true));
  const std::string rgba_kb = kilobytes(static_cast<double>(rgba_file.size()));
  PngSpec gray;
  gray.width = 8;
  gray.height = 8;
  gray.color_type = 0;
  gray.rows.assign(64, 0x77);
  const Bytes gray_file = without_signature(encode_png(gray));
  gray.trns = {0, 0x77};
  const Bytes gray_trns_file = without_signature(encode_png(gray));
  PngSpec rgb;
  rgb.width = 8;
  rgb.height = 8;
  rgb.color_type = 2;
  rgb.rows.assign(64 * 3, 0x30);
  rgb.trns = {0, 0x30, 0, 0x30, 0, 0x30};
  const Bytes rgb_trns_file = without_signature(encode_png(rgb));
  PngSpec pal;
  pal.width = 5;
  pal.height = 3;
  pal.color_type = 3;
  pal.palette = {1, 2, 3};
  pal.rows.assign(15, 0);
  const Bytes pal_file = without_signature(encode_png(pal));
  const Bytes jpg100 = encode_jpeg(100, 100, pattern_rgb(100, 100));
  const Bytes jpg256x64 = encode_jpeg(256, 64, pattern_rgb(256, 64));

  // Each case gives the expected layout: format and source size with bits per pixel, file
  // kilobytes, texture memory kilobytes, texture size, mipmap level count (M) and transparency
  // name (T).
  struct Case {
    const char* what;
    bool png;
    Bytes settings;
    const Bytes* file;
    std::string expected;
  } cases[] = {
      {"RGBA, ALPHA", true, png_settings(0, -2), &rgba_file,
       "RGBA 256x256x32 | " + rgba_kb + "KB | 256.00KB | 256x256 M:1 T:ALPHA"},
      {"RGBA, SOLID", true, png_settings(0, -1), &rgba_file,
       "RGB 256x256x32 | " + rgba_kb + "KB | 256.00KB | 256x256 M:1 T:SOLID"},
      {"gray", true, png_settings(0, -2), &gray_file,
       "GRAY 8x8x8 | " + kilobytes(static_cast<double>(gray_file.size())) + "KB | 0.06KB | 8x8 M:1 T:ALPHA"},
      {"palette", true, png_settings(-1, 2), &pal_file,
       "PAL 5x3 | " + kilobytes(static_cast<double>(pal_file.size())) + "KB | 0.04KB | 8x4 M:3 T:BLEND2"},
      {"JPEG BLEND3", false, jpg_settings(0, 3), &jpg100,
       "RGB 100x100x24 | " + kilobytes(static_cast<double>(jpg100.size())) + "KB | 48.00KB | 128x128 M:1 T:BLEND3"},
      {"JPEG mipmaps", false, jpg_settings(-1, -1), &jpg256x64,
       "RGB 256x64x24 | " + kilobytes(static_cast<double>(jpg256x64.size())) + "KB | 64.00KB | 256x64 M:7 T:SOLID"},
      // Any mipmap mode other than 0 counts the levels, also a stored odd value.
      {"JPEG with values out of range", false, jpg_settings(5, 42), &jpg100,
       "RGB 100x100x24 | " + kilobytes(static_cast<double>(jpg100.size())) + "KB | 64.00KB | 128x128 M:8 T:?"},
      {"JPEG mipmap mode 1", false, jpg_settings(1, -1), &jpg100,
       "RGB 100x100x24 | " + kilobytes(static_cast<double>(jpg100.size())) + "KB | 64.00KB | 128x128 M:8 T:SOLID"},
      // A transparency chunk gives gray and RGB files no alpha channel.
      {"gray with tRNS", true, png_settings(0, -2), &gray_trns_file,
       "GRAY 8x8x8 | " + kilobytes(static_cast<double>(gray_trns_file.size())) + "KB | 0.06KB | 8x8 M:1 T:ALPHA"},
      {"RGB with tRNS", true, png_settings(0, -2), &rgb_trns_file,
       "RGB 8x8x24 | " + kilobytes(static_cast<double>(rgb_trns_file.size())) + "KB | 0.19KB | 8x8 M:1 T:ALPHA"},
      {"JPEG alpha function", false, jpg_settings(-2, -3), &jpg100,
       "RGB 100x100x24 | " + kilobytes(static_cast<double>(jpg100.size())) + "KB | 64.00KB | 128x128 M:8 T:"},
  };
  // Both importers are built each round, but only the one picked by c.png is loaded, through the
  // shared TextureImportC base.
  for (const Case& c : cases) {
    PngImportC png;
    JpgImportC jpg;
    TextureImportC& importer = c.png ? static_cast<TextureImportC&>(png) : static_cast<TextureImportC&>(jpg);
    ASSERT_EQ(load_object(importer, importer_document("x", c.settings, *c.file)), 0) << c.what;
    EXPECT_EQ(std::string(importer.get_info()), c.expected) << c.what;
  }
}

TEST(Importers, DamagedInputFailsWithSixAndShowsTheError)
{
  const Bytes png = without_signature(encode_png_rgb(64, 64, pattern_rgb(64, 64), false));
  const Bytes jpg = encode_jpeg(64, 64, pattern_rgb(64, 64));
  Bytes png_crc = png;
  // In a file without its signature, the IHDR CRC starts after 4 length bytes, 4 type bytes and 13
  // data bytes.
  png_crc[4 + 4 + 13] ^= 0x01; // first byte of the IHDR CRC
  // A repeatable byte pattern that is neither a PNG nor a JPEG.
  Bytes garbage(3000);
  for (size_t i = 0; i < garbage.size(); ++i)
    garbage[i] = static_cast<uint8_t>((i * 7919) >> 3);
  Bytes huge_png = png;
  // IHDR data starts at offset 8. The width 64 (00 00 00 40) becomes 00 0F 00 40, and byte 13
  // changes the height the same way.
  huge_png[8] = 0x00;
  huge_png[9] = 0x0F; // width 0x000F0040 = 983104
  huge_png[13] = 0x0F; // height likewise
  // The CRC is recomputed over the type and data (4 + 13 = 17 bytes from offset 4) and written
  // big-endian at offset 21, so only the dimensions are wrong and the checksum is not.
  const uint32_t crc = static_cast<uint32_t>(crc32(0, huge_png.data() + 4, 17));
  for (int i = 0; i < 4; ++i)
    huge_png[21 + static_cast<size_t>(i)] = static_cast<uint8_t>(crc >> (24 - 8 * i));
  struct Case {
    const char* what;
    bool is_png;
    Bytes file;
  } cases[] = {
      {"PNG cut in half", true, Bytes(png.begin(), png.begin() + static_cast<long>(png.size() / 2))},
      {"PNG header only", true, Bytes(png.begin(), png.begin() + 25)},
      {"PNG garbage", true, garbage},
      {"PNG with a broken CRC", true, png_crc},
      {"PNG with absurd dimensions", true, huge_png},
      {"PNG with its signature stored", true, encode_png_rgb(4, 4, pattern_rgb(4, 4), false)},
      {"JPEG cut in its headers", false, Bytes(jpg.begin(), jpg.begin() + 100)},
      {"JPEG declaring 16384 x 16384 over an empty scan", false, jpeg_with_empty_scan(16384, 16384)},
      {"JPEG garbage", false, garbage},
      {"JPEG holding a PNG", false, png},
      {"empty PNG", true, Bytes()},
      {"empty JPEG", false, Bytes()},
  };
  for (const Case& c : cases) {
    PngImportC png_importer;
    JpgImportC jpg_importer;
    TextureImportC& importer = c.is_png ? static_cast<TextureImportC&>(png_importer) : static_cast<TextureImportC&>(jpg_importer);
    const Bytes settings = c.is_png ? png_settings(0, -2) : jpg_settings(0, -1);
    // Every damaged case, including empty data, must answer 6 and leave no pixels and no loaded
    // state.
    EXPECT_EQ(load_object(importer, importer_document("bad", settings, c.file)), 6) << c.what;
    EXPECT_FALSE(importer.is_loaded()) << c.what;
    EXPECT_STREQ(importer.get_info(), "error loading file") << c.what;
    EXPECT_EQ(importer.get_pixels(), nullptr) << c.what;
    // Not loaded: saving writes no file-data chunk.
    EXPECT_TRUE(importer_chunk_payload(save_one_chunk(importer), 0x3000).empty()) << c.what;
  }
}

TEST(Importers, JpegCutInTheScanLoadsWhatItHolds)
{
  // libjpeg finishes a file that stops early; the picture shows as far as the data goes.
  const Bytes jpg = encode_jpeg(64, 64, pattern_rgb(64, 64));
  JpgImportC importer;
  EXPECT_EQ(load_object(importer, importer_document("cut", jpg_settings(0, -1),
                                                    Bytes(jpg.begin(), jpg.begin() + static_cast<long>(jpg.size() * 3 / 4)))),
            0);
  EXPECT_TRUE(importer.is_loaded());
  // Only the start of the information string is checked, because the kilobyte fields depend on the
  // encoder's output size.
  EXPECT_NE(std::string(importer.get_info()).find("RGB 64x64x24"), std::string::npos) << importer.get_info();
}

TEST(Importers, RandomlyDamagedFilesLoadOrFailCleanly)
{
  // Flipped bytes and cut ends anywhere in real files: every load answers 0 or 6 and a
  // failed one shows the error (the sanitizer build checks that nothing is read outside).
  PngSpec spec;
  spec.width = 24;
  spec.height = 16;
  spec.color_type = 3;
  for (int i = 0; i < 16; ++i)
    spec.palette.insert(spec.palette.end(), {static_cast<uint8_t>(i * 16), 0, static_cast<uint8_t>(255 - i * 16)});
  spec.trns = {0, 128};
  spec.interlaced = true;
  // One byte per pixel at bit depth 8, with indices cycling 0..15, so every index is within the
  // palette.
  spec.rows.resize(24 * 16);
  for (size_t i = 0; i < spec.rows.size(); ++i)
    spec.rows[i] = static_cast<uint8_t>(i % 16);
  const Bytes png = without_signature(encode_png(spec));
  const Bytes jpg = encode_jpeg(24, 16, pattern_rgb(24, 16), 80, false);
  const Bytes progressive = encode_jpeg(24, 16, pattern_rgb(24, 16), 80, true);

  // A fixed-seed linear congruential generator returning 0..32767, so every run applies the same
  // damage and a failing round can be reproduced from its number.
  uint32_t state = 12345;
  auto next = [&state]() {
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 0x7FFF);
  };
  int loaded = 0, failed = 0;
  for (int round = 0; round < 600; ++round) {
    // Rounds cycle through the PNG, baseline JPEG and progressive JPEG, so each kind gets 200
    // rounds.
    const int kind = round % 3;
    Bytes file = kind == 0 ? png : kind == 1 ? jpg : progressive;
    const int flips = 1 + next() % 4;
    for (int f = 0; f < flips; ++f)
      file[static_cast<size_t>(next()) % file.size()] ^= static_cast<uint8_t>(1 + next() % 255);
    if (next() % 4 == 0)
      file.resize(static_cast<size_t>(next()) % file.size());
    PngImportC png_importer;
    JpgImportC jpg_importer;
    TextureImportC& importer = kind == 0 ? static_cast<TextureImportC&>(png_importer) : static_cast<TextureImportC&>(jpg_importer);
    const int result =
        load_object(importer, importer_document("x", kind == 0 ? png_settings(0, -2) : jpg_settings(0, 3), file));
    ASSERT_TRUE(result == 0 || result == 6) << "round " << round << " answered " << result;
    if (result == 0) {
      ++loaded;
      EXPECT_TRUE(importer.is_loaded());
      EXPECT_NE(importer.get_pixels(), nullptr);
    } else {
      ++failed;
      EXPECT_STREQ(importer.get_info(), "error loading file");
    }
  }
  // Both outcomes must occur, so the damage neither always breaks loading nor never does.
  EXPECT_GT(failed, 0);
  EXPECT_GT(loaded, 0);
}

TEST(Importers, MissingFileDataFailsTheLoad)
{
  ChunkWriterC writer;
  writer.open_memory(DOCUMENT_SIGNATURE, DOCUMENT_SIGNATURE_LENGTH);
  // The outer chunk holds only the name sub-chunk. With no settings and no file data the load
  // answers 6, yet the name is still taken.
  writer.begin_chunk(0x1000, 1);
  writer.begin_chunk(0x1000, 1);
  writer.write_string("a.jpg");
  writer.end_chunk();
  writer.end_chunk();
  JpgImportC jpg;
  EXPECT_EQ(load_object(jpg, writer.get_data()), 6);
  EXPECT_STREQ(jpg.get_filename(), "a.jpg");
}

TEST(Importers, FileDataCountBeyondTheChunkIsAStreamError)
{
  Bytes document = importer_document("a.jpg", jpg_settings(0, -1), encode_jpeg(8, 8, pattern_rgb(8, 8)));
  // Find the file-data chunk's count and make it claim 2 GiB.
  Bytes doc = document;
  const Bytes data = importer_chunk_payload(doc, 0x3000);
  ASSERT_FALSE(data.empty());
  // This relies on the file-data payload being the last bytes of the document.
  const size_t at = doc.size() - data.size();
  // The count is little-endian, so byte 3 set to 0x7F makes it at least 0x7F000000, far past the
  // chunk end. That makes it a stream error (5), not a bad-image error (6).
  doc[at + 3] = 0x7F;
  JpgImportC jpg;
  EXPECT_EQ(load_object(jpg, doc), 5);
  EXPECT_FALSE(jpg.is_loaded());
}

TEST(Importers, UnknownChunksAndVersionsAreSkipped)
{
  const Bytes file = encode_jpeg(8, 8, pattern_rgb(8, 8));
  ChunkWriterC writer;
  writer.open_memory(DOCUMENT_SIGNATURE, DOCUMENT_SIGNATURE_LENGTH);
  writer.begin_chunk(0x1000, 1);
  // An unknown chunk id, which the importer must skip without failing.
  writer.begin_chunk(0x7777, 1);
  writer.write_u32(42);
  writer.end_chunk();
  writer.begin_chunk(0x2000, 2); // a settings version this importer does not know
  writer.write_u8(5);
  writer.end_chunk();
  writer.begin_chunk(0x3000, 1);
  writer.write_u32(static_cast<uint32_t>(file.size()));
  writer.write(file.data(), static_cast<int>(file.size()));
  writer.end_chunk();
  writer.end_chunk();
  JpgImportC jpg;
  EXPECT_EQ(load_object(jpg, writer.get_data()), 0);
  EXPECT_TRUE(jpg.is_loaded());
  // The version-2 settings chunk was skipped, so the mipmap mode keeps its default of 0.
  EXPECT_EQ(jpg.get_mipmap_mode(), 0);
}

TEST(Importers, LoadFileRefusesWhatItCannotRead)
{
  TempDir dir;
  PngImportC png;
  EXPECT_FALSE(png.load_file(dir.file("missing.png").c_str(), nullptr));
  // The file name is kept even when the file cannot be read.
  EXPECT_STREQ(png.get_filename(), dir.file("missing.png").c_str());
  EXPECT_STREQ(png.get_info(), "error loading file");
  // A JPEG named .png has no PNG signature.
  ASSERT_TRUE(write_file(dir.file("fake.png"), encode_jpeg(8, 8, pattern_rgb(8, 8))));
  // The file can be opened but does not start with the PNG signature.
  EXPECT_FALSE(png.load_file(dir.file("fake.png").c_str(), nullptr));
  EXPECT_FALSE(png.is_loaded());
  JpgImportC jpg;
  EXPECT_FALSE(jpg.load_file(dir.file("missing.jpg").c_str(), nullptr));
  EXPECT_FALSE(jpg.load_file(nullptr, nullptr));
  ASSERT_TRUE(write_file(dir.file("empty.jpg"), Bytes()));
  // A file that exists but is empty also fails.
  EXPECT_FALSE(jpg.load_file(dir.file("empty.jpg").c_str(), nullptr));
}

TEST(Importers, LoadFileUsesTheCallersSettings)
{
  TempDir dir;
  Bytes rgba = {10, 20, 30, 40};
  ASSERT_TRUE(write_file(dir.file("p.png"), encode_png_rgb(1, 1, rgba, true)));
  PngImportC png;
  // Set before load_file: the caller's transparency mode is kept rather than replaced with stored
  // settings.
  png.set_transparency_mode(-1);
  ASSERT_TRUE(png.load_file(dir.file("p.png").c_str(), nullptr));
  // The RGBA file is handled as colour type 2 (RGB), while the source still has 4 bytes per pixel
  // and the texture 32 bits, matching the "RGB ...x32" SOLID information string.
  EXPECT_EQ(png.get_color_type(), 2);
  EXPECT_EQ(png.get_source_bytes_per_pixel(), 4);
  EXPECT_EQ(png.get_bits_per_pixel(), 32);
}

TEST(Importers, EqualsComparesClassAndFileName)
{
  PngImportC a, b;
  JpgImportC c;
  // Empty file data makes each load fail with 6, but the name is still set, which is all equals
  // needs.
  ASSERT_EQ(load_object(a, importer_document("Logo.png", png_settings(0, -2), Bytes())), 6);
  ASSERT_EQ(load_object(b, importer_document("Logo.png", png_settings(0, -2), Bytes())), 6);
  ASSERT_EQ(load_object(c, importer_document("Logo.png", jpg_settings(0, -1), Bytes())), 6);
  EXPECT_TRUE(a.equals(&b));
  // Same file name, different class: not equal.
  EXPECT_FALSE(a.equals(&c));
}

} // namespace

TEST(Importers, LoadAnswersTheResultOfTheLastRead)
{
  // A whole importer answers what its last read answered: the end of its chunks (1).
  const Bytes jpg = encode_jpeg(16, 16, pattern_rgb(16, 16));
  const Bytes document = importer_document("x", jpg_settings(0, -1), jpg);
  // The reader is opened on the document by hand and enters the outer chunk, so load() gets the
  // same position that load_object gives it.
  ChunkReaderC reader(nullptr);
  ASSERT_EQ(reader.open_memory(document.data(), static_cast<int>(document.size()), DOCUMENT_SIGNATURE,
                               DOCUMENT_SIGNATURE_LENGTH),
            0);
  ASSERT_EQ(reader.open_chunk(), 0);
  JpgImportC importer;
  // Called directly, load answers 1 (chunks ended). load_object turns that answer into 0.
  EXPECT_EQ(importer.load(&reader), 1);
  EXPECT_TRUE(importer.is_loaded());
}
