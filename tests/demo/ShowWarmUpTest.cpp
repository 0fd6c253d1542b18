// The player's warm-up over the shipped show: drawing every effect beforehand (with the
// show's nested scenes and its 3D part) changes nothing that is seen afterwards. Frames at
// moments across the show, taken from the real OpenGL device, are the same to the last
// pixel with and without the warm-up before them.
#include "CaptureStderr.h"
#include "composition/CompositionC.h"
#include "CompositionFrame.h"
#include "DeviceSetC.h"
#include "GraphicsDriverC.h"
#include "persist/InitializeReason.h"
#include "player/BuiltinClasses.h"
#include "player/DemoPlayerC.h"
#include "registry/WellKnownIds.h"
#include "time/TimeBaseC.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_opengl.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> read_file(const std::string& path)
{
  std::ifstream file(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

const std::string SHOW_DIR = KV_SHOW_DIR;

// Beats of the show to look at: the intro, the build, the drop (the RotoBox with the nested
// "screen" scene on its faces) and the credits (the flashback scene drawn in place).
const double BEATS[] = {1.0, 33.5, 64.25, 70.0, 100.0, 146.0};

// Loads the show, opens the graphics device as the player's run does, optionally warms the
// show up, and answers the frames at BEATS as read back before presenting.
std::vector<std::vector<uint8_t>> frames_of_the_show(bool warm_up, int* warm_up_frames)
{
  std::vector<std::vector<uint8_t>> frames;
  const std::vector<uint8_t> show = read_file(SHOW_DIR + "/show.dmo");
  EXPECT_FALSE(show.empty());
  DemoPlayerC player;
  register_builtin_classes(player.get_registry());
  player.get_registry().load_plugins(KV_DATA_DIR);
  EXPECT_TRUE(player.init(nullptr, false));
  CaptureStderr capture;
  if (player.load_from_memory(show.data(), static_cast<int>(show.size())) != 0) {
    ADD_FAILURE() << "the show does not load";
    return frames;
  }
  CompositionC* composition = player.get_composition();
  GraphicsDriverC* device = player.get_device_set()->get_device(SC_GRAPHICS_DEVICE);
  set_layout_viewport(device, composition);
  const int width = composition->get_layout_width();
  const int height = composition->get_layout_height();
  if (!device || !device->init(nullptr, nullptr, 123, GRAPHICS_INIT_WINDOWED, width, height, 32, nullptr)) {
    ADD_FAILURE() << "no graphics device";
    return frames;
  }
  player.initialize_document(INITIALIZE_START);
  TimeBaseC time_base(composition->get_beats_per_minute(), composition->get_beat_divisions(),
                      composition->get_time_setting_a());
  if (warm_up)
    *warm_up_frames = player.warm_up(device, &time_base);
  EXPECT_EQ(time_base.get_frame_flag(), 0) << "the warm-up draws no frame of the show";
  const int ticks_per_beat = composition->get_beat_divisions() * 256;
  for (double beat : BEATS) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    present_composition_frame(device, composition, static_cast<int>(beat * ticks_per_beat),
                              player.get_device_set(), &time_base, [&] {
                                glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
                              });
    frames.push_back(pixels);
  }
  return frames;
}

} // namespace

TEST(ShowWarmUp, FramesAfterTheWarmUpAreTheFramesWithout)
{
  int warm_up_frames = 0;
  const std::vector<std::vector<uint8_t>> plain = frames_of_the_show(false, &warm_up_frames);
  const std::vector<std::vector<uint8_t>> warmed = frames_of_the_show(true, &warm_up_frames);
  // Every bar of the show and its nested scenes, and the effects' first moments.
  EXPECT_GT(warm_up_frames, 40);
  ASSERT_EQ(plain.size(), warmed.size());
  for (size_t i = 0; i < plain.size(); ++i) {
    SCOPED_TRACE(BEATS[i]);
    size_t differing = 0;
    for (size_t p = 0; p < plain[i].size(); ++p)
      differing += plain[i][p] != warmed[i][p] ? 1 : 0;
    EXPECT_EQ(differing, 0u);
    // Something is drawn there: not a frame of one colour.
    bool varied = false;
    for (size_t p = 4; p < plain[i].size() && !varied; p += 4)
      varied = plain[i][p] != plain[i][0] || plain[i][p + 1] != plain[i][1] || plain[i][p + 2] != plain[i][2];
    EXPECT_TRUE(varied);
  }
}
