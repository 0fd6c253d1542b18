/*
 * Checks the display-mode helpers against hand-made mode lists. It covers find_display_mode's
 * index lookup and choose_fullscreen_mode's pick, including the error it prints when nothing fits.
 * It also checks the margins that aspect_fit_view_box works out.
 */
#include "AspectFit.h"
#include "DisplayModeC.h"

#include "CaptureStderr.h"

#include <gtest/gtest.h>

namespace {

DisplayModeC mode(int w, int h, int bits)
{
  return DisplayModeC{w, h, bits, 60, 0};
}

} // namespace

TEST(DisplayMode, FirstModeOfTheDepthAtLeastAsLarge)
{
  const std::vector<DisplayModeC> modes = {mode(640, 480, 32), mode(800, 600, 32), mode(1024, 768, 16),
                                           mode(1280, 1024, 32), mode(1600, 1200, 32)};
  // Expected is an index into modes, or -1. For 1024 x 768 x 32 that size exists only at 16 bits,
  // so the answer is the first 32-bit mode at least that large: 1280 x 1024 at index 3. 640 x 480
  // x 24 fails because the list holds no 24-bit mode.
  struct Case {
    int w, h, bits, expected;
  } cases[] = {
      {1024, 768, 32, 3},  // only larger modes at the depth: the first of them
      {640, 480, 32, 0},   // exact
      {700, 480, 32, 1},   // wider than the first
      {1024, 768, 16, 2},  // another depth
      {1920, 1080, 32, -1},
      {640, 480, 24, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(find_display_mode(modes, c.w, c.h, c.bits), c.expected) << c.w << " x " << c.h << " x " << c.bits;
}

TEST(DisplayMode, OnlyALargerModeIsChosen)
{
  const std::vector<DisplayModeC> modes = {mode(1280, 1024, 32)};
  DisplayModeC chosen{};
  EXPECT_TRUE(choose_fullscreen_mode(modes, 1024, 768, 32, 32, chosen));
  EXPECT_EQ(chosen.width, 1280);
  EXPECT_EQ(chosen.height, 1024);
  // Zero bits per pixel means the desktop's.
  chosen = DisplayModeC{};
  EXPECT_TRUE(choose_fullscreen_mode(modes, 1024, 768, 0, 32, chosen));
  EXPECT_EQ(chosen.width, 1280);
}

TEST(DisplayMode, NoModeOfTheDepthShowsTheBoxAndFails)
{
  const std::vector<DisplayModeC> modes = {mode(1280, 1024, 16), mode(1600, 1200, 16)};
  DisplayModeC chosen{};
  CaptureStderr capture;
  // Zero bits resolves to the desktop's 32, and the list has only 16-bit modes, so the choice
  // fails and the message goes to stderr.
  EXPECT_FALSE(choose_fullscreen_mode(modes, 1024, 768, 0, 32, chosen));
  EXPECT_NE(capture.finish().find("Error!: Could not find proper display settigs for fullscreen display."),
            std::string::npos);
}

// The whole layout stays visible, centred, whatever the window's shape.
TEST(DisplayMode, AspectFitKeepsTheLayoutWholeAndCentred)
{
  const Box2C layout(Vec2C(0, 0), Vec2C(640, 480));
  struct Case {
    int width, height;
    Box2C expected;
  };
  // Worked for 960 x 480: the window is wider than 4:3, so all 480 units of height are kept and
  // the view spans 960 units. The extra 320 splits into 160 each side, giving -160 to 800. 1280 x
  // 960 has the layout's own shape and so gives the layout unchanged.
  const Case cases[] = {
      {640, 480, Box2C(Vec2C(0, 0), Vec2C(640, 480))},
      {1280, 960, Box2C(Vec2C(0, 0), Vec2C(640, 480))},
      // Wider: margins left and right.
      {960, 480, Box2C(Vec2C(-160, 0), Vec2C(800, 480))},
      // Taller: margins above and below.
      {640, 640, Box2C(Vec2C(0, -80), Vec2C(640, 560))},
  };
  for (const Case& c : cases) {
    Box2C view;
    ASSERT_TRUE(aspect_fit_view_box(layout, c.width, c.height, view)) << c.width << "x" << c.height;
    EXPECT_FLOAT_EQ(view.min.x, c.expected.min.x) << c.width << "x" << c.height;
    EXPECT_FLOAT_EQ(view.min.y, c.expected.min.y) << c.width << "x" << c.height;
    EXPECT_FLOAT_EQ(view.max.x, c.expected.max.x) << c.width << "x" << c.height;
    EXPECT_FLOAT_EQ(view.max.y, c.expected.max.y) << c.width << "x" << c.height;
  }
  Box2C untouched(Vec2C(1, 2), Vec2C(3, 4));
  // A zero-sized window or layout makes the call fail and leaves the output box as it was.
  EXPECT_FALSE(aspect_fit_view_box(layout, 0, 480, untouched));
  EXPECT_FALSE(aspect_fit_view_box(Box2C(Vec2C(0, 0), Vec2C(0, 480)), 640, 480, untouched));
  EXPECT_FLOAT_EQ(untouched.min.x, 1.0f);
}
