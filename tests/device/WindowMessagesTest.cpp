/*
 * Tests a per-window message layer over SDL's event queue. Handlers are registered per window;
 * peek_window_message takes the next event or posted code for one window, and
 * dispatch_window_message hands it to that window's handler. Forward, post and pending move and
 * look for messages. The fixture keeps SDL video up, creates two hidden windows and empties the
 * queue, so each test sees only the events it pushes. Events are told apart by window ID, while a
 * quit event goes to every registered window.
 */
#include "WindowMessages.h"

#include <SDL.h>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace {

class WindowMessages : public ::testing::Test {
protected:
  void SetUp() override
  {
    // Offscreen allows windows without a display; the final 0 keeps any driver already set in the
    // environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    // Video stays up between tests, as the device keeps it: restarting it leaks display
    // connections with X11.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
      ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    }
    first = SDL_CreateWindow("first", 0, 0, 64, 64, SDL_WINDOW_HIDDEN);
    second = SDL_CreateWindow("second", 0, 0, 64, 64, SDL_WINDOW_HIDDEN);
    ASSERT_NE(first, nullptr) << SDL_GetError();
    ASSERT_NE(second, nullptr) << SDL_GetError();
    // Drops the events that window creation queued, so a test's first peek sees only what the test
    // pushed.
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }
  void TearDown() override
  {
    // Handlers are removed before their windows are destroyed, and leftovers are flushed so the
    // next test starts empty.
    unregister_window_handler(first);
    unregister_window_handler(second);
    if (first)
      SDL_DestroyWindow(first);
    if (second)
      SDL_DestroyWindow(second);
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }

  // Unset fields stay zero, and the window ID is what routes the event to one window. A failing
  // ASSERT here leaves only this helper, not the test.
  static void push_key(SDL_Window* window, SDL_Keycode key)
  {
    SDL_Event e;
    std::memset(&e, 0, sizeof(e));
    e.type = SDL_KEYDOWN;
    e.key.windowID = SDL_GetWindowID(window);
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = key;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  }

  // Handler used for every registration here; context is the vector given at registration, so each
  // dispatched message is appended in order.
  static void record(void* context, const WindowMessage& message)
  {
    static_cast<std::vector<WindowMessage>*>(context)->push_back(message);
  }

  SDL_Window* first = nullptr;
  SDL_Window* second = nullptr;
};

} // namespace

TEST_F(WindowMessages, EachWindowGetsItsOwnMessagesInOrder)
{
  std::vector<WindowMessage> got;
  ASSERT_TRUE(register_window_handler(first, record, &got));
  ASSERT_TRUE(register_window_handler(second, record, &got));
  // The second window's key is pushed first, yet the first window's peeks skip it and return that
  // window's own key, then the posted code, then nothing.
  push_key(second, SDLK_b);
  push_key(first, SDLK_a);
  ASSERT_TRUE(post_window_message(first, 0x806E));

  WindowMessage m;
  ASSERT_TRUE(peek_window_message(first, m));
  EXPECT_EQ(m.window, first);
  EXPECT_EQ(m.code, SDL_KEYDOWN);
  EXPECT_FALSE(m.posted);
  EXPECT_EQ(m.detail, SDLK_a);
  EXPECT_TRUE(dispatch_window_message(m));
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].detail, SDLK_a);

  ASSERT_TRUE(peek_window_message(first, m));
  EXPECT_TRUE(m.posted);
  EXPECT_EQ(m.code, 0x806E);
  EXPECT_FALSE(peek_window_message(first, m));

  // The other window's event was kept for it.
  ASSERT_TRUE(peek_window_message(second, m));
  EXPECT_EQ(m.window, second);
  EXPECT_EQ(m.detail, SDLK_b);
  EXPECT_FALSE(peek_window_message(second, m));
}

TEST_F(WindowMessages, EventsOfUnregisteredWindowsStayInSdlsQueue)
{
  std::vector<WindowMessage> got;
  ASSERT_TRUE(register_window_handler(first, record, &got));
  push_key(second, SDLK_c);
  WindowMessage m;
  // Only the first window is registered, so the second window's key stays in SDL's queue for
  // SDL_PeepEvents to fetch.
  EXPECT_FALSE(peek_window_message(first, m));
  SDL_Event e;
  ASSERT_EQ(SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_KEYDOWN, SDL_KEYDOWN), 1);
  EXPECT_EQ(e.key.keysym.sym, SDLK_c);
}

TEST_F(WindowMessages, QuitReachesEveryRegisteredWindowAndPendingIsSeen)
{
  std::vector<WindowMessage> got;
  ASSERT_TRUE(register_window_handler(first, record, &got));
  ASSERT_TRUE(register_window_handler(second, record, &got));
  SDL_Event e;
  std::memset(&e, 0, sizeof(e));
  e.type = SDL_QUIT;
  ASSERT_EQ(SDL_PushEvent(&e), 1);
  WindowMessage m;
  ASSERT_TRUE(peek_window_message(first, m));
  EXPECT_EQ(m.code, SDL_QUIT);
  ASSERT_TRUE(peek_window_message(second, m));
  EXPECT_EQ(m.code, SDL_QUIT);

  // Pending looks only at the named window's messages, so the second window never sees the first
  // window's post.
  EXPECT_FALSE(window_message_pending(first, 0x806E));
  ASSERT_TRUE(post_window_message(first, 0x806E));
  EXPECT_TRUE(window_message_pending(first, 0x806E));
  EXPECT_FALSE(window_message_pending(second, 0x806E));

  // Unregistering drops what was waiting for the window.
  unregister_window_handler(first);
  ASSERT_TRUE(register_window_handler(first, record, &got));
  EXPECT_FALSE(peek_window_message(first, m));
}

TEST_F(WindowMessages, ForwardedEventsArriveAtTheOtherWindow)
{
  std::vector<WindowMessage> got;
  ASSERT_TRUE(register_window_handler(first, record, &got));
  ASSERT_TRUE(register_window_handler(second, record, &got));
  push_key(first, SDLK_d);
  WindowMessage m;
  ASSERT_TRUE(peek_window_message(first, m));
  // The forwarded copy is readdressed to the second window and keeps the key.
  ASSERT_TRUE(forward_window_message(second, m));
  WindowMessage forwarded;
  ASSERT_TRUE(peek_window_message(second, forwarded));
  EXPECT_EQ(forwarded.window, second);
  EXPECT_EQ(forwarded.detail, SDLK_d);
  // A message with no window reaches no handler, so dispatch reports false.
  EXPECT_FALSE(dispatch_window_message(WindowMessage{nullptr, 0, false, 0, 0, 0, {}}));
}
