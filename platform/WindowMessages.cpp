/*
 * Routes SDL events to per-window handlers. collect_events pumps SDL and, through SDL_FilterEvents
 * with take_event, moves each event addressed to a registered window out of SDL's queue into one
 * shared deque, each entry tagged with its window. peek_window_message collects first and then
 * removes that window's oldest entry, and dispatch_window_message finds the handler by window
 * pointer. Private messages are SDL_USEREVENTs whose data1 is the address of g_posted_marker, so
 * they pass through SDL's queue like any event and are recognised by that address. g_windows and
 * g_queue are shared state with no locking.
 */
#include "WindowMessages.h"

#include <SDL.h>
#include <cstddef>
#include <cstring>
#include <deque>
#include <vector>

// make_message copies a whole SDL_Event into the event buffer and forward_window_message copies it
// back out, so both copies stay within the buffer only while this holds.
static_assert(sizeof(SDL_Event) <= sizeof(WindowMessage::event), "SDL_Event must fit a window message");

namespace {

// The SDL window id is kept beside the pointer because events carry ids: collecting looks windows
// up by id, everything else by pointer.
struct Registration {
  void* window;
  Uint32 window_id;
  WindowMessageHandler handler;
  void* context;
};

// Marks SDL_USEREVENTs that are private window messages.
char g_posted_marker;
std::vector<Registration> g_windows;
// One queue for all registered windows in arrival order; a peek takes the first entry of its
// window, so each window's messages stay in order while other windows' entries are skipped.
std::deque<WindowMessage> g_queue;

const Registration* find_by_id(Uint32 id)
{
  for (const Registration& r : g_windows)
    if (r.window_id == id)
      return &r;
  return nullptr;
}

const Registration* find_by_window(void* window)
{
  for (const Registration& r : g_windows)
    if (r.window == window)
      return &r;
  return nullptr;
}

// The window an event is addressed to, 0 when it has none.
Uint32 event_window_id(const SDL_Event& e)
{
  switch (e.type) {
  case SDL_WINDOWEVENT:
    return e.window.windowID;
  case SDL_KEYDOWN:
  case SDL_KEYUP:
    return e.key.windowID;
  case SDL_TEXTEDITING:
    return e.edit.windowID;
  case SDL_TEXTINPUT:
    return e.text.windowID;
  case SDL_MOUSEMOTION:
    return e.motion.windowID;
  case SDL_MOUSEBUTTONDOWN:
  case SDL_MOUSEBUTTONUP:
    return e.button.windowID;
  case SDL_MOUSEWHEEL:
    return e.wheel.windowID;
  case SDL_DROPFILE:
  case SDL_DROPTEXT:
  case SDL_DROPBEGIN:
  case SDL_DROPCOMPLETE:
    return e.drop.windowID;
  default:
    // User event types carry their window id in the user member; post_window_message fills it in
    // for private messages.
    if (e.type >= SDL_USEREVENT && e.type <= SDL_LASTEVENT)
      return e.user.windowID;
    return 0;
  }
}

WindowMessage make_message(void* window, const SDL_Event& e)
{
  WindowMessage m;
  // Zeroing first leaves detail, data1 and data2 at 0 for types the switch below does not decode,
  // such as wheel or text input events.
  std::memset(&m, 0, sizeof(m));
  m.window = window;
  std::memcpy(m.event, &e, sizeof(e));
  // Only SDL_USEREVENT with the marker's address in data1 is private; any other user event becomes
  // an ordinary message whose code is its type.
  if (e.type == SDL_USEREVENT && e.user.data1 == &g_posted_marker) {
    m.posted = true;
    m.code = e.user.code;
    return m;
  }
  m.code = static_cast<int>(e.type);
  switch (e.type) {
  case SDL_WINDOWEVENT:
    m.detail = e.window.event;
    m.data1 = e.window.data1;
    m.data2 = e.window.data2;
    break;
  case SDL_KEYDOWN:
  case SDL_KEYUP:
    m.detail = e.key.keysym.sym;
    m.data1 = e.key.repeat;
    break;
  case SDL_MOUSEMOTION:
    m.data1 = e.motion.x;
    m.data2 = e.motion.y;
    break;
  case SDL_MOUSEBUTTONDOWN:
  case SDL_MOUSEBUTTONUP:
    m.detail = e.button.button;
    m.data1 = e.button.x;
    m.data2 = e.button.y;
    break;
  default:
    break;
  }
  return m;
}

// Called by SDL_FilterEvents for every queued event: events of registered windows move
// to our queue (return 0 removes them from SDL's), everything else stays.
int SDLCALL take_event(void*, SDL_Event* e)
{
  // With no registered window, SDL_QUIT stays in SDL's queue; otherwise each registered window
  // gets its own copy and SDL's original is removed, so two windows produce two entries.
  if (e->type == SDL_QUIT) {
    if (g_windows.empty())
      return 1;
    for (const Registration& r : g_windows)
      g_queue.push_back(make_message(r.window, *e));
    return 0;
  }
  const Uint32 id = event_window_id(*e);
  if (id == 0)
    return 1;
  const Registration* r = find_by_id(id);
  if (!r)
    return 1;
  g_queue.push_back(make_message(r->window, *e));
  return 0;
}

void collect_events()
{
  // Pumping is skipped before SDL's event subsystem is up, and when no window could take an event.
  if (g_windows.empty() || SDL_WasInit(SDL_INIT_EVENTS) == 0)
    return;
  // Pumping first brings pending system events into SDL's queue so the filter sees them.
  SDL_PumpEvents();
  SDL_FilterEvents(take_event, nullptr);
}

} // namespace

bool register_window_handler(void* window, WindowMessageHandler handler, void* context)
{
  if (!window)
    return false;
  const Uint32 id = SDL_GetWindowID(static_cast<SDL_Window*>(window));
  // An already registered window is updated in place, id refreshed too, so a window never has two
  // entries.
  for (Registration& r : g_windows) {
    if (r.window == window) {
      r.window_id = id;
      r.handler = handler;
      r.context = context;
      return true;
    }
  }
  g_windows.push_back(Registration{window, id, handler, context});
  return true;
}

void unregister_window_handler(void* window)
{
  // Whatever SDL still holds for the window is taken first, so it cannot reach a later
  // window that happens to reuse the id.
  collect_events();
  for (std::size_t i = 0; i < g_windows.size(); ++i) {
    if (g_windows[i].window == window) {
      g_windows.erase(g_windows.begin() + static_cast<long>(i));
      break;
    }
  }
  for (auto it = g_queue.begin(); it != g_queue.end();) {
    if (it->window == window)
      it = g_queue.erase(it);
    else
      ++it;
  }
}

bool peek_window_message(void* window, WindowMessage& out)
{
  if (!window)
    return false;
  collect_events();
  for (auto it = g_queue.begin(); it != g_queue.end(); ++it) {
    if (it->window == window) {
      // The entry is removed as it is returned, so the next peek yields the window's following
      // message.
      out = *it;
      g_queue.erase(it);
      return true;
    }
  }
  return false;
}

bool dispatch_window_message(const WindowMessage& message)
{
  const Registration* r = find_by_window(message.window);
  if (!r || !r->handler)
    return false;
  // The handler may register or unregister windows; call through a copy.
  const Registration copy = *r;
  copy.handler(copy.context, message);
  return true;
}

bool post_window_message(void* window, int code)
{
  if (!window || SDL_WasInit(SDL_INIT_EVENTS) == 0)
    return false;
  SDL_Event e;
  std::memset(&e, 0, sizeof(e));
  e.type = SDL_USEREVENT;
  e.user.timestamp = SDL_GetTicks();
  e.user.windowID = SDL_GetWindowID(static_cast<SDL_Window*>(window));
  e.user.code = code;
  // make_message and window_message_pending recognise a private message by exactly this pointer.
  e.user.data1 = &g_posted_marker;
  // SDL_PushEvent answers 1 on success, 0 when a filter dropped the event and a negative value on
  // error; only 1 counts.
  return SDL_PushEvent(&e) == 1;
}

bool window_message_pending(void* window, int code)
{
  collect_events();
  for (const WindowMessage& m : g_queue)
    if (m.window == window && m.posted && m.code == code)
      return true;
  // A window that is not registered keeps its posted messages in SDL's queue.
  if (!find_by_window(window) && SDL_WasInit(SDL_INIT_EVENTS) != 0) {
    const Uint32 id = SDL_GetWindowID(static_cast<SDL_Window*>(window));
    SDL_Event events[64];
    SDL_PumpEvents();
    // At most 64 user events are looked at, and SDL_PEEKEVENT leaves them all in SDL's queue.
    const int n = SDL_PeepEvents(events, 64, SDL_PEEKEVENT, SDL_USEREVENT, SDL_USEREVENT);
    for (int i = 0; i < n; ++i)
      if (events[i].user.windowID == id && events[i].user.data1 == &g_posted_marker &&
          events[i].user.code == code)
        return true;
  }
  return false;
}

bool forward_window_message(void* window, const WindowMessage& message)
{
  // Only SDL event messages are forwarded; a posted message answers false.
  if (!window || message.posted || SDL_WasInit(SDL_INIT_EVENTS) == 0)
    return false;
  SDL_Event e;
  std::memcpy(&e, message.event, sizeof(e));
  const Uint32 id = SDL_GetWindowID(static_cast<SDL_Window*>(window));
  switch (e.type) {
  case SDL_WINDOWEVENT:
    e.window.windowID = id;
    break;
  case SDL_KEYDOWN:
  case SDL_KEYUP:
    e.key.windowID = id;
    break;
  case SDL_MOUSEMOTION:
    e.motion.windowID = id;
    break;
  case SDL_MOUSEBUTTONDOWN:
  case SDL_MOUSEBUTTONUP:
    e.button.windowID = id;
    break;
  case SDL_MOUSEWHEEL:
    e.wheel.windowID = id;
    break;
  case SDL_TEXTINPUT:
    e.text.windowID = id;
    break;
  // Types whose window id is not rewritten above, such as SDL_QUIT, drop or text editing events,
  // are refused rather than pushed with the old id.
  default:
    return false;
  }
  // When the target window is registered, its next collect moves the pushed copy into the queue
  // under that window.
  return SDL_PushEvent(&e) == 1;
}
