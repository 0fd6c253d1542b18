#pragma once
// OpenGLDeviceC: the OpenGL graphics device driver on SDL2. It owns its SDL window, the
// window's OpenGL context, its viewport and its GUI drawing interface. Every device
// context (and every offscreen buffer's context) shares textures and display lists with
// one process-wide main context, which lives from the first device window's creation to
// the last one's destruction. Offscreen buffers made by create_buffer belong to the
// caller; the device only keeps track of them so that they lose their surfaces, instead
// of dangling, when the device's window or the device itself goes.
// Failure: init answers false and leaves no window; fullscreen failures also show the
// "Error!" message boxes; context failures are reported on the debug output. The other
// operations do nothing without a window.
// Threads: the thread that called init, for every operation (SDL and OpenGL contexts are
// bound to it); the main context is process-wide and is not locked.
#include "DisplayModeC.h"
#include "GraphicsDriverC.h"
#include "math/Box2C.h"

#include <vector>

class OpenGLBufferC;
class OpenGLDrawC;
class OpenGLViewportC;
struct WindowMessage;

class OpenGLDeviceC : public GraphicsDriverC {
public:
  OpenGLDeviceC();
  ~OpenGLDeviceC() override;

  ObjectRootC* create() override;
  ClassIdentC get_class_id() override;
  const char* get_class_name() override;
  bool has_settings() override;
  DeviceFacetC* get_interface(SuperClassIdent super_class) override;

  bool init(void* instance, void* parent_window, int child_id, int type, int width, int height,
            int bits_per_pixel, DeviceNotifyC* notify) override;
  void destroy() override;
  bool flip() override;
  void activate() override;
  void* get_hwnd() override;
  bool configure() override;
  bool set_fullscreen(int width, int height, int bits_per_pixel) override;
  bool set_windowed() override;
  void clear(int flags, const RgbaC& colour, float depth, int stencil) override;
  void begin_draw() override;
  void end_draw() override;
  void push_render_state() override;
  void pop_render_state() override;
  void set_size(int x, int y, int width, int height) override;
  BufferInterfaceC* create_buffer() override;
  BufferInterfaceC* set_render_target(BufferInterfaceC* buffer) override;

  // Virtual operation order is part of the plug-in module interface; do not reorder.
  // Appended to the driver's operations: the drawable (the SDL_Window*) and the context.
  virtual void* get_dc();
  virtual void* get_glrc();

  // Not part of the module interface.
  int get_type() const { return m_type; }
  bool get_display_mode_changed() const { return m_display_mode_changed; }
  DeviceNotifyC* get_notify() const { return m_notify; }
  OpenGLViewportC* get_viewport() const { return m_viewport; }
  // Handles one window message of the device window (the window procedure).
  void handle_message(const WindowMessage& message);

  // The display's modes, smallest first (by width, then height; the highest refresh rate
  // first among equal sizes). A display that lists no usable mode offers its desktop mode.
  static std::vector<DisplayModeC> get_display_modes();
  // Colour depth of the desktop in bits per pixel (32 for 8-bit RGB in 4 bytes).
  static int get_desktop_bits_per_pixel();
  // The process-wide main context, null while no device window exists.
  static void* get_main_glrc();
  static int get_device_counter();
  // A new context on the window that shares with the main context; it is current on
  // return. Null (and the previous context current again) when it cannot be made.
  static void* create_shared_context(void* window);

  // Offscreen buffers register themselves here while they are bound to this device.
  void attach_buffer(OpenGLBufferC* buffer);
  void detach_buffer(OpenGLBufferC* buffer);
  // How many offscreen buffers are bound to this device.
  int get_buffer_count() const { return static_cast<int>(m_buffers.size()); }

private:
  bool create_window(const char* title, int x, int y, int width, int height, unsigned int flags);
  void destroy_window();
  bool find_fullscreen_mode(int width, int height, int bits_per_pixel, DisplayModeC& mode);
  bool enter_fullscreen(const DisplayModeC& mode);
  void post_real_size();
  void post_quit_request();

  // The process-wide main context every device and buffer context shares with.
  static void* m_rMainGLRC;

  void* m_window;
  void* m_context;
  // Window state saved by set_fullscreen for set_windowed.
  bool m_has_saved_state;
  int m_saved_type;
  void* m_saved_parent;
  int m_saved_rect[4];
  Box2C m_saved_view_box;
  int m_type;
  bool m_display_mode_changed;
  void* m_parent;
  OpenGLViewportC* m_viewport;
  OpenGLDrawC* m_draw;
  DeviceNotifyC* m_notify;
  OpenGLBufferC* m_render_target;
  std::vector<OpenGLBufferC*> m_buffers;
};
