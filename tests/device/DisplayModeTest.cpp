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
  EXPECT_FALSE(choose_fullscreen_mode(modes, 1024, 768, 0, 32, chosen));
  EXPECT_NE(capture.finish().find("Error!: Could not find proper display settigs for fullscreen display."),
            std::string::npos);
}
