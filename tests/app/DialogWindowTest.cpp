// The dialog window drawn for real (SDL's offscreen driver, Mesa) and read back.
#include "DialogWindowC.h"
#include "BitmapImageC.h"
#include "Resources.h"
#include "SetupDialogC.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_opengl.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The window's current picture, rows from the top, RGBA.
std::vector<unsigned char> read_window(DialogWindowC& window)
{
  std::vector<unsigned char> pixels(DialogWindowC::WIDTH * DialogWindowC::HEIGHT * 4);
  window.render();
  glReadBuffer(GL_FRONT);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, DialogWindowC::WIDTH, DialogWindowC::HEIGHT, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  std::vector<unsigned char> flipped(pixels.size());
  const size_t row = DialogWindowC::WIDTH * 4;
  for (int y = 0; y < DialogWindowC::HEIGHT; ++y)
    std::copy(pixels.begin() + y * row, pixels.begin() + (y + 1) * row,
              flipped.begin() + (DialogWindowC::HEIGHT - 1 - y) * row);
  return flipped;
}

const unsigned char* pixel_at(const std::vector<unsigned char>& pixels, int x, int y)
{
  return &pixels[(static_cast<size_t>(y) * DialogWindowC::WIDTH + x) * 4];
}

class DialogWindowTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    ASSERT_TRUE(driver && std::string(driver) == "offscreen") << "needs SDL_VIDEODRIVER=offscreen";
    picture = static_cast<const unsigned char*>(find_resource("134", "BITMAP", &picture_size));
    ASSERT_NE(picture, nullptr) << "the test program embeds picture 134";
    ASSERT_TRUE(image.decode(picture, picture_size));
    dialog.handle_message(SetupDialogC::MESSAGE_INIT_DIALOG, 0);
    ASSERT_TRUE(window.create(&dialog, picture, picture_size)) << SDL_GetError();
  }

  PlayerSettingsC settings;
  SetupDialogC dialog{&settings};
  DialogWindowC window;
  const unsigned char* picture = nullptr;
  int picture_size = 0;
  BitmapImageC image;
};

TEST_F(DialogWindowTest, PictureIsCentredAtItsRealSizeInItsControl)
{
  EXPECT_EQ(DialogWindowC::WIDTH, 408);
  EXPECT_EQ(DialogWindowC::HEIGHT, 496);
  std::vector<unsigned char> frame = read_window(window);
  // The control is 204 x 228 dialog units: 408 x 456 pixels; the picture is 310 x 400.
  const int left = (408 - 310) / 2;
  const int top = (456 - 400) / 2;
  const int points[][2] = {{0, 0}, {309, 0}, {155, 200}, {0, 399}, {309, 399}, {100, 300}};
  for (const auto& p : points) {
    const unsigned char* expected = &image.get_pixels()[(static_cast<size_t>(p[1]) * 310 + p[0]) * 4];
    const unsigned char* actual = pixel_at(frame, left + p[0], top + p[1]);
    for (int c = 0; c < 3; ++c)
      EXPECT_NEAR(actual[c], expected[c], 2) << "picture pixel " << p[0] << "," << p[1] << " channel " << c;
  }
}

TEST_F(DialogWindowTest, LoadingProgressBarFillsFromTheLeft)
{
  window.set_progress(0.5f);
  std::vector<unsigned char> frame = read_window(window);
  // The bar runs along the bottom of the picture control, from x 8 to 400.
  const int y = 456 - 16 + 5;
  const unsigned char* filled = pixel_at(frame, 100, y);
  const unsigned char* empty = pixel_at(frame, 350, y);
  EXPECT_GT(filled[2], filled[0] + 60) << "the filled part is blue";
  EXPECT_GT(empty[0], 200) << "the rest is white";
  EXPECT_GT(empty[1], 200);
}

} // namespace

#include "CursorHiderC.h"

namespace {

TEST(CursorHider, HiddenDuringTheShowAndVisibleAfterwards)
{
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
  {
    CursorHiderC hidden;
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
  }
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
  // Visible afterwards even when it was hidden before the show.
  SDL_ShowCursor(SDL_DISABLE);
  { CursorHiderC hidden; }
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

} // namespace
