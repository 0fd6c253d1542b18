// The player's run against short documents: the real OpenGL device (SDL's offscreen
// driver), the fallback clock, and test effects that record how they are called.
#include "LoaderTestClasses.h"

#include "CaptureStderr.h"
#include "TempDir.h"

#include "composition/CompositionC.h"
#include "composition/LayerTrackC.h"
#include "DeviceSetC.h"
#include "GraphicsDriverC.h"
#include "OpenGLDeviceC.h"
#include "OpenGLDeviceDescC.h"
#include "player/DemoPlayerC.h"
#include "stream/ChunkWriterC.h"
#include "time/TimeBaseC.h"
#include "WindowMessages.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_opengl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

static const ClassIdentC CID_PROBE_EFFECT(0x7e570003, 0x3);

// What a probe effect saw in one eval_state call.
struct ProbeRecord {
  std::string name;
  int time;
  bool device_set_given;
  int frame_flag;
  unsigned char pixel[4];
  int window_width;
  int window_height;
  int device_type;
};
std::vector<ProbeRecord> g_probe_log;
std::vector<int> g_initialize_reasons;
// Whether a probe posts the device window's quit request on its first call in a frame.
bool g_quit_on_first_call = false;

// The calls made while frames were drawn (the warm-up before the show leaves the frame
// flag at 0).
std::vector<ProbeRecord> frame_records()
{
  std::vector<ProbeRecord> frames;
  for (const ProbeRecord& record : g_probe_log) {
    if (record.frame_flag == 1)
      frames.push_back(record);
  }
  return frames;
}

// A test effect that also reads back the cleared frame and the window size.
class ProbeEffectC : public TestEffectC {
public:
  ObjectRootC* create() override { return new ProbeEffectC(); }
  ClassIdentC get_class_id() override { return CID_PROBE_EFFECT; }
  const char* get_class_name() override { return "Probe Effect"; }
  int initialize(int reason, DeviceSetC* device_set, TimeBaseC* time_base) override
  {
    g_initialize_reasons.push_back(reason);
    return TestEffectC::initialize(reason, device_set, time_base);
  }
  int eval_state(int time, DeviceSetC* device_set, TimeBaseC* time_base) override
  {
    ProbeRecord record{get_name(), time, device_set != nullptr, time_base ? time_base->get_frame_flag() : -1,
                       {0, 0, 0, 0}, 0, 0, 0};
    GraphicsDriverC* device = device_set ? device_set->get_device(SC_GRAPHICS_DEVICE) : nullptr;
    if (device && device->get_class_id() == CID_OPENGL_DEVICE)
      record.device_type = static_cast<OpenGLDeviceC*>(device)->get_type();
    glReadPixels(2, 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, record.pixel);
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    if (window)
      SDL_GetWindowSize(window, &record.window_width, &record.window_height);
    g_probe_log.push_back(record);
    if (g_quit_on_first_call && record.frame_flag == 1 && frame_records().size() == 1 && window)
      post_window_message(window, DEVICE_QUIT_REQUEST);
    return 0;
  }
};

TestDescC<ProbeEffectC>& probe_effect_desc()
{
  static TestDescC<ProbeEffectC> desc(CLASS_TYPE_EFFECT, CID_PROBE_EFFECT, SC_EFFECT, "Probe Effect");
  return desc;
}

const int ALWAYS = 1 << 30;

void set_span(ActiveSpanC* span, int offset, int on, int off)
{
  span->set_offset(offset);
  span->add_key(on);
  span->add_key(off);
}

// An effect named `name` whose span has the given offset and is on from `on` to `off`
// (absolute times in its layer).
ProbeEffectC* make_effect(const char* name, int offset, int on, int off)
{
  ProbeEffectC* effect = new ProbeEffectC();
  effect->set_name(name);
  set_span(effect->get_time_segment(), offset, on, off);
  return effect;
}

LayerTrackC* make_layer(CompositionC* composition, int offset, int on, int off,
                        std::vector<ProbeEffectC*> effects_in_index_order)
{
  LayerTrackC* layer = new LayerTrackC(composition);
  set_span(layer->get_time_segment(), offset, on, off);
  // add_effect puts each in front, so the last one added ends up at index 0.
  for (auto it = effects_in_index_order.rbegin(); it != effects_in_index_order.rend(); ++it)
    layer->add_effect(*it);
  composition->add_layer(layer);
  return layer;
}

std::vector<uint8_t> save_document(CompositionC* composition, const std::string& music_file = "")
{
  ChunkWriterC writer;
  writer.open_memory(DOCUMENT_SIGNATURE, DOCUMENT_SIGNATURE_LENGTH);
  if (!music_file.empty()) {
    writer.begin_chunk(0x4000, 0x10001);
    writer.write_string(music_file, 255);
    writer.end_chunk();
  }
  writer.begin_chunk(0x5000, 0x10001);
  writer.write_u32(CID_OPENGL_DEVICE.a);
  writer.write_u32(CID_OPENGL_DEVICE.b);
  writer.write_string(std::string("OpenGL Device Driver"));
  writer.end_chunk();
  writer.begin_chunk(0x2000, 0x10001);
  composition->save(&writer);
  writer.end_chunk();
  writer.close();
  return writer.get_data();
}

class PlayerRunTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    ASSERT_TRUE(driver && std::string(driver) == "offscreen") << "the player tests need SDL_VIDEODRIVER=offscreen";
    g_probe_log.clear();
    g_initialize_reasons.clear();
    g_quit_on_first_call = false;
    composition.reset(new CompositionC());
    composition->set_timing(120, 4, 2, 4);   // 2048 ticks per second
    composition->set_layout(160, 120);
    composition->set_layout_color(RgbaC(1.0f, 0.5f, 0.0f, 1.0f));
  }
  void TearDown() override
  {
    CompositionC* raw = composition.release();
    release_object(raw);
  }

  // Loads the composition into a player and runs it; returns run's result.
  int play(bool fullscreen = false, int width = 0, int height = 0)
  {
    std::vector<uint8_t> document = save_document(composition.get(), music_file);
    DemoPlayerC player;
    player.get_registry().register_class(get_opengl_device_desc());
    player.get_registry().register_class(&probe_effect_desc());
    EXPECT_TRUE(player.init(nullptr, fullscreen));
    player.set_resolution(width, height);
    player.set_music_data(music_data.empty() ? nullptr : music_data.data(), static_cast<int>(music_data.size()));
    EXPECT_EQ(player.load_from_memory(document.data(), static_cast<int>(document.size())), 0);
    auto begin = std::chrono::steady_clock::now();
    int result = player.run();
    elapsed_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
    // A run that ends normally releases the document; a failed one leaves it to the
    // player's destruction.
    EXPECT_EQ(player.get_composition() == nullptr, result == 0);
    return result;
  }

  std::unique_ptr<CompositionC> composition;
  std::vector<unsigned char> music_data;
  std::string music_file;
  double elapsed_ms = 0.0;
};

std::vector<unsigned char> read_file(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The show follows the music's clock when there is music, and the counter when the music
// cannot be opened or no audio device starts; either way it lasts until its end time.
TEST_F(PlayerRunTest, MusicFromMemoryFromTheStoredNameOrNoneAllRunToTheEnd)
{
  TempDir dir;
  std::filesystem::copy_file(KV_DEFAULT_MUSIC, dir.file("tune.mp3"));
  std::string saved = std::filesystem::current_path().string();
  std::filesystem::current_path(dir.path());
  std::vector<unsigned char> good = read_file(KV_DEFAULT_MUSIC);
  ASSERT_FALSE(good.empty());
  std::vector<unsigned char> garbage(5000, 0x55);
  struct Case {
    const char* what;
    std::vector<unsigned char> data;
    std::string file;
    bool from_memory;
    const char* audio_driver; // null: the tests' dummy driver
  } cases[] = {
    {"music in memory", good, "", true, nullptr},
    {"music that is not MP3", garbage, "", true, nullptr},
    {"stored name, found by its bare name", {}, "C:\\Show\\tune.mp3", false, nullptr},
    {"stored name that does not exist", {}, "missing.mp3", false, nullptr},
    {"no audio device", good, "", false, "no-such-driver"},
  };
  const char* test_driver = std::getenv("SDL_AUDIODRIVER");
  const std::string saved_driver = test_driver ? test_driver : "";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_probe_log.clear();
    composition.reset(new CompositionC());
    composition->set_timing(120, 4, 2, 4);
    composition->set_layout(160, 120);
    composition->set_end_time(1024);   // half a second
    make_layer(composition.get(), 0, 0, ALWAYS, {make_effect("probe", 0, 0, ALWAYS)});
    music_data = c.data;
    music_file = c.file;
    if (c.audio_driver)
      setenv("SDL_AUDIODRIVER", c.audio_driver, 1);
    CaptureStderr capture;
    EXPECT_EQ(play(), 0);
    std::string text = capture.finish();
    if (c.audio_driver) {
      setenv("SDL_AUDIODRIVER", saved_driver.c_str(), 1);
      // The audio system cannot start: the box says so and the counter is the clock.
      EXPECT_NE(text.find("FMOD Error: Error initializing output device.\n"), std::string::npos) << text;
    }
    EXPECT_EQ(text.find("load music data from memory\n") != std::string::npos, c.from_memory) << text;
    EXPECT_GE(elapsed_ms, 450.0);
    EXPECT_LT(elapsed_ms, 5000.0);
    ASSERT_FALSE(frame_records().empty());
    EXPECT_GE(frame_records().back().time, 700) << "the show ran until close to its end";
  }
  std::filesystem::current_path(saved);
}

TEST_F(PlayerRunTest, LayersLastToFirstEffectsLastToFirstWithOffsetsAndSpans)
{
  composition->set_end_time(400);   // about 200 ms
  // Layer 0 (drawn last): always on; effect 1 starts at layer time 50 with offset 50.
  make_layer(composition.get(), 0, 0, ALWAYS,
             {make_effect("L0E0", 0, 0, ALWAYS), make_effect("L0E1", 50, 50, ALWAYS)});
  // Layer 1: offset 30, on from 30; effect 1 is never on.
  make_layer(composition.get(), 30, 30, ALWAYS,
             {make_effect("L1E0", 0, 0, ALWAYS), make_effect("L1E1", 0, 5000, 6000)});
  // Layer 2 is never on, whatever its effects say.
  make_layer(composition.get(), 0, 5000, 6000, {make_effect("L2E0", 0, 0, ALWAYS)});

  ASSERT_EQ(play(), 0);
  // Every effect was initialised once, with reason 1, before the show.
  EXPECT_EQ(g_initialize_reasons, std::vector<int>(5, 1));

  // Split the log into frames: L0E0 is on in every frame and drawn last.
  std::vector<std::vector<ProbeRecord>> frames(1);
  for (const ProbeRecord& record : frame_records()) {
    frames.back().push_back(record);
    if (record.name == "L0E0")
      frames.emplace_back();
  }
  EXPECT_TRUE(frames.back().empty()) << "the log ends with a complete frame";
  frames.pop_back();
  ASSERT_GE(frames.size(), 3u);
  int previous_t = -1;
  int largest_step = 0;
  for (const std::vector<ProbeRecord>& frame : frames) {
    int t = frame.back().time;
    ASSERT_GE(t, previous_t);
    ASSERT_LT(t, 400);
    if (previous_t >= 0)
      largest_step = std::max(largest_step, t - previous_t);
    previous_t = t;
    std::vector<std::pair<std::string, int>> expected;
    if (t >= 30)
      expected.push_back({"L1E0", t - 30});
    if (t >= 50)
      expected.push_back({"L0E1", t - 50});
    expected.push_back({"L0E0", t});
    std::vector<std::pair<std::string, int>> actual;
    for (const ProbeRecord& record : frame) {
      actual.push_back({record.name, record.time});
      EXPECT_TRUE(record.device_set_given);
      EXPECT_EQ(record.frame_flag, 1);
    }
    EXPECT_EQ(actual, expected) << "at t = " << t;
  }
  // The last frame is the last one before the end time: the next would have reached it.
  EXPECT_GE(previous_t + largest_step + 100, 400) << "the show ran until close to its end";
}

// Before the music starts every effect is drawn once at the first time it is on (with its
// layer), unseen: no frame is presented and the time base's frame flag stays 0. Effects
// that are on only after the end time are left alone.
TEST_F(PlayerRunTest, WarmUpDrawsEveryEffectOnceWhereItIsFirstOnBeforeTheShow)
{
  composition->set_end_time(400);
  // Layer 0: always on; effect 1 on from layer time 100 (its own offset 20).
  make_layer(composition.get(), 0, 0, ALWAYS,
             {make_effect("L0E0", 0, 0, ALWAYS), make_effect("L0E1", 20, 100, ALWAYS)});
  // Layer 1: offset 30, on from 270 to 300; its effect always.
  make_layer(composition.get(), 30, 270, 300, {make_effect("L1E0", 0, 0, ALWAYS)});
  // Layer 2: on only after the end.
  make_layer(composition.get(), 0, 500, 600, {make_effect("L2E0", 0, 0, ALWAYS)});
  ASSERT_EQ(play(), 0);
  std::vector<std::pair<std::string, int>> warm_up;
  size_t first_frame = g_probe_log.size();
  for (size_t i = 0; i < g_probe_log.size(); ++i) {
    if (g_probe_log[i].frame_flag == 1) {
      first_frame = std::min(first_frame, i);
      continue;
    }
    EXPECT_EQ(i < first_frame, true) << "warm-up calls come before the first frame";
    warm_up.push_back({g_probe_log[i].name, g_probe_log[i].time});
    // Drawn on the window's back buffer, cleared to the layout colour like a frame.
    EXPECT_EQ(g_probe_log[i].pixel[0], 255);
    EXPECT_EQ(g_probe_log[i].pixel[2], 0);
  }
  ASSERT_LT(first_frame, g_probe_log.size()) << "the show drew frames after the warm-up";
  // Whole frames at 0 (the first bar; L0E0 comes on), 100 (L0E1 comes on) and 270 (layer
  // 1 comes on), each effect at its local time.
  const std::vector<std::pair<std::string, int>> expected = {
    {"L0E0", 0}, {"L0E1", 80}, {"L0E0", 100}, {"L1E0", 240}, {"L0E1", 250}, {"L0E0", 270}};
  EXPECT_EQ(warm_up, expected);
}

TEST_F(PlayerRunTest, FramesAreClearedToTheLayoutColour)
{
  composition->set_end_time(100);
  make_layer(composition.get(), 0, 0, ALWAYS, {make_effect("probe", 0, 0, ALWAYS)});
  ASSERT_EQ(play(), 0);
  ASSERT_FALSE(frame_records().empty());
  const ProbeRecord first = frame_records().front();
  EXPECT_EQ(first.pixel[0], 255);
  EXPECT_NEAR(first.pixel[1], 128, 1);
  EXPECT_EQ(first.pixel[2], 0);
}

TEST_F(PlayerRunTest, EndTimeZeroRendersNoFrame)
{
  composition->set_end_time(0);
  make_layer(composition.get(), 0, 0, ALWAYS, {make_effect("probe", 0, 0, ALWAYS)});
  ASSERT_EQ(play(), 0);
  EXPECT_TRUE(g_probe_log.empty());
  EXPECT_EQ(g_initialize_reasons, std::vector<int>{1});
}

TEST_F(PlayerRunTest, WithoutLayersTheShowStillRunsToItsEndTime)
{
  composition->set_end_time(410);   // 200 ms
  ASSERT_EQ(play(), 0);
  EXPECT_GE(elapsed_ms, 195.0);
  EXPECT_LT(elapsed_ms, 5000.0);
}

TEST_F(PlayerRunTest, WindowHasTheLayoutSizeWhateverResolutionWasChosen)
{
  composition->set_end_time(50);
  make_layer(composition.get(), 0, 0, ALWAYS, {make_effect("probe", 0, 0, ALWAYS)});
  ASSERT_EQ(play(false, 800, 600), 0);
  ASSERT_FALSE(g_probe_log.empty());
  EXPECT_EQ(g_probe_log.front().device_type, GRAPHICS_INIT_WINDOWED);
  EXPECT_EQ(g_probe_log.front().window_width, 160);
  EXPECT_EQ(g_probe_log.front().window_height, 120);
}

TEST_F(PlayerRunTest, QuitRequestEndsTheShowAtTheNextTurn)
{
  composition->set_end_time(2048 * 60);   // a minute
  make_layer(composition.get(), 0, 0, ALWAYS, {make_effect("probe", 0, 0, ALWAYS)});
  g_quit_on_first_call = true;
  ASSERT_EQ(play(), 0);
  EXPECT_EQ(frame_records().size(), 1u) << "no frame after the quit request";
  EXPECT_LT(elapsed_ms, 5000.0);
}

TEST_F(PlayerRunTest, RunWithoutDocumentFails)
{
  DemoPlayerC player;
  ASSERT_TRUE(player.init(nullptr, false));
  EXPECT_EQ(player.run(), -1);
  DemoPlayerC never_initialised;
  EXPECT_EQ(never_initialised.run(), -1);
}

} // namespace

namespace {

// The offscreen video driver has one fixed display mode, so only the kind of window the
// device was asked for can be seen here; the size of a fullscreen mode is the device's.
TEST_F(PlayerRunTest, FullscreenChoiceOpensTheDeviceFullscreen)
{
  composition->set_end_time(50);
  make_layer(composition.get(), 0, 0, ALWAYS, {make_effect("probe", 0, 0, ALWAYS)});
  ASSERT_EQ(play(true, 0, 0), 0);
  ASSERT_FALSE(g_probe_log.empty());
  EXPECT_EQ(g_probe_log.front().device_type, GRAPHICS_INIT_FULLSCREEN);
}

} // namespace

namespace {

TEST_F(PlayerRunTest, DeviceThatCannotOpenItsWindowEndsTheRunWithMinusOne)
{
  composition->set_layout(-5, -5);
  composition->set_end_time(50);
  make_layer(composition.get(), 0, 0, ALWAYS, {make_effect("probe", 0, 0, ALWAYS)});
  CaptureStderr capture;
  int result = play();
  std::string text = capture.finish();
  EXPECT_EQ(result, -1);
  EXPECT_NE(text.find("Error: Could not initialise graphics device (init windowed).\n"), std::string::npos) << text;
  EXPECT_TRUE(g_probe_log.empty());
}

} // namespace
