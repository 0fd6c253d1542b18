// The dialog window drawn for real (SDL's offscreen driver, Mesa) and read back.
#include "launcher/BitmapImageC.h"
#include "launcher/DialogWindowC.h"
#include "launcher/SetupDialogC.h"
#include "MessageBox.h"
#include "Resources.h"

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

// Feeds one event to the window the way the event loop does, then draws a frame.
void feed(DialogWindowC& window, SDL_Event event)
{
  SDL_PushEvent(&event);
  // Events queued before (the window's own) come first.
  while (window.pump_one()) {
  }
}

void press_key(DialogWindowC& window, SDL_Keycode key, Uint16 mod = KMOD_NONE,
               SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN)
{
  SDL_Event event;
  SDL_zero(event);
  event.type = SDL_KEYDOWN;
  event.key.windowID = window.get_window_id();
  event.key.state = SDL_PRESSED;
  event.key.keysym.sym = key;
  event.key.keysym.mod = mod;
  event.key.keysym.scancode = scancode;
  feed(window, event);
  window.render();
}

void press_escape(DialogWindowC& window)
{
  press_key(window, SDLK_ESCAPE, KMOD_NONE, SDL_SCANCODE_ESCAPE);
}

TEST_F(DialogWindowTest, EscapeClosesAnOpenResolutionListFirst)
{
  // F4 opens the list as it does in drop-down lists; the list is drawn below the combo.
  press_key(window, SDLK_F4);
  ASSERT_TRUE(window.is_list_open());
  press_escape(window);
  EXPECT_FALSE(window.is_list_open());
  EXPECT_FALSE(dialog.is_ended()) << "Escape with the list open ended the dialog";
  press_key(window, SDLK_DOWN, KMOD_LALT);
  EXPECT_TRUE(window.is_list_open());
  press_escape(window);
  EXPECT_FALSE(window.is_list_open());
  EXPECT_FALSE(dialog.is_ended());
  press_escape(window);
  EXPECT_TRUE(dialog.is_ended());
  EXPECT_EQ(dialog.get_result(), SetupDialogC::ID_EXIT);
}

TEST_F(DialogWindowTest, ModalRunFailsAtOnceWhereNoOneCanSeeTheWindow)
{
  // SDL's offscreen driver makes real windows that never reach a screen.
  EXPECT_FALSE(DialogWindowC::can_be_seen());
  EXPECT_EQ(window.run_modal(), -1);
  EXPECT_FALSE(dialog.is_ended());
}

TEST(MessageWindow, ShowsTheTextWithAnOkButtonAndEndsOnEnter)
{
  DialogWindowC window;
  ASSERT_TRUE(window.create_message("Load Error", "File is in wrong format.")) << SDL_GetError();
  window.render();
  int width = 0, height = 0;
  SDL_GetWindowSize(window.get_window(), &width, &height);
  ASSERT_GT(width, 300);
  ASSERT_GT(height, 100);
  std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4);
  glReadBuffer(GL_FRONT);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  // Black text on the light window in the top band, a lighter button in the bottom band.
  int dark_top = 0;
  for (int y = height - 40; y < height - 10; ++y)
    for (int x = 10; x < width - 10; ++x)
      dark_top += pixels[(static_cast<size_t>(y) * width + x) * 4] < 60 ? 1 : 0;
  EXPECT_GT(dark_top, 50) << "the text is drawn";
  int dark_bottom = 0;
  for (int y = 12; y < 38; ++y)
    for (int x = width / 2 - 12; x < width / 2 + 12; ++x)
      dark_bottom += pixels[(static_cast<size_t>(y) * width + x) * 4] < 60 ? 1 : 0;
  EXPECT_GT(dark_bottom, 5) << "the button's OK is drawn";

  EXPECT_FALSE(window.is_message_done());
  SDL_Event event;
  SDL_zero(event);
  event.type = SDL_KEYDOWN;
  event.key.windowID = window.get_window_id();
  event.key.keysym.sym = SDLK_RETURN;
  feed(window, event);
  EXPECT_TRUE(window.is_message_done());
  // No one sees an offscreen window: showing a message that way fails at once.
  EXPECT_FALSE(DialogWindowC::show_message("Load Error", "File is in wrong format."));
}

TEST(MessageWindow, TakesOverWhenTheSystemBoxFails)
{
  // A display that exists on paper but cannot show SDL's box: the fallback gets the text,
  // and standard error keeps its copy.
  static std::string shown;
  shown.clear();
  const char* old_display = std::getenv("DISPLAY");
  const std::string saved_display = old_display ? old_display : "";
  const std::string saved_driver = std::getenv("SDL_VIDEODRIVER") ? std::getenv("SDL_VIDEODRIVER") : "";
  setenv("DISPLAY", ":987", 1);
  unsetenv("SDL_VIDEODRIVER");
  set_message_box_fallback([](const char* title, const char* text) {
    shown = std::string(title) + "|" + text;
    return true;
  });
  testing::internal::CaptureStderr();
  show_message_box("Load Error", "Loading file failed.");
  const std::string err = testing::internal::GetCapturedStderr();
  set_message_box_fallback(nullptr);
  if (old_display)
    setenv("DISPLAY", saved_display.c_str(), 1);
  else
    unsetenv("DISPLAY");
  if (!saved_driver.empty())
    setenv("SDL_VIDEODRIVER", saved_driver.c_str(), 1);
  EXPECT_EQ(shown, "Load Error|Loading file failed.");
  EXPECT_NE(err.find("Load Error: Loading file failed.\n"), std::string::npos) << err;
}

} // namespace

#include "launcher/CursorHiderC.h"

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
