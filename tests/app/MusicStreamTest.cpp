// The music clock on the real decoder and SDL's dummy audio driver.
#include "music/MusicStreamC.h"

#include "CaptureStderr.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

std::vector<unsigned char> read_file(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string testdata_mp3(const char* name)
{
  return std::string(KOLVANE_TESTDATA_DIR) + "/mp3/" + name;
}

#define REQUIRE_TESTDATA()                                                                        \
  do {                                                                                            \
    if (!std::filesystem::exists(KOLVANE_TESTDATA_DIR "/mp3"))                                     \
      GTEST_SKIP() << "test data folder " KOLVANE_TESTDATA_DIR "/mp3 is missing";                  \
  } while (0)

void sleep_ms(int ms)
{
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

class MusicStreamTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    ASSERT_TRUE(driver && std::string(driver) == "dummy")
        << "these tests need SDL_AUDIODRIVER=dummy (ctest sets it)";
    m_music = read_file(KV_DEFAULT_MUSIC);
    ASSERT_FALSE(m_music.empty()) << "generated music " KV_DEFAULT_MUSIC " is missing";
  }
  std::vector<unsigned char> m_music;
};

TEST(MusicStreamErrorTexts, TableAndUnknownCodes)
{
  EXPECT_STREQ(MusicStreamC::get_error_text(0), "No errors");
  EXPECT_STREQ(MusicStreamC::get_error_text(1), "Cannot call this command after FSOUND_Init.  Call FSOUND_Close first.");
  EXPECT_STREQ(MusicStreamC::get_error_text(3), "Error initializing output device.");
  EXPECT_STREQ(MusicStreamC::get_error_text(12), "Not enough memory ");
  EXPECT_STREQ(MusicStreamC::get_error_text(19), "Required Mediaplayer codec is not installed");
  EXPECT_STREQ(MusicStreamC::get_error_text(20), "Unknown error");
  EXPECT_STREQ(MusicStreamC::get_error_text(1000), "Unknown error");
  EXPECT_STREQ(MusicStreamC::get_error_text(-1), "Unknown error");
}

TEST(MusicStreamErrorTexts, AudioSystemThatCannotStartReportsCode3AndFallsBack)
{
  const char* saved = std::getenv("SDL_AUDIODRIVER");
  std::string saved_value = saved ? saved : "";
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  MusicStreamC music;
  CaptureStderr capture;
  bool opened = music.open(nullptr, 0, "music.mp3");
  std::string text = capture.finish();
  if (saved)
    setenv("SDL_AUDIODRIVER", saved_value.c_str(), 1);
  else
    unsetenv("SDL_AUDIODRIVER");
  EXPECT_FALSE(opened);
  EXPECT_FALSE(music.is_initialised());
  EXPECT_NE(text.find("FMOD Error: Error initializing output device.\n"), std::string::npos) << text;
  music.start(120, 4);
  sleep_ms(30);
  EXPECT_GE(music.time(), 20);
}

TEST_F(MusicStreamTest, FallbackClockWithoutMusicCountsMillisecondsFromStart)
{
  MusicStreamC music;
  ASSERT_TRUE(music.open(nullptr, 0, nullptr));
  EXPECT_FALSE(music.has_stream());
  music.start(120, 4);
  auto begin = std::chrono::steady_clock::now();
  int first = music.time();
  EXPECT_LE(first, 2);
  sleep_ms(200);
  int later = music.time();
  double wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
  EXPECT_GE(later, 199);
  EXPECT_LE(later, wall + 2);
  music.stop();
  music.close();
}

TEST_F(MusicStreamTest, MemoryMusicReportsItsDebugTextAndExactLength)
{
  MusicStreamC music;
  CaptureStderr capture;
  ASSERT_TRUE(music.open(m_music.data(), static_cast<int>(m_music.size()), "ignored.mp3"));
  EXPECT_EQ(capture.finish(), "load music data from memory\n");
  EXPECT_TRUE(music.has_stream());
  EXPECT_EQ(music.get_sample_rate(), 44100);
  // Four seconds were encoded; gapless decoding removes the encoder's delay and padding.
  EXPECT_NEAR(music.get_length_frames(), 4 * 44100, 2);
}

TEST_F(MusicStreamTest, DecoderWithoutDeviceHandsOutExactlyTheStream)
{
  // Decoding only: no audio system, the frames fill() hands out are the stream's length,
  // then silence. Data that is no MP3 is refused the same way open() refuses it.
  MusicStreamC music;
  ASSERT_TRUE(music.open_decoder(m_music.data(), static_cast<int>(m_music.size())));
  EXPECT_FALSE(music.is_initialised());
  EXPECT_EQ(music.get_sample_rate(), 44100);
  std::vector<uint8_t> buffer(4096 * 4);
  long long frames = 0;
  for (;;) {
    const int music_bytes = music.fill(buffer.data(), static_cast<int>(buffer.size()));
    frames += music_bytes / 4;
    if (music_bytes < static_cast<int>(buffer.size())) {
      EXPECT_EQ(buffer.back(), 0);
      break;
    }
  }
  EXPECT_EQ(frames, music.get_length_frames());
  music.close();
  EXPECT_FALSE(music.has_stream());

  std::vector<unsigned char> garbage(5000, 0x55);
  EXPECT_FALSE(music.open_decoder(garbage.data(), static_cast<int>(garbage.size())));
  EXPECT_FALSE(music.open_decoder(nullptr, 10));
  EXPECT_FALSE(music.has_stream());
}

// The clock follows what the device has consumed: never ahead of the delivered frames,
// never more than the latency plus one buffer (about 23 ms) behind them, monotonic, and it advances
// between frames drawn at 60 per second.
TEST_F(MusicStreamTest, ClockFollowsConsumedFramesAndNeverGoesBack)
{
  MusicStreamC music;
  ASSERT_TRUE(music.open(m_music.data(), static_cast<int>(m_music.size()), nullptr));
  music.start(120, 4);
  const double rate = music.get_sample_rate();
  const double latency_ms = music.get_latency_frames() * 1000.0 / rate;
  int previous = music.time();
  int advancing_frames = 0;
  auto begin = std::chrono::steady_clock::now();
  for (int frame = 0; frame < 90; ++frame) {
    sleep_ms(16);
    long long before = music.get_frames_delivered();
    int now = music.time();
    long long after = music.get_frames_delivered();
    ASSERT_GE(now, previous) << "clock went back at frame " << frame;
    // A device thread kept waiting (a busy machine) does not stop the clock: it may run up
    // to a tenth of a second past what the device was given before it waits.
    EXPECT_LE(now, after * 1000.0 / rate + 101.0);
    if (frame > 3) {
      EXPECT_GE(now, before * 1000.0 / rate - latency_ms - 25.0) << "frame " << frame;
    }
    if (now > previous)
      ++advancing_frames;
    previous = now;
  }
  // The dummy driver delivers in buffers of about 23 ms; between them the clock is
  // interpolated, so every 16 ms frame sees a new time.
  EXPECT_GE(advancing_frames, 85);
  double wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
  // The dummy device's pace follows the machine's load, so wall time is only a rough guide.
  EXPECT_GT(previous, wall * 0.6);
  EXPECT_LT(previous, wall * 1.2 + 50.0);
  music.stop();
  int stopped = music.time();
  sleep_ms(50);
  EXPECT_EQ(music.time(), stopped);
}

TEST_F(MusicStreamTest, ClockRunsOnThroughSilenceAfterTheMusicEnds)
{
  // A third of a second of music in a show that lasts longer.
  std::vector<unsigned char> short_music;
  {
    TempDir dir;
    std::string wav = dir.file("short.wav");
    std::string mp3 = dir.file("short.mp3");
    std::string command = std::string("\"") + KV_MAKE_MUSIC_WAV + "\" \"" + wav + "\" 0.3 && lame --quiet \"" +
                          wav + "\" \"" + mp3 + "\"";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    short_music = read_file(mp3);
  }
  MusicStreamC music;
  ASSERT_TRUE(music.open(short_music.data(), static_cast<int>(short_music.size()), nullptr));
  music.start(120, 4);
  sleep_ms(700);
  EXPECT_GE(music.time(), 550);
}

TEST_F(MusicStreamTest, RestartPlaysFromTheBeginning)
{
  MusicStreamC music;
  ASSERT_TRUE(music.open(m_music.data(), static_cast<int>(m_music.size()), nullptr));
  music.start(120, 4);
  sleep_ms(150);
  EXPECT_GT(music.time(), 50);
  music.stop();
  music.start(120, 4);
  EXPECT_LT(music.time(), 30);
}

TEST_F(MusicStreamTest, StoredFileNameAndBareNameRetry)
{
  TempDir dir;
  std::filesystem::create_directories(dir.file("show"));
  std::filesystem::copy_file(KV_DEFAULT_MUSIC, dir.file("show/tune.mp3"));
  std::string saved = std::filesystem::current_path().string();
  std::filesystem::current_path(dir.file("show"));
  struct Entry {
    std::string name;
    bool opens;
  } cases[] = {
    {dir.file("show/tune.mp3"), true},            // the stored path itself
    {"/no/such/folder/tune.mp3", true},           // directories dropped, found here
    {"C:\\Demos\\Music\\tune.mp3", true},         // a path written on another system
    {"D:tune.mp3", true},
    {"/no/such/folder/other.mp3", false},
  };
  for (const Entry& entry : cases) {
    MusicStreamC music;
    EXPECT_EQ(music.open(nullptr, 0, entry.name.c_str()), entry.opens) << entry.name;
    EXPECT_EQ(music.has_stream(), entry.opens) << entry.name;
  }
  std::filesystem::current_path(saved);
}

TEST_F(MusicStreamTest, ReopenReplacesTheEarlierStream)
{
  MusicStreamC music;
  ASSERT_TRUE(music.open(m_music.data(), static_cast<int>(m_music.size()), nullptr));
  ASSERT_TRUE(music.open(m_music.data(), static_cast<int>(m_music.size()), nullptr));
  EXPECT_TRUE(music.has_stream());
  music.close();
  EXPECT_FALSE(music.has_stream());
  EXPECT_FALSE(music.is_initialised());
}

struct Mp3Case {
  const char* file;
  int rate;          // 0: must fail to open
  double seconds;    // decoded length
};

class RealMp3Test : public ::testing::TestWithParam<Mp3Case> {};

TEST_P(RealMp3Test, OpensAtTheRightRateOrFailsCleanly)
{
  REQUIRE_TESTDATA();
  const Mp3Case& c = GetParam();
  std::vector<unsigned char> bytes = read_file(testdata_mp3(c.file));
  MusicStreamC music;
  bool opened = music.open(bytes.empty() ? nullptr : bytes.data(), static_cast<int>(bytes.size()),
                           bytes.empty() ? testdata_mp3(c.file).c_str() : nullptr);
  if (c.rate == 0) {
    EXPECT_FALSE(opened);
    EXPECT_FALSE(music.has_stream());
    music.start(120, 4);
    sleep_ms(40);
    EXPECT_GE(music.time(), 35) << "fallback clock must run";
    return;
  }
  ASSERT_TRUE(opened);
  EXPECT_EQ(music.get_sample_rate(), c.rate);
  EXPECT_NEAR(music.get_length_frames() / double(c.rate), c.seconds, 0.03);
  // The device consumes at the stream's own rate: 22 kHz music does not play twice as fast.
  music.start(120, 4);
  auto begin = std::chrono::steady_clock::now();
  sleep_ms(300);
  long long frames = music.get_frames_delivered();
  int ms = music.time();
  double wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
  // Within a third of wall time (the dummy device's own pace varies with the machine's
  // load), and the clock follows the device.
  double consumed_ms = frames * 1000.0 / c.rate;
  EXPECT_GT(consumed_ms, wall * 0.67);
  EXPECT_LT(consumed_ms, wall * 1.33 + 25.0);
  EXPECT_LE(ms, consumed_ms + 1.0);
  EXPECT_GE(ms, consumed_ms - music.get_latency_frames() * 1000.0 / c.rate - 30.0);
}

INSTANTIATE_TEST_SUITE_P(Files, RealMp3Test,
                         ::testing::Values(Mp3Case{"cbr.mp3", 44100, 0.444},
                                           Mp3Case{"vbr_xing_header.mp3", 44100, 3.91},
                                           Mp3Case{"mpeg1_id3v2.mp3", 44100, 0.104},
                                           Mp3Case{"silence-22khz-mono-1s.mp3", 22050, 1.071},
                                           Mp3Case{"empty_file.mp3", 0, 0},
                                           Mp3Case{"incomplete.mp3", 0, 0},
                                           Mp3Case{"invalid_file_larger.mp3", 0, 0}),
                         [](const ::testing::TestParamInfo<Mp3Case>& info) {
                           std::string name = info.param.file;
                           for (char& ch : name)
                             if (!isalnum(static_cast<unsigned char>(ch)))
                               ch = '_';
                           return name;
                         });

} // namespace
