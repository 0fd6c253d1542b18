// Texture creation and binding on a real OpenGL device, read back from the GL.
#include "ImageTestSupport.h"
#include "JpgImportC.h"
#include "PngImportC.h"

#include "DeviceSetC.h"
#include "OpenGLDeviceC.h"
#include "registry/WellKnownIds.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstring>

namespace {

// The encoded PNG goes in without its first 8 bytes, the PNG signature, while load_jpg passes the
// JPEG whole.
int load_png(PngImportC& importer, const Bytes& file, const Bytes& settings)
{
  return load_object(importer, importer_document("t.png", settings, Bytes(file.begin() + 8, file.end())));
}

int load_jpg(JpgImportC& importer, const Bytes& file, const Bytes& settings)
{
  return load_object(importer, importer_document("t.jpg", settings, file));
}

// This helper and the two after it read GL state for the texture currently bound to GL_TEXTURE_2D.
GLint bound_texture()
{
  GLint name = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
  return name;
}

GLint level_parameter(int level, GLenum what)
{
  GLint value = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, level, what, &value);
  return value;
}

GLint texture_parameter(GLenum what)
{
  GLint value = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, what, &value);
  return value;
}

// Level `level` of the bound texture as RGBA, rows as stored (first row = t 0).
Bytes read_level(int level)
{
  const int w = level_parameter(level, GL_TEXTURE_WIDTH);
  const int h = level_parameter(level, GL_TEXTURE_HEIGHT);
  Bytes pixels(static_cast<size_t>(w) * h * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

// 4 x 4 RGB, top half red and bottom half blue (top-down rows).
Bytes red_over_blue(int size)
{
  // Rows above size / 2 set channel 0 (red), the rest set channel 2 (blue).
  Bytes rgb(static_cast<size_t>(size) * size * 3, 0);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
      rgb[(static_cast<size_t>(y) * size + x) * 3 + (y < size / 2 ? 0 : 2)] = 255;
  return rgb;
}

// One GL device serves the whole suite. Setting the limit to 0 makes texture sizes follow the GL's
// own maximum. SetUp activates the device and unbinds textures, so each test starts with texture 0
// bound.
class TextureUpload : public ::testing::Test {
protected:
  static void SetUpTestSuite()
  {
    s_device = make_gl_device(64, 64, s_error);
    set_max_texture_size(0);
  }
  static void TearDownTestSuite()
  {
    if (s_device) {
      // destroy runs before release, and the pointer is cleared afterwards.
      s_device->destroy();
      s_device->release();
      s_device = nullptr;
    }
  }
  void SetUp() override
  {
    ASSERT_NE(s_device, nullptr) << s_error;
    s_device->activate();
    glBindTexture(GL_TEXTURE_2D, 0);
  }

  static OpenGLDeviceC* s_device;
  static std::string s_error;
};

OpenGLDeviceC* TextureUpload::s_device = nullptr;
std::string TextureUpload::s_error;

TEST_F(TextureUpload, LimitComesFromTheGL)
{
  GLint reported = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &reported);
  EXPECT_EQ(get_max_texture_size(), reported);
  JpgImportC jpg;
  // jpg_settings and png_settings take the mipmap choice first and the transparency mode second,
  // with the mode numbered as in transparency_name. 640 x 480 becomes a 1024 x 512 texture, while
  // get_width still reports the image's 640.
  ASSERT_EQ(load_jpg(jpg, encode_jpeg(640, 480, pattern_rgb(640, 480)), jpg_settings(0, -1)), 0);
  EXPECT_EQ(jpg.get_texture_width(), 1024);
  EXPECT_EQ(jpg.get_texture_height(), 512);
  EXPECT_EQ(jpg.get_width(), 640.0f);
}

TEST_F(TextureUpload, ImageFittedBeyondTheGLLimitIsReducedAtCreation)
{
  // Decoded as if without a context that assumed a larger limit than the GL's.
  set_max_texture_size(1024);
  JpgImportC jpg;
  ASSERT_EQ(load_jpg(jpg, encode_jpeg(640, 480, pattern_rgb(640, 480)), jpg_settings(0, -1)), 0);
  ASSERT_EQ(jpg.get_texture_width(), 1024);
  set_max_texture_size(256);
  jpg.bind_texture(s_device, 0);
  // The limit goes back to 0 straight after the bind, so no failing expectation leaves it at 256
  // for later tests.
  set_max_texture_size(0);
  EXPECT_EQ(level_parameter(0, GL_TEXTURE_WIDTH), 256);
  EXPECT_EQ(level_parameter(0, GL_TEXTURE_HEIGHT), 256);
  EXPECT_EQ(jpg.get_texture_width(), 256);
  EXPECT_EQ(jpg.get_width(), 640.0f);
}

TEST_F(TextureUpload, FlagsChooseFiltersAndWrapping)
{
  PngImportC png;
  ASSERT_EQ(load_png(png, encode_png_rgb(4, 4, pattern_rgb(4, 4), false), png_settings(-1, -2)), 0);
  struct Case {
    int flags;
    GLint filter, wrap;
  } cases[] = {{0, GL_NEAREST, GL_REPEAT}, {0x30, GL_LINEAR, GL_CLAMP_TO_EDGE}, {0x20, GL_LINEAR, GL_REPEAT},
               {0x10, GL_NEAREST, GL_CLAMP_TO_EDGE}, {0x0F, GL_NEAREST, GL_REPEAT}};
  for (const Case& c : cases) {
    png.bind_texture(s_device, c.flags);
    ASSERT_NE(png.get_texture_name(), 0u);
    EXPECT_EQ(bound_texture(), static_cast<GLint>(png.get_texture_name()));
    EXPECT_EQ(texture_parameter(GL_TEXTURE_MIN_FILTER), c.filter) << c.flags;
    EXPECT_EQ(texture_parameter(GL_TEXTURE_MAG_FILTER), c.filter) << c.flags;
    EXPECT_EQ(texture_parameter(GL_TEXTURE_WRAP_S), c.wrap) << c.flags;
    EXPECT_EQ(texture_parameter(GL_TEXTURE_WRAP_T), c.wrap) << c.flags;
  }
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(TextureUpload, SecondBindOnlyRebindsAndResetsParameters)
{
  PngImportC png;
  ASSERT_EQ(load_png(png, encode_png_rgb(2, 2, pattern_rgb(2, 2), false), png_settings(0, -1)), 0);
  ASSERT_NE(png.get_pixels(), nullptr);
  png.bind_texture(s_device, 0);
  const unsigned int name = png.get_texture_name();
  ASSERT_NE(name, 0u);
  // The first bind drops the decoded pixels and the palette, so a second bind has nothing to
  // upload from.
  EXPECT_EQ(png.get_pixels(), nullptr); // only the texture holds the image now
  EXPECT_EQ(png.get_raw_image().palette, nullptr);

  // Paint the texture; a second upload would bring the image back.
  const uint8_t green[2 * 2 * 3] = {0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0};
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 2, 2, GL_RGB, GL_UNSIGNED_BYTE, green);
  glBindTexture(GL_TEXTURE_2D, 0);

  // Reading back green (0, 255) after this bind shows it only rebound the same name; a new upload
  // would have restored the image. The new flags still take effect, as the linear filter shows.
  png.bind_texture(s_device, 0x30);
  EXPECT_EQ(png.get_texture_name(), name);
  EXPECT_EQ(bound_texture(), static_cast<GLint>(name));
  EXPECT_EQ(texture_parameter(GL_TEXTURE_MIN_FILTER), GL_LINEAR);
  const Bytes pixels = read_level(0);
  EXPECT_EQ(pixels[0], 0);
  EXPECT_EQ(pixels[1], 255);
}

TEST_F(TextureUpload, MipmapLevelsUploaded)
{
  struct Case {
    const char* what;
    int width, height, levels;
  } cases[] = {{"256 x 64", 256, 64, 9}, {"1 x 1", 1, 1, 1}, {"64 x 1", 64, 1, 7}, {"1 x 8", 1, 8, 4}};
  for (const Case& c : cases) {
    JpgImportC jpg;
    ASSERT_EQ(load_jpg(jpg, encode_jpeg(c.width, c.height, pattern_rgb(c.width, c.height)), jpg_settings(-1, -1)), 0)
        << c.what;
    jpg.bind_texture(s_device, 0);
    int w = c.width, h = c.height;
    for (int level = 0; level < c.levels; ++level) {
      EXPECT_EQ(level_parameter(level, GL_TEXTURE_WIDTH), w) << c.what << " level " << level;
      EXPECT_EQ(level_parameter(level, GL_TEXTURE_HEIGHT), h) << c.what << " level " << level;
      w = w > 1 ? w / 2 : 1;
      h = h > 1 ? h / 2 : 1;
    }
    // A level past the last reads width 0, so no extra level was made.
    EXPECT_EQ(level_parameter(c.levels, GL_TEXTURE_WIDTH), 0) << c.what;
    // The minification filter never uses the mipmaps.
    EXPECT_EQ(texture_parameter(GL_TEXTURE_MIN_FILTER), GL_NEAREST);
  }
  JpgImportC jpg;
  ASSERT_EQ(load_jpg(jpg, encode_jpeg(256, 64, pattern_rgb(256, 64)), jpg_settings(-1, -1)), 0);
  EXPECT_NE(std::string(jpg.get_info()).find(" M:7 "), std::string::npos) << jpg.get_info();
}

TEST_F(TextureUpload, FilteredAndPointMipmaps)
{
  // 2 x 2 gray levels, top-down: 10 20 / 30 41. Memory rows are bottom-up: 30 41 / 10 20.
  PngSpec spec;
  spec.width = 2;
  spec.height = 2;
  spec.color_type = 0;
  spec.rows = {10, 20, 30, 41};
  const Bytes file = encode_png(spec);
  PngImportC filtered, point;
  ASSERT_EQ(load_png(filtered, file, png_settings(-1, -2)), 0);
  ASSERT_EQ(load_png(point, file, png_settings(-2, -2)), 0);
  filtered.bind_texture(s_device, 0);
  // Settings -1 average the 2 x 2 down: 101 / 4 = 25. Settings -2 take the first sample in memory,
  // and because memory rows run bottom-up that is 30.
  EXPECT_EQ(read_level(1)[0], (10 + 20 + 30 + 41) / 4);
  point.bind_texture(s_device, 0);
  EXPECT_EQ(read_level(1)[0], 30);
  EXPECT_EQ(level_parameter(0, GL_TEXTURE_ALPHA_SIZE), 0);
}

TEST_F(TextureUpload, UploadFormatFollowsTheTransparencyMode)
{
  const Bytes rgba = {200, 100, 50, 7, 0, 0, 0, 255, 1, 2, 3, 128, 255, 255, 255, 0};
  const Bytes rgba_file = encode_png_rgb(2, 2, rgba, true);
  PngSpec gray;
  gray.width = 2;
  gray.height = 2;
  gray.color_type = 0;
  gray.rows = {0, 60, 120, 250};
  const Bytes gray_file = encode_png(gray);

  {
    PngImportC png; // RGBA with ALPHA: the file's alpha
    ASSERT_EQ(load_png(png, rgba_file, png_settings(0, -2)), 0);
    png.bind_texture(s_device, 0);
    EXPECT_EQ(level_parameter(0, GL_TEXTURE_ALPHA_SIZE), 8);
    EXPECT_EQ(png.get_raw_image().alpha_bits, 8);
    const Bytes t = read_level(0);
    // Memory row 0 is the bottom image row: (1,2,3,128) (255,255,255,0).
    EXPECT_EQ(t[3], 128);
    EXPECT_EQ(t[7], 0);
    EXPECT_EQ(t[8 + 3], 7);
    EXPECT_NE(std::string(png.get_info()).find("RGBA 2x2x32"), std::string::npos) << png.get_info();
  }
  {
    PngImportC png; // RGBA with SOLID: alpha stripped, RGB
    ASSERT_EQ(load_png(png, rgba_file, png_settings(0, -1)), 0);
    png.bind_texture(s_device, 0);
    EXPECT_EQ(level_parameter(0, GL_TEXTURE_ALPHA_SIZE), 0);
    EXPECT_EQ(png.get_raw_image().alpha_bits, 0);
    EXPECT_EQ(read_level(0)[8], 200);
    EXPECT_NE(std::string(png.get_info()).find("RGB 2x2x32"), std::string::npos) << png.get_info();
  }
  {
    PngImportC png; // RGBA with STENCIL: alpha stripped, then computed from the colour
    ASSERT_EQ(load_png(png, rgba_file, png_settings(0, 0)), 0);
    png.bind_texture(s_device, 0);
    const Bytes t = read_level(0);
    EXPECT_EQ(t[3], 255);  // (1,2,3)
    EXPECT_EQ(t[11], 255); // (200,100,50)
    EXPECT_EQ(t[15], 0);   // (0,0,0) is the stencil colour
  }
  {
    PngImportC png; // gray with ALPHA: RGB, no alpha to use
    ASSERT_EQ(load_png(png, gray_file, png_settings(0, -2)), 0);
    png.bind_texture(s_device, 0);
    EXPECT_EQ(level_parameter(0, GL_TEXTURE_ALPHA_SIZE), 0);
    const Bytes t = read_level(0);
    // Memory row 0 is the bottom image row, 120 and 250, so the first texel is grey 120 in all
    // three channels.
    EXPECT_EQ(t[0], 120);
    EXPECT_EQ(t[1], 120);
    EXPECT_EQ(t[2], 120);
    EXPECT_NE(std::string(png.get_info()).find("GRAY "), std::string::npos);
  }
  {
    PngImportC png; // gray with BLEND1: alpha = min(3 * gray, 255)
    ASSERT_EQ(load_png(png, gray_file, png_settings(0, 1)), 0);
    png.bind_texture(s_device, 0);
    const Bytes t = read_level(0);
    EXPECT_EQ(t[3], 255);      // 120 * 3 = 360
    // t[8 + 3] and t[12 + 3] are the top row's 0 and 60, giving alphas 0 and 60 * 3 = 180.
    EXPECT_EQ(t[8 + 3], 0);    // 0
    EXPECT_EQ(t[12 + 3], 180); // 60 * 3
  }
}

TEST_F(TextureUpload, JpegBlend3ComputesAlphaFromTheResampledPixels)
{
  JpgImportC jpg;
  ASSERT_EQ(load_jpg(jpg, encode_jpeg(100, 100, pattern_rgb(100, 100)), jpg_settings(0, 3)), 0);
  // 100 rounds up to a 128 x 128 texture.
  ASSERT_EQ(jpg.get_texture_width(), 128);
  ASSERT_EQ(jpg.get_texture_height(), 128);
  jpg.bind_texture(s_device, 0);
  EXPECT_EQ(level_parameter(0, GL_TEXTURE_WIDTH), 128);
  EXPECT_EQ(level_parameter(0, GL_TEXTURE_ALPHA_SIZE), 8);
  EXPECT_EQ(jpg.get_raw_image().alpha_bits, 8);
  const Bytes t = read_level(0);
  // Alpha is worked out after resampling, so every texel's alpha is the truncated mean of its own
  // three stored channels.
  for (size_t i = 0; i < t.size(); i += 4)
    ASSERT_EQ(t[i + 3], (t[i] + t[i + 1] + t[i + 2]) / 3) << "pixel " << i / 4;
  EXPECT_NE(std::string(jpg.get_info()).find("| 128x128 M:1 T:BLEND3"), std::string::npos) << jpg.get_info();
}

TEST_F(TextureUpload, UnknownModesUploadTheImageAsItIs)
{
  // Out-of-range stored values, and ALPHA on a JPEG (which has no alpha): RGB, level 0 only.
  const Bytes file = encode_jpeg(8, 8, pattern_rgb(8, 8));
  for (const Bytes& settings : {jpg_settings(5, 42), jpg_settings(0, -2)}) {
    JpgImportC jpg;
    ASSERT_EQ(load_jpg(jpg, file, settings), 0);
    jpg.bind_texture(s_device, 0);
    EXPECT_EQ(level_parameter(0, GL_TEXTURE_WIDTH), 8);
    EXPECT_EQ(level_parameter(0, GL_TEXTURE_ALPHA_SIZE), 0);
    EXPECT_EQ(level_parameter(1, GL_TEXTURE_WIDTH), 0);
  }
}

TEST_F(TextureUpload, JpegSolidWithPointMipmapsFromADocument)
{
  JpgImportC jpg;
  ASSERT_EQ(load_jpg(jpg, encode_jpeg(32, 32, red_over_blue(32)), jpg_settings(-2, -1)), 0);
  jpg.bind_texture(s_device, 0);
  EXPECT_EQ(level_parameter(0, GL_TEXTURE_ALPHA_SIZE), 0);
  // Point mipmaps of a 32 x 32 image run 32, 16, 8, 4, 2, 1, so level 5 is 1 x 1.
  EXPECT_EQ(level_parameter(5, GL_TEXTURE_WIDTH), 1);
  // Unfiltered: the 1x1 level is the first sample of the bottom-up image, a blue pixel.
  const Bytes last = read_level(5);
  // The 40 and 215 bounds leave room for JPEG loss in the colours.
  EXPECT_LT(last[0], 40);
  EXPECT_GT(last[2], 215);
}

TEST_F(TextureUpload, RowsAreBottomUpUnlessOrientationIsZero)
{
  struct Case {
    const char* what;
    bool png;
    int orientation;
    bool blue_at_bottom;
  } cases[] = {{"PNG", true, 1, true}, {"PNG top-down", true, 0, false}, {"JPEG", false, 1, true}};
  for (const Case& c : cases) {
    PngImportC png;
    JpgImportC jpg;
    TextureImportC* importer = &png;
    if (c.png) {
      ASSERT_EQ(load_png(png, encode_png_rgb(16, 16, red_over_blue(16), false), png_settings(0, -1, 1.0, c.orientation)), 0);
    } else {
      ASSERT_EQ(load_jpg(jpg, encode_jpeg(16, 16, red_over_blue(16)), jpg_settings(0, -1)), 0);
      importer = &jpg;
    }
    importer->bind_texture(s_device, 0);
    const Bytes frame = draw_texture_and_read(64, 64);
    // At column 32, frame row 2 lies near the bottom and row 61 near the top of the 64 x 64
    // drawing.
    const uint8_t* bottom = &frame[(2 * 64 + 32) * 4];
    const uint8_t* top = &frame[(61 * 64 + 32) * 4];
    const uint8_t* expected_bottom = c.blue_at_bottom ? bottom : top;
    const uint8_t* expected_top = c.blue_at_bottom ? top : bottom;
    EXPECT_GT(expected_bottom[2], 215) << c.what;
    EXPECT_LT(expected_bottom[0], 40) << c.what;
    EXPECT_GT(expected_top[0], 215) << c.what;
    EXPECT_LT(expected_top[2], 40) << c.what;
  }
}

TEST_F(TextureUpload, OnlyTheOpenGLDeviceGetsATexture)
{
  PngImportC png;
  ASSERT_EQ(load_png(png, encode_png_rgb(2, 2, pattern_rgb(2, 2), false), png_settings(0, -2)), 0);
  // A null device gets no texture; neither does a device with another class id.
  png.bind_texture(nullptr, 0);
  IdentityDriverC other(ClassIdentC(0, 10001));
  png.bind_texture(&other, 0);
  EXPECT_EQ(png.get_texture_name(), 0u);
  // Since nothing was uploaded, the decoded pixels stay for the later bind to the OpenGL device.
  EXPECT_NE(png.get_pixels(), nullptr);
  png.bind_texture(s_device, 0);
  EXPECT_NE(png.get_texture_name(), 0u);
}

TEST_F(TextureUpload, AFailedLoadBindsNothing)
{
  glBindTexture(GL_TEXTURE_2D, 0);
  JpgImportC jpg;
  // A truncated JPEG header makes the load return 6.
  ASSERT_EQ(load_jpg(jpg, Bytes{0xFF, 0xD8, 0xFF, 0xE0, 0, 16}, jpg_settings(0, -1)), 6);
  GLuint other = 0;
  glGenTextures(1, &other);
  // Binding another texture first shows that bind_texture replaces it with 0 rather than leaving
  // it bound.
  glBindTexture(GL_TEXTURE_2D, other);
  jpg.bind_texture(s_device, 0x30);
  EXPECT_EQ(jpg.get_texture_name(), 0u);
  EXPECT_EQ(bound_texture(), 0); // no stale texture stays bound for the caller to draw with
  glDeleteTextures(1, &other);
}

TEST_F(TextureUpload, PixelStoreAlignmentsAreRestored)
{
  glPixelStorei(GL_PACK_ALIGNMENT, 2);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 8);
  JpgImportC jpg;
  ASSERT_EQ(load_jpg(jpg, encode_jpeg(3, 3, pattern_rgb(3, 3)), jpg_settings(-1, 4)), 0);
  jpg.bind_texture(s_device, 0);
  GLint pack = 0, unpack = 0;
  glGetIntegerv(GL_PACK_ALIGNMENT, &pack);
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpack);
  // bind_texture puts back the caller's pack and unpack alignments, here the odd values 2 and 8.
  EXPECT_EQ(pack, 2);
  EXPECT_EQ(unpack, 8);
  // The test resets both alignments to 4, the GL default, so later tests start from the usual
  // state.
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  GLint env = 0;
  glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &env);
  EXPECT_EQ(env, GL_MODULATE);
}

TEST_F(TextureUpload, DeviceChangeDeletesTheTextureAndTheNextBindMakesItAgain)
{
  PngImportC png;
  ASSERT_EQ(load_png(png, encode_png_rgb(16, 16, red_over_blue(16), false), png_settings(0, -1)), 0);
  png.bind_texture(s_device, 0);
  const unsigned int first = png.get_texture_name();
  ASSERT_NE(first, 0u);

  DeviceSetC devices;
  OpenGLDeviceC* environment = new OpenGLDeviceC(); // only its state is read
  devices.add_device(environment);
  // initialize drops the texture only when the reason is 2 and the OpenGL device in the set
  // reports state 2. The first two calls each miss one of these.
  png.initialize(2, &devices, nullptr); // state 0: nothing happens
  EXPECT_EQ(png.get_texture_name(), first);
  environment->set_state(2);
  png.initialize(1, &devices, nullptr); // other reasons do nothing
  EXPECT_EQ(png.get_texture_name(), first);
  png.initialize(2, &devices, nullptr);
  EXPECT_EQ(png.get_texture_name(), 0u);
  // The GL name is deleted, not just forgotten.
  EXPECT_FALSE(glIsTexture(first));

  png.bind_texture(s_device, 0);
  ASSERT_NE(png.get_texture_name(), 0u);
  const Bytes t = read_level(0);
  // The rebuilt texture holds the image itself: its first memory row, the image's bottom, is blue,
  // and memory row 15, the top, starts with red 255.
  EXPECT_EQ(t[2], 255); // bottom row blue: the image, not undefined content
  EXPECT_EQ(t[(15 * 16) * 4], 255);
}

TEST_F(TextureUpload, SnapshotSharesTheTextureAndLeavesItAlive)
{
  PngImportC png;
  ASSERT_EQ(load_png(png, encode_png_rgb(4, 4, pattern_rgb(4, 4), false), png_settings(0, -2)), 0);
  png.bind_texture(s_device, 0);
  const unsigned int name = png.get_texture_name();
  DataObjectC* snapshot = png.clone();
  ASSERT_NE(snapshot, nullptr);
  PngImportC* copy = static_cast<PngImportC*>(snapshot);
  // The clone is a snapshot that shares the texture name, the file data and the info text with the
  // original.
  EXPECT_TRUE(copy->is_snapshot());
  EXPECT_EQ(copy->get_texture_name(), name);
  EXPECT_EQ(copy->get_file_data(), png.get_file_data());
  EXPECT_STREQ(copy->get_info(), png.get_info());
  snapshot->release();
  // Releasing the snapshot leaves the shared texture alive and the original's file data in place.
  EXPECT_TRUE(glIsTexture(name));
  EXPECT_NE(png.get_file_data(), nullptr);
}

} // namespace
