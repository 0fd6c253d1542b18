// The show's generated material as the build leaves it: the music decodes with libmpg123
// to a piece of the intended length whose sections can be heard in its loudness, the
// structure file matches it, and the pictures decode with libpng/libjpeg with the
// properties their transparency modes rely on.
#include "FileText.h"

#include <gtest/gtest.h>

#include <mpg123.h>
#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdio>
#include <jpeglib.h>
#include <png.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Directory of the generated show files, given to the compiler as KV_SHOW_DIR; every path in these
// tests is built from it.
const std::string SHOW_DIR = KV_SHOW_DIR;

// Decoded PCM as mpg123 hands it out: samples holds channels values per frame, so a moment t
// seconds in starts at index t * rate * channels.
struct DecodedMusic {
  long rate = 0;
  int channels = 0;
  std::vector<int16_t> samples; // interleaved
};

// Decodes the whole file into out and answers true only when mpg123 reaches the end of the stream;
// on failure error names the step that stopped it.
bool decode_mp3(const std::string& path, DecodedMusic& out, std::string& error)
{
  mpg123_init();
  int result = 0;
  mpg123_handle* handle = mpg123_new(nullptr, &result);
  if (!handle) {
    error = "mpg123_new failed";
    return false;
  }
  mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
  if (mpg123_open(handle, path.c_str()) != MPG123_OK) {
    error = "cannot open " + path;
    mpg123_delete(handle);
    return false;
  }
  int encoding = 0;
  // The reads below reinterpret the bytes as int16_t, so any encoding other than signed 16-bit is
  // refused here instead of being misread.
  if (mpg123_getformat(handle, &out.rate, &out.channels, &encoding) != MPG123_OK ||
      encoding != MPG123_ENC_SIGNED_16) {
    error = "unexpected output format";
    mpg123_close(handle);
    mpg123_delete(handle);
    return false;
  }
  // 64 KB per read; done counts bytes, so done / 2 is the number of 16-bit samples appended each
  // time.
  std::vector<unsigned char> buffer(65536);
  size_t done = 0;
  int status = MPG123_OK;
  // A format change mid-stream is accepted and decoding goes on; any other status ends the loop.
  while ((status = mpg123_read(handle, buffer.data(), buffer.size(), &done)) == MPG123_OK ||
         status == MPG123_NEW_FORMAT) {
    const int16_t* pcm = reinterpret_cast<const int16_t*>(buffer.data());
    out.samples.insert(out.samples.end(), pcm, pcm + done / 2);
  }
  // The read that reports MPG123_DONE can still have filled part of the buffer, so its done bytes
  // are appended too.
  if (status == MPG123_DONE) {
    const int16_t* pcm = reinterpret_cast<const int16_t*>(buffer.data());
    out.samples.insert(out.samples.end(), pcm, pcm + done / 2);
  }
  mpg123_close(handle);
  mpg123_delete(handle);
  if (status != MPG123_DONE) {
    error = std::string("decoding stopped: ") + mpg123_plain_strerror(status);
    return false;
  }
  return true;
}

// Root mean square of all interleaved samples between the two times, channels together. For 0 to
// 7.5 s at 44100 Hz stereo the range is indices 0 to 661500. A range starting at or past the end
// of the samples answers 0.
double rms(const DecodedMusic& music, double from_seconds, double to_seconds)
{
  size_t begin = static_cast<size_t>(from_seconds * music.rate) * music.channels;
  size_t end = std::min(music.samples.size(), static_cast<size_t>(to_seconds * music.rate) * music.channels);
  double sum = 0.0;
  for (size_t i = begin; i < end; ++i)
    sum += static_cast<double>(music.samples[i]) * music.samples[i];
  return end > begin ? std::sqrt(sum / (end - begin)) : 0.0;
}

// With no callback and exceptions off, text that is not valid JSON gives a discarded value instead
// of throwing; the test checks is_object() for that.
nlohmann::json read_structure()
{
  return nlohmann::json::parse(read_file_text(SHOW_DIR + "/structure.json"), nullptr, false);
}

// Decoded image with rows packed tightly: channels is 3 for RGB or 4 for RGBA, and at(x, y) points
// at the first channel of that pixel.
struct Picture {
  int width = 0;
  int height = 0;
  int channels = 0;
  std::vector<uint8_t> pixels;
  const uint8_t* at(int x, int y) const { return &pixels[(static_cast<size_t>(y) * width + x) * channels]; }
};

bool read_png(const std::string& path, Picture& picture)
{
  png_image image;
  std::memset(&image, 0, sizeof(image));
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str()))
    return false;
  const bool alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  // Setting format before PNG_IMAGE_SIZE and png_image_finish_read makes libpng convert to 8-bit
  // RGB or RGBA and size the buffer for that layout.
  image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  picture.channels = alpha ? 4 : 3;
  picture.pixels.resize(PNG_IMAGE_SIZE(image));
  bool ok = png_image_finish_read(&image, nullptr, picture.pixels.data(), 0, nullptr) != 0;
  png_image_free(&image);
  return ok;
}

// Decodes a JPEG into packed 8-bit RGB with libjpeg, one scanline at a time; answers false only
// when the file cannot be opened.
bool read_jpeg(const std::string& path, Picture& picture)
{
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file)
    return false;
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr jerr;
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_decompress(&cinfo);
  jpeg_stdio_src(&cinfo, file);
  jpeg_read_header(&cinfo, TRUE);
  // The output colour space is chosen after the header and before decompression starts, so a
  // greyscale file also comes out with three channels.
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  picture.width = static_cast<int>(cinfo.output_width);
  picture.height = static_cast<int>(cinfo.output_height);
  picture.channels = 3;
  picture.pixels.resize(static_cast<size_t>(picture.width) * picture.height * 3);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = &picture.pixels[static_cast<size_t>(cinfo.output_scanline) * picture.width * 3];
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  std::fclose(file);
  return true;
}

// Fraction of pixels for which the predicate holds.
template <typename Predicate>
double fraction(const Picture& picture, Predicate predicate)
{
  size_t count = 0;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x)
      count += predicate(picture.at(x, y)) ? 1 : 0;
  }
  return static_cast<double>(count) / (static_cast<double>(picture.width) * picture.height);
}

} // namespace

TEST(ShowMusic, StructureDescribesFortyBarsWithSectionsOnBarBoundaries)
{
  nlohmann::json structure = read_structure();
  ASSERT_TRUE(structure.is_object()) << "structure.json missing or not JSON in " << SHOW_DIR;
  EXPECT_EQ(structure["tempo"], 128);
  EXPECT_EQ(structure["beats_per_bar"], 4);
  const int end_beat = structure["end_beat"];
  EXPECT_EQ(end_beat, structure["bars"].get<int>() * 4);
  // Tempo 128 with 40 bars of 4 beats gives end_beat 160, and 160 * 60 / 128 = 75 s lies inside
  // the 60 to 90 s window.
  const double seconds = end_beat * 60.0 / structure["tempo"].get<int>();
  EXPECT_GE(seconds, 60.0);
  EXPECT_LE(seconds, 90.0);
  std::vector<std::string> names;
  int previous = -1;
  // Sections must start on a bar (beat divisible by 4) and in rising order; previous starts at -1
  // so a section at beat 0 passes.
  for (const auto& section : structure["sections"]) {
    const int beat = section["beat"];
    EXPECT_EQ(beat % 4, 0) << section.dump();
    EXPECT_GT(beat, previous);
    previous = beat;
    names.push_back(section["name"]);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"intro", "build", "drop", "outro"}));
}

TEST(ShowMusic, DecodesToThePieceWithItsSectionsAudible)
{
  DecodedMusic music;
  std::string error;
  ASSERT_TRUE(decode_mp3(SHOW_DIR + "/show.mp3", music, error)) << error;
  EXPECT_EQ(music.rate, 44100);
  EXPECT_EQ(music.channels, 2);
  const double seconds = static_cast<double>(music.samples.size()) / music.channels / music.rate;
  // 40 bars at 128 beats per minute are 75 s; the last chord rings a little longer.
  EXPECT_GE(seconds, 75.0);
  EXPECT_LE(seconds, 80.0);

  // One bar is 4 * 60 / 128 = 1.875 s: intro 0 to 7.5 s, build 15 to 26.25 s, drop 30 to 60 s,
  // last two bars 71.25 to 75 s, tail from 77 s on.
  const double bar = 4 * 60.0 / 128.0;
  const double intro = rms(music, 0.0, 4 * bar);
  const double build = rms(music, 8 * bar, 14 * bar);
  const double drop = rms(music, 16 * bar, 32 * bar);
  const double ending = rms(music, 38 * bar, 40 * bar);
  const double tail = rms(music, 40 * bar + 2.0, seconds);
  EXPECT_GT(intro, 300.0) << "the intro is not silent";
  EXPECT_GT(build, intro * 2.0) << "the kick and the bass enter with the build";
  EXPECT_GT(drop, build) << "the drop is the fullest part";
  EXPECT_LT(ending, drop * 0.6) << "the outro thins out";
  EXPECT_LT(tail, ending * 0.3) << "the piece ends in (near) silence";
}

TEST(ShowMusic, KickLandsOnTheBeats)
{
  DecodedMusic music;
  std::string error;
  ASSERT_TRUE(decode_mp3(SHOW_DIR + "/show.mp3", music, error)) << error;
  // In the build the kick dominates: the 20 ms just after each beat are louder than the
  // 20 ms just before it. The encoder's delay is a few milliseconds at most.
  const double beat = 60.0 / 128.0;
  int louder = 0;
  // Beats 33 to 55 lie inside the build, bars 8 to 14; each beat is 0.46875 s.
  const int first = 8 * 4 + 1;
  const int last = 14 * 4;
  for (int b = first; b < last; ++b) {
    double at = b * beat;
    // The window after the beat starts 2 ms late to allow for the encoder delay, and the window
    // before it ends 10 ms early so the two do not touch.
    if (rms(music, at + 0.002, at + 0.022) > 1.5 * rms(music, at - 0.030, at - 0.010))
      ++louder;
  }
  // 23 beats are checked and 23 * 9 / 10 rounds down to 20, so up to three may miss.
  EXPECT_GE(louder, (last - first) * 9 / 10);
}

TEST(ShowImages, TextPicturesCarryAlpha)
{
  for (const char* name : {"title.png", "presents.png", "credits.png", "thanks.png"}) {
    SCOPED_TRACE(name);
    Picture picture;
    ASSERT_TRUE(read_png(SHOW_DIR + "/" + name, picture));
    ASSERT_EQ(picture.channels, 4);
    EXPECT_EQ(picture.width & (picture.width - 1), 0) << "power-of-two width";
    EXPECT_EQ(picture.height & (picture.height - 1), 0) << "power-of-two height";
    const double clear = fraction(picture, [](const uint8_t* p) { return p[3] == 0; });
    const double solid = fraction(picture, [](const uint8_t* p) { return p[3] == 255; });
    const double soft = fraction(picture, [](const uint8_t* p) { return p[3] > 0 && p[3] < 255; });
    EXPECT_GT(clear, 0.1) << "background";
    EXPECT_GT(solid, 0.02) << "letters";
    EXPECT_GT(soft, 0.02) << "glow and edges";
  }
}

TEST(ShowImages, StencilPictureIsKeyedOnMagenta)
{
  Picture picture;
  ASSERT_TRUE(read_png(SHOW_DIR + "/stars.png", picture));
  ASSERT_EQ(picture.channels, 3);
  // Exact magenta counts as key; near_key counts pixels close to magenta but not equal to it, as a
  // blended edge would be.
  const double key = fraction(picture, [](const uint8_t* p) { return p[0] == 255 && p[1] == 0 && p[2] == 255; });
  const double near_key = fraction(picture, [](const uint8_t* p) {
    return !(p[0] == 255 && p[1] == 0 && p[2] == 255) && p[0] > 200 && p[1] < 60 && p[2] > 200;
  });
  EXPECT_GT(key, 0.4);
  EXPECT_LT(key, 0.9);
  EXPECT_EQ(near_key, 0.0) << "stencil keys match exactly: no blended edge colours";
}

TEST(ShowImages, BlendPicturesAreLightOnBlack)
{
  for (const char* name : {"glow.png", "rings.png"}) {
    SCOPED_TRACE(name);
    Picture picture;
    ASSERT_TRUE(read_png(SHOW_DIR + "/" + name, picture));
    ASSERT_EQ(picture.channels, 3);
    const uint8_t* corner = picture.at(0, 0);
    // The top-left pixel's three channels must sum below 20; a pixel counts as bright when its sum
    // passes 255, a third of full white.
    EXPECT_LT(corner[0] + corner[1] + corner[2], 20) << "black corners blend to nothing";
    const double bright = fraction(picture, [](const uint8_t* p) { return p[0] + p[1] + p[2] > 255; });
    EXPECT_GT(bright, 0.03);
  }
}

TEST(ShowImages, TexturesAndBackdropDecode)
{
  Picture planet;
  ASSERT_TRUE(read_png(SHOW_DIR + "/planet.png", planet));
  EXPECT_EQ(planet.width, 256);
  Picture panel;
  ASSERT_TRUE(read_png(SHOW_DIR + "/panel.png", panel));
  EXPECT_EQ(panel.width, 256);
  Picture sky;
  ASSERT_TRUE(read_jpeg(SHOW_DIR + "/sky.jpg", sky));
  EXPECT_EQ(sky.width, 512);
  EXPECT_EQ(sky.height, 256);
  // A pixel counts as green when its green channel is above 100 and more than 30 above its red
  // channel.
  const double green = fraction(sky, [](const uint8_t* p) { return p[1] > 100 && p[1] > p[0] + 30; });
  EXPECT_GT(green, 0.05) << "the aurora";
}

TEST(ShowImages, LauncherPicturesAreBitmapsOfTheDialogSize)
{
  for (const char* name : {"picture133.bmp", "picture134.bmp"}) {
    SCOPED_TRACE(name);
    std::ifstream file(SHOW_DIR + "/" + name, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_GE(bytes.size(), 54u);
    auto u32 = [&](size_t at) {
      return static_cast<uint32_t>(bytes[at]) | (static_cast<uint32_t>(bytes[at + 1]) << 8) |
             (static_cast<uint32_t>(bytes[at + 2]) << 16) | (static_cast<uint32_t>(bytes[at + 3]) << 24);
    };
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[1], 'M');
    // Offsets 18, 22 and 28 of the BMP header hold width, height and bits per pixel, so this asks
    // for 310 by 400 at 24 bits.
    EXPECT_EQ(u32(18), 310u);
    EXPECT_EQ(u32(22), 400u);
    EXPECT_EQ(bytes[28], 24);
    // Each row of 310 * 3 = 930 bytes is padded to a multiple of 4, 932, so the file must be
    // exactly 54 + 400 * 932 = 372854 bytes.
    EXPECT_EQ(bytes.size(), 54u + 400u * ((310u * 3u + 3u) & ~3u));
  }
}
