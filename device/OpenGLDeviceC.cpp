/*
 * Runs an OpenGL output window through SDL. init makes a windowed, fullscreen or borderless child
 * window with its own context, and every context shares objects with one process-wide main context
 * that the first window creates and the last one deletes. Offscreen buffers register through
 * attach_buffer; they lose their surfaces when the window goes, and set_render_target redirects
 * flip and viewport lookups to one of them. Fullscreen switches pick a mode from the sorted
 * display list and save the windowed type, parent and rect for set_windowed, while set_size fits
 * the layout's view box to the window.
 */
#include "OpenGLDeviceC.h"

#include "AspectFit.h"
#include "DebugOutput.h"
#include "MessageBox.h"
#include "OpenGLAttribGroups.h"
#include "OpenGLBufferC.h"
#include "OpenGLDrawC.h"
#include "OpenGLViewportC.h"
#include "WindowMessages.h"

#include <SDL.h>
#include <GL/gl.h>
#include <algorithm>
#include <cstdio>
#include <string>

namespace {

// Shared by every device window of the process.
int g_window_count = 0;
// Counts successful inits and is never counted down; it numbers the window titles.
int g_device_counter = 0;

void device_window_proc(void* context, const WindowMessage& message)
{
  static_cast<OpenGLDeviceC*>(context)->handle_message(message);
}

int mode_bits(Uint32 format)
{
  // e.g. a format of 24 bits in 4 bytes reports 32, 24 bits in 3 bytes stays 24, and 16-bit
  // formats stay 16.
  int bits = static_cast<int>(SDL_BITSPERPIXEL(format));
  // 8-bit RGB stored in four bytes is what a desktop calls 32 bits per pixel.
  if (bits == 24 && SDL_BYTESPERPIXEL(format) == 4)
    bits = 32;
  return bits;
}

void set_context_attributes()
{
  // Every window and context asks for the same colour, depth, stencil, double buffering and
  // compatibility profile, so the shared contexts match the main one.
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
}

} // namespace

// The process-wide main context: the first device window creates it, every window's and buffer's
// context shares with it, and the last window deletes it.
void* OpenGLDeviceC::m_rMainGLRC = nullptr;

OpenGLDeviceC::OpenGLDeviceC()
    : m_window(nullptr), m_context(nullptr), m_has_saved_state(false),
      m_saved_type(0), m_saved_parent(nullptr), m_saved_rect{0, 0, 0, 0}, m_type(0),
      m_display_mode_changed(false), m_parent(nullptr), m_viewport(new OpenGLViewportC()),
      m_draw(new OpenGLDrawC(this)), m_notify(nullptr), m_render_target(nullptr)
{
}

OpenGLDeviceC::~OpenGLDeviceC()
{
  if (m_window)
    destroy();
  // Buffers outlive their device only as empty shells.
  std::vector<OpenGLBufferC*> buffers = m_buffers;
  // The list is copied because set_device(nullptr) calls detach_buffer, which erases from
  // m_buffers.
  for (OpenGLBufferC* buffer : buffers)
    buffer->set_device(nullptr);
  release_object(m_viewport);
  release_object(m_draw);
}

ObjectRootC* OpenGLDeviceC::create()
{
  return new OpenGLDeviceC();
}

ClassIdentC OpenGLDeviceC::get_class_id()
{
  return CID_OPENGL_DEVICE;
}

const char* OpenGLDeviceC::get_class_name()
{
  return "OpenGL Device Driver";
}

bool OpenGLDeviceC::has_settings()
{
  return true;
}

DeviceFacetC* OpenGLDeviceC::get_interface(SuperClassIdent super_class)
{
  // While a buffer is the render target, viewport requests get the buffer's viewport, so layout
  // code draws at the buffer's size.
  if (super_class == SC_VIEWPORT) {
    if (m_render_target)
      return m_render_target->get_viewport();
    return m_viewport;
  }
  if (super_class == SC_GUI_DRAW)
    return m_draw;
  return nullptr;
}

std::vector<DisplayModeC> OpenGLDeviceC::get_display_modes()
{
  std::vector<DisplayModeC> modes;
  const int count = SDL_GetNumDisplayModes(0);
  // Only display 0 is listed; modes SDL cannot read, or that lack a size or format, are skipped,
  // and the desktop mode is used when none remain.
  for (int i = 0; i < count; ++i) {
    SDL_DisplayMode m;
    if (SDL_GetDisplayMode(0, i, &m) != 0 || m.w <= 0 || m.h <= 0 || m.format == SDL_PIXELFORMAT_UNKNOWN)
      continue;
    modes.push_back(DisplayModeC{m.w, m.h, mode_bits(m.format), m.refresh_rate, m.format});
  }
  if (modes.empty()) {
    SDL_DisplayMode m;
    if (SDL_GetDesktopDisplayMode(0, &m) == 0 && m.w > 0 && m.h > 0)
      modes.push_back(DisplayModeC{m.w, m.h, mode_bits(m.format), m.refresh_rate, m.format});
  }
  // The sort goes by width, then height, then highest refresh first, so a search's first match is
  // the smallest fitting mode at its best refresh, e.g. for 1024 x 768, 1024 x 768 at 75 comes
  // before 1024 x 768 at 60 and 1280 x 720.
  std::stable_sort(modes.begin(), modes.end(), [](const DisplayModeC& a, const DisplayModeC& b) {
    if (a.width != b.width)
      return a.width < b.width;
    if (a.height != b.height)
      return a.height < b.height;
    return a.refresh_rate > b.refresh_rate;
  });
  return modes;
}

int OpenGLDeviceC::get_desktop_bits_per_pixel()
{
  SDL_DisplayMode m;
  if (SDL_GetDesktopDisplayMode(0, &m) != 0)
    return 0;
  return mode_bits(m.format);
}

void* OpenGLDeviceC::get_main_glrc()
{
  return m_rMainGLRC;
}

int OpenGLDeviceC::get_device_counter()
{
  return g_device_counter;
}

// The main context is made current on the window first because SDL shares a new context with the
// current one; on success the new context stays current.
void* OpenGLDeviceC::create_shared_context(void* window)
{
  if (!window || !m_rMainGLRC)
    return nullptr;
  SDL_Window* previous_window = SDL_GL_GetCurrentWindow();
  SDL_GLContext previous_context = SDL_GL_GetCurrentContext();
  SDL_Window* w = static_cast<SDL_Window*>(window);
  if (SDL_GL_MakeCurrent(w, m_rMainGLRC) != 0) {
    debug_print("SDL_GL_MakeCurrent failed: %s\n", SDL_GetError());
    return nullptr;
  }
  set_context_attributes();
  SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
  SDL_GLContext context = SDL_GL_CreateContext(w);
  // The share flag is cleared again, so later windows start from the unshared setting.
  SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
  if (!context) {
    debug_print("SDL_GL_CreateContext failed: %s\n", SDL_GetError());
    SDL_GL_MakeCurrent(previous_window, previous_context);
    return nullptr;
  }
  return context;
}

// Null and duplicates are ignored, so each buffer appears once.
void OpenGLDeviceC::attach_buffer(OpenGLBufferC* buffer)
{
  if (buffer && std::find(m_buffers.begin(), m_buffers.end(), buffer) == m_buffers.end())
    m_buffers.push_back(buffer);
}

void OpenGLDeviceC::detach_buffer(OpenGLBufferC* buffer)
{
  // Removes the buffer and drops it as the render target, so flip never flushes a detached buffer.
  m_buffers.erase(std::remove(m_buffers.begin(), m_buffers.end(), buffer), m_buffers.end());
  if (m_render_target == buffer)
    m_render_target = nullptr;
}

// Creates the window and its context (what window creation does for a window class):
// the main context on the first device window, then the window's own context sharing
// with it, made current.
bool OpenGLDeviceC::create_window(const char* title, int x, int y, int width, int height, unsigned int flags)
{
  set_context_attributes();
  // The share flag is cleared so a main context made next shares with nothing.
  SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
  SDL_Window* window = SDL_CreateWindow(title, x, y, width, height, flags | SDL_WINDOW_OPENGL);
  if (!window) {
    debug_print("set pixel format failed. %s\n", SDL_GetError());
    return false;
  }
  bool created_main = false;
  if (!m_rMainGLRC) {
    m_rMainGLRC = SDL_GL_CreateContext(window);
    if (!m_rMainGLRC) {
      debug_print("m_rMainGLRC SDL_GL_CreateContext failed. %s\n", SDL_GetError());
      SDL_DestroyWindow(window);
      return false;
    }
    created_main = true;
  }
  SDL_GLContext context = static_cast<SDL_GLContext>(create_shared_context(window));
  if (!context) {
    debug_output("SDL_GL_CreateContext failed.\n");
    // Only a main context made by this call is undone; one made by an earlier window stays.
    if (created_main) {
      SDL_GL_MakeCurrent(nullptr, nullptr);
      SDL_GL_DeleteContext(m_rMainGLRC);
      m_rMainGLRC = nullptr;
    }
    SDL_DestroyWindow(window);
    return false;
  }
  // The count goes up before MakeCurrent because the failure path calls destroy_window, which
  // counts it down again.
  ++g_window_count;
  m_window = window;
  m_context = context;
  if (SDL_GL_MakeCurrent(window, context) != 0) {
    debug_print("SDL_GL_MakeCurrent failed %s\n", SDL_GetError());
    destroy_window();
    return false;
  }
  // Vsync where the driver offers it.
  if (SDL_GL_SetSwapInterval(1) != 0)
    SDL_GL_SetSwapInterval(0);
  register_window_handler(window, device_window_proc, this);
  debug_output("Device Create\n");
  return true;
}

void OpenGLDeviceC::destroy_window()
{
  if (!m_window)
    return;
  SDL_Window* window = static_cast<SDL_Window*>(m_window);
  // Buffers drawing through this window lose their surfaces; the next activate rebuilds them.
  for (OpenGLBufferC* buffer : m_buffers)
    buffer->lose_surface();
  // The buffers' surfaces are gone, so drawing falls back to the window until a target is set
  // again.
  m_render_target = nullptr;
  // Fonts are released with the window's context current, before that context is deleted.
  if (m_context && SDL_GL_MakeCurrent(window, m_context) == 0)
    m_draw->release_fonts();
  SDL_GL_MakeCurrent(nullptr, nullptr);
  if (m_context)
    SDL_GL_DeleteContext(m_context);
  m_context = nullptr;
  unregister_window_handler(window);
  SDL_DestroyWindow(window);
  m_window = nullptr;
  // The last device window deletes the main context too; the count is clamped at 0, so the next
  // window makes a new main context.
  if (--g_window_count <= 0) {
    g_window_count = 0;
    if (m_rMainGLRC) {
      SDL_GL_DeleteContext(m_rMainGLRC);
      m_rMainGLRC = nullptr;
    }
  }
  debug_output("Device Destroy\n");
}

bool OpenGLDeviceC::init(void*, void* parent_window, int, int type, int width, int height, int bits_per_pixel,
                         DeviceNotifyC* notify)
{
  // A device that already has a window is torn down first, display mode included.
  if (m_window)
    destroy();
  if (type < GRAPHICS_INIT_CHILD || type > GRAPHICS_INIT_OWN_CHILD) {
    debug_print("OpenGLDeviceC::init: unknown window type %d\n", type);
    return false;
  }
  // Child types may pass any size because set_size places them later; windowed and fullscreen need
  // a positive size.
  if ((type == GRAPHICS_INIT_WINDOWED || type == GRAPHICS_INIT_FULLSCREEN) && (width <= 0 || height <= 0)) {
    debug_print("OpenGLDeviceC::init: bad window size %d x %d\n", width, height);
    return false;
  }
  // SDL's video stays up once started (until the program's SDL_Quit): starting it again
  // for every device leaks a display connection each time with X11 and Mesa.
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0 && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    debug_print("SDL video could not start: %s\n", SDL_GetError());
    return false;
  }
  char title[64];
  // The title carries the count of earlier successful inits, e.g. 0 for the first device.
  std::snprintf(title, sizeof(title), "Lumivoke Player %d", g_device_counter);
  m_type = type;
  m_parent = parent_window;
  m_has_saved_state = false;

  bool ok = false;
  if (type == GRAPHICS_INIT_WINDOWED) {
    ok = create_window(title, 0, 0, width, height,
                       SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
    if (ok) {
      int w = width;
      int h = height;
      // The drawable can differ from the window's size, and the viewport takes the drawable's
      // pixels.
      SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(m_window), &w, &h);
      set_size(0, 0, w, h);
    }
  } else if (type == GRAPHICS_INIT_FULLSCREEN) {
    DisplayModeC mode{};
    // The mode is chosen before the window is made, so a missing mode leaves no window; the window
    // stays hidden until the mode is set.
    ok = find_fullscreen_mode(width, height, bits_per_pixel, mode) &&
         create_window(title, 0, 0, width, height, SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN);
    if (ok && !enter_fullscreen(mode)) {
      destroy_window();
      ok = false;
    }
    if (ok) {
      SDL_ShowWindow(static_cast<SDL_Window*>(m_window));
      SDL_RaiseWindow(static_cast<SDL_Window*>(m_window));
      m_viewport->set_window(0, 0, mode.width, mode.height);
      set_size(0, 0, width, height);
      // The viewport keeps the asked size until the window's size message; one is queued
      // so that the show fills the whole screen of a larger mode, not its corner.
      post_real_size();
    }
  } else {
    // Editor child windows: SDL cannot embed a window in a foreign parent, so the child
    // is a borderless window of its own that the editor places with set_size.
    ok = create_window(title, 0, 0, 1, 1, SDL_WINDOW_SHOWN | SDL_WINDOW_BORDERLESS);
  }
  if (!ok) {
    m_type = 0;
    m_parent = nullptr;
    return false;
  }
  m_notify = notify;
  ++g_device_counter;
  return true;
}

// Searches the display's modes and switches the window to the one found.
bool OpenGLDeviceC::find_fullscreen_mode(int width, int height, int bits_per_pixel, DisplayModeC& mode)
{
  // SDL calls 8-bit RGB 24 bits per pixel, desktops call it 32; modes are listed as 32.
  if (bits_per_pixel == 24)
    bits_per_pixel = 32;
  return choose_fullscreen_mode(get_display_modes(), width, height, bits_per_pixel, get_desktop_bits_per_pixel(),
                                mode);
}

// SDL's mode is built from the chosen entry, including its stored format, so SDL is asked for
// exactly that listed mode.
bool OpenGLDeviceC::enter_fullscreen(const DisplayModeC& mode)
{
  SDL_Window* window = static_cast<SDL_Window*>(m_window);
  SDL_DisplayMode sdl_mode;
  sdl_mode.format = mode.format;
  sdl_mode.w = mode.width;
  sdl_mode.h = mode.height;
  sdl_mode.refresh_rate = mode.refresh_rate;
  sdl_mode.driverdata = nullptr;
  // The window takes the mode's size itself as well: without a window manager nobody
  // else would resize it.
  SDL_SetWindowPosition(window, 0, 0);
  SDL_SetWindowSize(window, mode.width, mode.height);
  // On failure the window keeps its new size and position and the display mode flag stays unset,
  // so destroy does not leave fullscreen.
  if (SDL_SetWindowDisplayMode(window, &sdl_mode) != 0 ||
      SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN) != 0) {
    debug_print("SDL fullscreen failed: %s\n", SDL_GetError());
    show_message_box("Error!", "Cannot change to requested fullscreen display mode.");
    return false;
  }
  m_display_mode_changed = true;
  return true;
}

// Queues a size-changed window event carrying the window's current size, as if the window had just
// been resized.
void OpenGLDeviceC::post_real_size()
{
  SDL_Window* window = static_cast<SDL_Window*>(m_window);
  SDL_Event e;
  SDL_zero(e);
  e.type = SDL_WINDOWEVENT;
  e.window.timestamp = SDL_GetTicks();
  e.window.windowID = SDL_GetWindowID(window);
  e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
  SDL_GetWindowSize(window, &e.window.data1, &e.window.data2);
  SDL_PushEvent(&e);
}

void OpenGLDeviceC::destroy()
{
  // Fullscreen is left before the window is destroyed.
  if (m_display_mode_changed) {
    if (m_window)
      SDL_SetWindowFullscreen(static_cast<SDL_Window*>(m_window), 0);
    m_display_mode_changed = false;
  }
  destroy_window();
}

// While a render target is set, flip flushes that buffer instead and never swaps the window.
bool OpenGLDeviceC::flip()
{
  if (m_render_target)
    return m_render_target->flush();
  if (!m_window)
    return false;
  // A window's swap sends the frame's drawing on to be done; an offscreen surface's swap
  // does nothing, and a software driver would then gather frame after frame (memory
  // without bound, then one very long frame). The flush sends it on either way.
  glFlush();
  SDL_GL_SwapWindow(static_cast<SDL_Window*>(m_window));
  return true;
}

void OpenGLDeviceC::activate()
{
  if (!m_window || !m_context)
    return;
  // The device's own viewport is used here, and set_render_target(nullptr) relies on this to
  // return to the window.
  SDL_GL_MakeCurrent(static_cast<SDL_Window*>(m_window), m_context);
  glViewport(0, 0, m_viewport->get_width(), m_viewport->get_height());
  m_viewport->restore_projection();
}

void* OpenGLDeviceC::get_hwnd()
{
  return m_window;
}

bool OpenGLDeviceC::configure()
{
  if (!m_window || !m_context)
    return false;
  // Shows the vendor, renderer, version and extensions, one extension per line, with the device's
  // context current, then gives back the caller's context if there was one.
  SDL_Window* previous_window = SDL_GL_GetCurrentWindow();
  SDL_GLContext previous_context = SDL_GL_GetCurrentContext();
  SDL_GL_MakeCurrent(static_cast<SDL_Window*>(m_window), m_context);
  auto text_of = [](GLenum name) {
    const GLubyte* s = glGetString(name);
    return std::string(s ? reinterpret_cast<const char*>(s) : "");
  };
  std::string extensions = text_of(GL_EXTENSIONS);
  std::replace(extensions.begin(), extensions.end(), ' ', '\n');
  const std::string text = "VENDOR:\n" + text_of(GL_VENDOR) + "\n\nRENDERER:\n" + text_of(GL_RENDERER) +
                           "\n\nVERSION:\n" + text_of(GL_VERSION) + "\n\nEXTENSIONS:\n" + extensions;
  if (previous_context)
    SDL_GL_MakeCurrent(previous_window, previous_context);
  show_message_box("OpenGL Device Driver", text.c_str(), MESSAGE_BOX_INFORMATION);
  return true;
}

bool OpenGLDeviceC::set_fullscreen(int width, int height, int bits_per_pixel)
{
  if (!m_window)
    return false;
  SDL_Window* window = static_cast<SDL_Window*>(m_window);
  // Position and size are read before anything changes, so a failed switch restores them and
  // set_windowed can return to them later.
  int rect[4];
  SDL_GetWindowPosition(window, &rect[0], &rect[1]);
  SDL_GetWindowSize(window, &rect[2], &rect[3]);
  DisplayModeC mode{};
  if (!find_fullscreen_mode(width, height, bits_per_pixel, mode))
    return false;
  if (!enter_fullscreen(mode)) {
    SDL_SetWindowSize(window, rect[2], rect[3]);
    SDL_SetWindowPosition(window, rect[0], rect[1]);
    return false;
  }
  m_saved_view_box = m_viewport->get_view_box();
  // Only the first switch since the last windowed state saves type, parent and rect, so repeated
  // fullscreen calls keep the original windowed place; the view box is saved on every switch.
  if (!m_has_saved_state) {
    m_saved_type = m_type;
    m_saved_parent = m_parent;
    std::copy(rect, rect + 4, m_saved_rect);
    m_has_saved_state = true;
  }
  m_type = GRAPHICS_INIT_FULLSCREEN;
  m_parent = nullptr;
  SDL_ShowWindow(window);
  SDL_RaiseWindow(window);
  set_size(0, 0, mode.width, mode.height);
  return true;
}

bool OpenGLDeviceC::set_windowed()
{
  if (!m_window || !m_has_saved_state)
    return false;
  SDL_Window* window = static_cast<SDL_Window*>(m_window);
  if (m_display_mode_changed) {
    SDL_SetWindowFullscreen(window, 0);
    m_display_mode_changed = false;
  }
  m_type = m_saved_type;
  m_parent = m_saved_parent;
  m_has_saved_state = false;
  SDL_SetWindowSize(window, m_saved_rect[2], m_saved_rect[3]);
  SDL_SetWindowPosition(window, m_saved_rect[0], m_saved_rect[1]);
  // The viewport gets the saved size and view box before set_size fits the layout to that size.
  m_viewport->set_window(0, 0, m_saved_rect[2], m_saved_rect[3]);
  m_viewport->set_view_box(m_saved_view_box);
  SDL_ShowWindow(window);
  set_size(0, 0, m_saved_rect[2], m_saved_rect[3]);
  return true;
}

void OpenGLDeviceC::clear(int flags, const RgbaC& colour, float depth, int stencil)
{
  // e.g. CLEAR_FRAME (15) clears colour, depth and stencil; the reserved bit adds nothing, so
  // flags of 0 or 8 issue no clear.
  GLbitfield mask = 0;
  if (flags & CLEAR_COLOR) {
    glClearColor(colour.r, colour.g, colour.b, colour.a);
    mask |= GL_COLOR_BUFFER_BIT;
  }
  if (flags & CLEAR_DEPTH) {
    glClearDepth(depth);
    mask |= GL_DEPTH_BUFFER_BIT;
  }
  if (flags & CLEAR_STENCIL) {
    glClearStencil(stencil);
    mask |= GL_STENCIL_BUFFER_BIT;
  }
  // The whole window is cleared, margins included, whatever the scissor says.
  const bool scissor = glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
  glDisable(GL_SCISSOR_TEST);
  if (mask)
    glClear(mask);
  if (scissor)
    glEnable(GL_SCISSOR_TEST);
}

void OpenGLDeviceC::begin_draw() {}

void OpenGLDeviceC::end_draw() {}

void OpenGLDeviceC::push_render_state()
{
  // All OpenGL 1.1 attribute groups and both matrix stacks are pushed, so each push needs one
  // matching pop_render_state.
  glDepthMask(GL_TRUE);
  glPushAttrib(OPENGL_ALL_ATTRIB_GROUPS);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
}

void OpenGLDeviceC::pop_render_state()
{
  glDepthMask(GL_FALSE);
  glPopAttrib();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
}

void OpenGLDeviceC::set_size(int x, int y, int width, int height)
{
  // A child window places and sizes itself, never below 1 x 1; growing from 400 to 600 wide moves
  // each side of the view box out by the layout length of 100 pixels.
  if (m_type == GRAPHICS_INIT_CHILD) {
    if (m_window) {
      SDL_SetWindowPosition(static_cast<SDL_Window*>(m_window), x, y);
      SDL_SetWindowSize(static_cast<SDL_Window*>(m_window), width > 0 ? width : 1, height > 0 ? height : 1);
    }
    // The scale stays: the view box grows or shrinks by half the change on each side.
    const Vec2C change((width - m_viewport->get_width()) * 0.5f, (height - m_viewport->get_height()) * 0.5f);
    const Vec2C delta = m_viewport->window_delta_to_layout(change);
    const Box2C& view = m_viewport->get_view_box();
    m_viewport->set_view_box(Box2C(view.min - delta, view.max + delta));
  } else {
    // Aspect fit: the layout keeps its aspect ratio, centred, with margins around it.
    Box2C view;
    // Other types keep the layout's aspect ratio; when aspect_fit_view_box fails, the view box
    // stays as it was.
    if (aspect_fit_view_box(m_viewport->get_layout_box(), width, height, view))
      m_viewport->set_view_box(view);
  }
  // Only the device's own context takes the viewport; a buffer's sets its own.
  if (m_context && SDL_GL_GetCurrentContext() == m_context)
    glViewport(0, 0, width, height);
  // The new size is stored last because the child path above measures the change against the old
  // one.
  m_viewport->set_window(x, y, width, height);
}

BufferInterfaceC* OpenGLDeviceC::create_buffer()
{
  return new OpenGLBufferC(this);
}

BufferInterfaceC* OpenGLDeviceC::set_render_target(BufferInterfaceC* buffer)
{
  // A null target returns to the window's context and viewport and answers null, not the previous
  // target.
  if (!buffer) {
    m_render_target = nullptr;
    activate();
    return nullptr;
  }
  // Only this driver's buffers can be drawn into; anything else changes nothing.
  if (buffer->get_class_id() != CID_OPENGL_BUFFER)
    return nullptr;
  // The previous target is returned so callers can restore it; activate makes the new one current
  // and rebuilds a lost surface.
  OpenGLBufferC* previous = m_render_target;
  m_render_target = static_cast<OpenGLBufferC*>(buffer);
  m_render_target->activate();
  return previous;
}

void* OpenGLDeviceC::get_dc()
{
  return m_window;
}

void* OpenGLDeviceC::get_glrc()
{
  return m_context;
}
