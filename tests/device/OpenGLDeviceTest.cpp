/*
 * Tests OpenGL device windows end to end under SDL. It covers window creation and argument checks,
 * aspect-fitted views, clearing and render-state saving, and the quit requests that Escape and
 * closing post through the player's message loop. It also covers fullscreen switching, the context
 * shared by all device windows, child windows inside another window, and frame flushing. The
 * helpers push synthetic SDL events, and drain_quit_requests runs the message loop until the queue
 * is empty. So each test first drains whatever the window's creation queued, then counts only what
 * its own events cause.
 */
#include "GLTestSupport.h"

#include "CaptureStderr.h"
#include "OpenGLDrawC.h"
#include "ProcessMemory.h"
#include "WindowMessages.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

void push_event(SDL_Event e)
{
  ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

SDL_Event escape_key(SDL_Window* window)
{
  SDL_Event e;
  std::memset(&e, 0, sizeof(e));
  e.type = SDL_KEYDOWN;
  e.key.windowID = SDL_GetWindowID(window);
  e.key.state = SDL_PRESSED;
  e.key.keysym.sym = SDLK_ESCAPE;
  e.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
  return e;
}

SDL_Event close_window(SDL_Window* window)
{
  SDL_Event e;
  std::memset(&e, 0, sizeof(e));
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = SDL_GetWindowID(window);
  e.window.event = SDL_WINDOWEVENT_CLOSE;
  return e;
}

// Runs the player's message loop until no message is left; answers how many quit
// requests it took from the queue.
int drain_quit_requests(void* window)
{
  int quits = 0;
  WindowMessage m;
  // Every message is dispatched, not only the quit requests, so resize and close handling runs
  // here too; only posted messages with the quit code are counted.
  while (peek_window_message(window, m)) {
    dispatch_window_message(m);
    if (m.posted && m.code == DEVICE_QUIT_REQUEST)
      ++quits;
  }
  return quits;
}

} // namespace

class OpenGLDevice : public GLDeviceTest {};

TEST_F(OpenGLDevice, WindowedInitMakesAnAspectFitView)
{
  struct Case {
    int w, h;
    // For 800 x 480 the window is wider than the 640 x 480 layout's shape, so the height stays 480
    // units and the extra 160 pixels split into 80 on each side: -80 to 720.
    Box2C view;
  } cases[] = {
      {800, 480, Box2C(Vec2C(-80, 0), Vec2C(720, 480))},
      {640, 640, Box2C(Vec2C(0, -80), Vec2C(640, 560))},
      {640, 480, Box2C(Vec2C(0, 0), Vec2C(640, 480))},
  };
  for (const Case& c : cases) {
    OpenGLDeviceC* device = make_device(c.w, c.h);
    ASSERT_NE(device, nullptr);
    OpenGLViewportC* viewport = device->get_viewport();
    EXPECT_TRUE(viewport->get_view_box() == c.view)
        << c.w << " x " << c.h << ": " << viewport->get_view_box().min.x << ", " << viewport->get_view_box().min.y
        << " - " << viewport->get_view_box().max.x << ", " << viewport->get_view_box().max.y;
    EXPECT_EQ(viewport->get_width(), c.w);
    EXPECT_EQ(viewport->get_height(), c.h);
    EXPECT_EQ(device->get_type(), 2);
    ASSERT_NE(device->get_hwnd(), nullptr);
    EXPECT_EQ(device->get_dc(), device->get_hwnd());
    EXPECT_EQ(SDL_GL_GetCurrentContext(), device->get_glrc());
    device->release();
  }
}

TEST_F(OpenGLDevice, TitleCarriesTheDeviceCounter)
{
  // The title carries the counter as it was before this device; creating the device raises it by
  // one.
  const int before = OpenGLDeviceC::get_device_counter();
  OpenGLDeviceC* device = make_device(320, 240);
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(OpenGLDeviceC::get_device_counter(), before + 1);
  EXPECT_EQ(std::string(SDL_GetWindowTitle(static_cast<SDL_Window*>(device->get_hwnd()))),
            "Lumivoke Player " + std::to_string(before));
  device->release();
}

TEST_F(OpenGLDevice, WindowedWindowIsPlacedAtTheOrigin)
{
  ASSERT_TRUE(open(320, 240));
  int x = -1, y = -1;
  SDL_GetWindowPosition(static_cast<SDL_Window*>(device->get_hwnd()), &x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
}

TEST_F(OpenGLDevice, BadArgumentsCreateNoWindow)
{
  use_offscreen_video();
  OpenGLDeviceC device;
  // Type 7 and a zero width are both rejected: no window is left behind, the type stays 0, and
  // flip and configure fail without one.
  EXPECT_FALSE(device.init(nullptr, nullptr, 123, 7, 640, 480, 0, nullptr));
  EXPECT_FALSE(device.init(nullptr, nullptr, 123, 2, 0, 480, 0, nullptr));
  EXPECT_EQ(device.get_hwnd(), nullptr);
  EXPECT_EQ(device.get_type(), 0);
  EXPECT_FALSE(device.flip());
  EXPECT_FALSE(device.configure());
}

TEST_F(OpenGLDevice, ClearReachesTheMargins)
{
  ASSERT_TRUE(open(800, 480));
  device->activate();
  ViewportInterfaceC* viewport = device->get_viewport();
  // A projection for the layout turns the scissor on around the layout only.
  viewport->set_ortho(viewport->get_layout_box(), 0, 640, 480, 0, -1, 1);
  ASSERT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
  // With the window 800 wide the layout fills pixels 80 to 720, so pixels 5 and 795 lie in the
  // margins; clear reaches them anyway and the scissor test is still on afterwards.
  device->clear(15, RgbaC(1, 0, 0, 1), 1.0f, 0);
  EXPECT_PIXEL(5, 240, 255, 0, 0);
  EXPECT_PIXEL(795, 10, 255, 0, 0);
  EXPECT_PIXEL(400, 240, 255, 0, 0);
  EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
  // Flags without the colour bit leave the colour alone; depth is cleared to the value.
  device->clear(2, RgbaC(0, 1, 0, 1), 0.25f, 0);
  EXPECT_PIXEL(5, 240, 255, 0, 0);
  float depth = 0.0f;
  glReadPixels(5, 5, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
  EXPECT_NEAR(depth, 0.25f, 1e-3);
}

TEST_F(OpenGLDevice, RenderStateIsSavedAndRestored)
{
  ASSERT_TRUE(open(320, 240));
  device->activate();
  glDisable(GL_BLEND);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // Had pop_render_state not restored the projection, m[0] would read 2 / 10 = 0.2 from the
  // glOrtho below instead of the identity's 1.
  device->push_render_state();
  glEnable(GL_BLEND);
  glMatrixMode(GL_PROJECTION);
  glOrtho(0, 10, 0, 10, -1, 1);
  device->pop_render_state();
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  GLfloat m[16];
  glGetFloatv(GL_PROJECTION_MATRIX, m);
  EXPECT_FLOAT_EQ(m[0], 1.0f);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(OpenGLDevice, EscapePostsOneQuitRequestAndKeepsTheWindow)
{
  ASSERT_TRUE(open(320, 240));
  SDL_Window* window = static_cast<SDL_Window*>(device->get_hwnd());
  drain_quit_requests(window);
  push_event(escape_key(window));
  EXPECT_EQ(drain_quit_requests(window), 1);
  // A quit request does not close the window: the device still holds it and SDL still finds it by
  // id.
  EXPECT_EQ(device->get_hwnd(), window);
  EXPECT_EQ(SDL_GetWindowFromID(SDL_GetWindowID(window)), window);
  // Another key does nothing.
  SDL_Event other = escape_key(window);
  other.key.keysym.sym = SDLK_SPACE;
  push_event(other);
  EXPECT_EQ(drain_quit_requests(window), 0);
}

TEST_F(OpenGLDevice, ClosingPostsOneQuitRequestAndKeepsTheWindow)
{
  ASSERT_TRUE(open(320, 240));
  SDL_Window* window = static_cast<SDL_Window*>(device->get_hwnd());
  drain_quit_requests(window);
  // Closing the last window brings SDL_QUIT as well; both make one request.
  push_event(close_window(window));
  SDL_Event quit;
  std::memset(&quit, 0, sizeof(quit));
  quit.type = SDL_QUIT;
  push_event(quit);
  EXPECT_EQ(drain_quit_requests(window), 1);
  EXPECT_EQ(device->get_hwnd(), window);
  // A later close asks again.
  push_event(close_window(window));
  // The first pair does not stop later closes from asking: a second close alone gives one more
  // request.
  EXPECT_EQ(drain_quit_requests(window), 1);
}

TEST_F(OpenGLDevice, ResizeEventRefitsTheView)
{
  ASSERT_TRUE(open(640, 480));
  SDL_Window* window = static_cast<SDL_Window*>(device->get_hwnd());
  SDL_SetWindowSize(window, 800, 480);
  // The new size is checked only after the loop has dispatched the window's events.
  drain_quit_requests(window);
  EXPECT_EQ(device->get_viewport()->get_width(), 800);
  EXPECT_TRUE(device->get_viewport()->get_view_box() == Box2C(Vec2C(-80, 0), Vec2C(720, 480)));
}

TEST_F(OpenGLDevice, FullscreenUsesTheFirstLargeEnoughModeAndKeepsTheAskedViewport)
{
  use_offscreen_video();
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  const std::vector<DisplayModeC> modes = OpenGLDeviceC::get_display_modes();
  ASSERT_FALSE(modes.empty()) << "the display lists no mode";
  const DisplayModeC largest = modes.back();
  // Asks for half the largest mode, which at least that mode covers; with a largest of 1920 x 1080
  // the ask is 960 x 540.
  const int want_w = largest.width / 2;
  const int want_h = largest.height / 2;
  OpenGLDeviceC* device = make_device(want_w, want_h, 640, 480, 3);
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(device->get_type(), 3);
  EXPECT_TRUE(device->get_display_mode_changed());
  EXPECT_NE(SDL_GetWindowFlags(static_cast<SDL_Window*>(device->get_hwnd())) & SDL_WINDOW_FULLSCREEN, 0u);
  // Right after init the viewport still has the asked size; only the window's size message,
  // dispatched below, widens it to the mode's.
  EXPECT_EQ(device->get_viewport()->get_width(), want_w);
  EXPECT_EQ(device->get_viewport()->get_height(), want_h);
  // The window's size message then lets the show fill the whole mode, aspect-fitted.
  drain_quit_requests(device->get_hwnd());
  EXPECT_EQ(device->get_viewport()->get_width(), largest.width);
  EXPECT_EQ(device->get_viewport()->get_height(), largest.height);
  // destroy clears the display-mode flag along with the window, before release frees the device.
  device->destroy();
  EXPECT_FALSE(device->get_display_mode_changed());
  EXPECT_EQ(device->get_hwnd(), nullptr);
  device->release();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST_F(OpenGLDevice, FullscreenWithoutASuitableModeFails)
{
  use_offscreen_video();
  OpenGLDeviceC device;
  CaptureStderr capture;
  // Asking for 8 bits finds no mode, so init prints the error, makes no window and leaves the
  // display mode unchanged.
  EXPECT_FALSE(device.init(nullptr, nullptr, 123, 3, 640, 480, 8, nullptr)); // no display offers 8 bits
  const std::string text = capture.finish();
  EXPECT_NE(text.find("Error!: Could not find proper display settigs for fullscreen display."), std::string::npos)
      << text;
  EXPECT_EQ(device.get_hwnd(), nullptr);
  EXPECT_FALSE(device.get_display_mode_changed());
}

TEST_F(OpenGLDevice, SwitchesToFullscreenAndBack)
{
  ASSERT_TRUE(open(800, 480));
  SDL_Window* window = static_cast<SDL_Window*>(device->get_hwnd());
  // set_windowed fails while the device is already windowed.
  EXPECT_FALSE(device->set_windowed());
  // 24 bits, as SDL names 8-bit RGB, finds the same modes as the desktop's 32.
  ASSERT_TRUE(device->set_fullscreen(320, 240, 24));
  EXPECT_EQ(device->get_type(), 3);
  EXPECT_NE(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN, 0u);
  // Returning to windowed restores the 800 x 480 size and its aspect-fitted view of -80 to 720.
  ASSERT_TRUE(device->set_windowed());
  EXPECT_EQ(device->get_type(), 2);
  EXPECT_EQ(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN, 0u);
  EXPECT_EQ(device->get_viewport()->get_width(), 800);
  EXPECT_TRUE(device->get_viewport()->get_view_box() == Box2C(Vec2C(-80, 0), Vec2C(720, 480)));
}

TEST_F(OpenGLDevice, MainContextLivesWhileDeviceWindowsDo)
{
  EXPECT_EQ(OpenGLDeviceC::get_main_glrc(), nullptr);
  OpenGLDeviceC* first = make_device(64, 64);
  ASSERT_NE(first, nullptr);
  // The main context appears with the first device, and the second device leaves the same one in
  // place rather than making another.
  void* main_context = OpenGLDeviceC::get_main_glrc();
  EXPECT_NE(main_context, nullptr);
  OpenGLDeviceC* second = make_device(64, 64);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(OpenGLDeviceC::get_main_glrc(), main_context);

  // A texture made in one device's context is visible in the other's.
  first->activate();
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  // glFinish completes the upload before the other context looks for the texture.
  glFinish();
  second->activate();
  EXPECT_TRUE(glIsTexture(texture));

  first->release();
  EXPECT_EQ(OpenGLDeviceC::get_main_glrc(), main_context);
  CaptureStderr capture;
  // Releasing the last device window prints the destroy notice and drops the main context; the
  // next device makes a new one.
  second->release();
  EXPECT_NE(capture.finish().find("Device Destroy\n"), std::string::npos);
  EXPECT_EQ(OpenGLDeviceC::get_main_glrc(), nullptr);
  OpenGLDeviceC* third = make_device(64, 64);
  ASSERT_NE(third, nullptr);
  EXPECT_NE(OpenGLDeviceC::get_main_glrc(), nullptr);
  third->release();
}

TEST_F(OpenGLDevice, ConfigureShowsTheDriverStrings)
{
  ASSERT_TRUE(open(64, 64));
  CaptureStderr capture;
  // configure writes the vendor, renderer and extension strings to stderr, each under its heading,
  // with blank lines between.
  EXPECT_TRUE(device->configure());
  const std::string text = capture.finish();
  EXPECT_NE(text.find("VENDOR:\n"), std::string::npos);
  EXPECT_NE(text.find("\n\nRENDERER:\n"), std::string::npos);
  EXPECT_NE(text.find("\n\nEXTENSIONS:\n"), std::string::npos);
}

namespace {

void record_message(void* context, const WindowMessage& message)
{
  static_cast<std::vector<WindowMessage>*>(context)->push_back(message);
}

} // namespace

TEST_F(OpenGLDevice, ChildWindowKeepsItsScaleAndPassesInputToItsParent)
{
  use_offscreen_video();
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  SDL_Window* parent = SDL_CreateWindow("editor", 0, 0, 900, 700, SDL_WINDOW_HIDDEN);
  ASSERT_NE(parent, nullptr) << SDL_GetError();
  std::vector<WindowMessage> parent_messages;
  register_window_handler(parent, record_message, &parent_messages);

  OpenGLDeviceC device;
  OpenGLViewportC* viewport = device.get_viewport();
  viewport->set_layout_box(Box2C(Vec2C(0, 0), Vec2C(640, 480)));
  viewport->set_view_box(Box2C(Vec2C(0, 0), Vec2C(640, 480)));
  // Type 1 with a parent makes the device's window a child of it; set_size then sizes it, here to
  // exactly the layout, so the view equals the layout.
  ASSERT_TRUE(device.init(nullptr, parent, 5, 1, 0, 0, 0, nullptr)) << SDL_GetError();
  device.set_size(0, 0, 640, 480);
  EXPECT_TRUE(viewport->get_view_box() == Box2C(Vec2C(0, 0), Vec2C(640, 480)));
  // Growing by (160, 120) pixels shows 80 and 60 more units on each side.
  device.set_size(0, 0, 800, 600);
  // The scale stays one unit per pixel. 160 more pixels across add 80 units each side and 120 more
  // down add 60 each side, giving -80, -60 to 720, 540.
  EXPECT_TRUE(viewport->get_view_box() == Box2C(Vec2C(-80, -60), Vec2C(720, 540)));
  EXPECT_EQ(viewport->get_width(), 800);

  SDL_Window* child = static_cast<SDL_Window*>(device.get_hwnd());
  push_event(escape_key(child));
  push_event(close_window(child));
  // The child posts no quit request of its own; the Escape key is forwarded to the parent instead,
  // whose first message carries the key-down with the key as detail.
  EXPECT_EQ(drain_quit_requests(child), 0);
  WindowMessage m;
  ASSERT_TRUE(peek_window_message(parent, m));
  EXPECT_EQ(m.code, SDL_KEYDOWN);
  EXPECT_EQ(m.detail, SDLK_ESCAPE);
  EXPECT_EQ(device.get_hwnd(), child);

  device.destroy();
  unregister_window_handler(parent);
  SDL_DestroyWindow(parent);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST_F(OpenGLDevice, OwnChildWindowHandlesClosing)
{
  use_offscreen_video();
  OpenGLDeviceC device;
  // Type 4 without a parent makes a window that handles its own close, posting one quit request.
  ASSERT_TRUE(device.init(nullptr, nullptr, 5, 4, 0, 0, 0, nullptr)) << SDL_GetError();
  SDL_Window* window = static_cast<SDL_Window*>(device.get_hwnd());
  drain_quit_requests(window);
  push_event(close_window(window));
  EXPECT_EQ(drain_quit_requests(window), 1);
}

// On an offscreen surface (as here) swapping does nothing; the flip still has to send each
// frame's drawing on, or the driver gathers frame after frame: memory grows with every
// frame and some later frame takes very long.
TEST_F(OpenGLDevice, FlippedFramesDoNotPileUp)
{
  ASSERT_TRUE(open(640, 480));
  device->activate();
  ViewportInterfaceC* viewport = device->get_viewport();
  // Many small triangles a frame, then a yellow one in a corner.
  const auto frame = [&](int n) {
    device->clear(15, RgbaC(0, 0, 0, 1), 1.0f, 0);
    viewport->set_ortho(viewport->get_layout_box(), 0, 640, 480, 0, -1, 1);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glBegin(GL_TRIANGLES);
    glColor3f(1, 0, 0);
    // The offsets shift with n so neighbouring frames differ; each of the 4000 triangles has
    // 6-unit legs.
    for (int t = 0; t < 4000; ++t) {
      const float x = static_cast<float>(10 + (t * 37 + n) % 600);
      const float y = static_cast<float>(10 + (t * 53) % 440);
      glVertex2f(x, y);
      glVertex2f(x + 6, y);
      glVertex2f(x, y + 6);
    }
    // The yellow triangle is drawn last with depth testing off, so it covers any red beneath it
    // near the corner (0, 480).
    glColor3f(1, 1, 0);
    glVertex2f(0, 480);
    glVertex2f(40, 480);
    glVertex2f(0, 440);
    glEnd();
  };
  // Fifty frames run first, so memory taken while warming up is in place before the measurement
  // begins.
  for (int n = 0; n < 50; ++n) {
    frame(n);
    EXPECT_TRUE(device->flip());
  }
  // process_status_kb reads resident memory in kilobytes; the bound below, 96 * 1024 kB, is 96 MB
  // over the 550 measured frames.
  const long long before = process_status_kb("VmRSS");
  for (int n = 50; n < 600; ++n) {
    frame(n);
    EXPECT_TRUE(device->flip());
  }
  const long long growth = process_status_kb("VmRSS") - before;
  ASSERT_GT(before, 0);
#ifndef __SANITIZE_ADDRESS__
  // Frames in flight take some memory (up to about 50 MB on a busy machine); gathered
  // frames took 0.37 MB each, 200 MB here. (The address sanitizer holds freed memory back
  // for a while: no bound to check there.)
  EXPECT_LT(growth, 96 * 1024) << "kB more after 550 frames";
#else
  (void)growth;
#endif
  // The frames are drawn.
  frame(600);
  // Pixel (3, 476) lies 3 across from the corner and 4 from its edge at 480, well within the
  // yellow triangle's 40-unit legs.
  EXPECT_PIXEL(3, 476, 255, 255, 0);
}
