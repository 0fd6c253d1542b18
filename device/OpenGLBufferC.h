#pragma once
// OpenGLBufferC: an offscreen render target of an OpenGL device, built on a framebuffer
// object with its own OpenGL context (sharing textures and display lists with the
// device's), so drawing into it never disturbs the window's render state. It owns its
// context, framebuffer, colour and depth-stencil renderbuffers, in texture mode (1) a
// texture that flush copies the picture into, and its viewport; the device is only
// referenced. Drawing never goes into the texture itself, so what is drawn into the
// buffer may sample it (it then shows the last flushed picture).
// Failure: init answers false and leaves state 1 when there is no device window, no
// framebuffer support ("extensions missing"), a bad size or an incomplete framebuffer;
// flush, bind_texture and read_pixels then do nothing. A surface lost with the device's
// window is rebuilt by the next activate with the same mode and size.
// Threads: the device's drawing thread; activate makes the buffer's context current on it.
#include "BufferInterfaceC.h"

class OpenGLDeviceC;
class OpenGLViewportC;

class OpenGLBufferC : public BufferInterfaceC {
public:
  explicit OpenGLBufferC(OpenGLDeviceC* device);
  ~OpenGLBufferC() override;

  ObjectRootC* create() override;
  ClassIdentC get_class_id() override;
  const char* get_class_name() override;
  DeviceFacetC* get_interface(SuperClassIdent super_class) override;

  void set_device(GraphicsDriverC* device) override;
  bool init(int mode, int width, int height) override;
  bool flush() override;
  void bind_texture(GraphicsDriverC* device, int flags) override;
  bool read_pixels(int format, void* destination) override;

  // Virtual operation order is part of the plug-in module interface; do not reorder.
  // Appended: makes the buffer's context current and its viewport the drawing area.
  virtual void activate();

  // Not part of the module interface.
  OpenGLViewportC* get_viewport() const { return m_viewport; }
  unsigned int get_texture() const { return m_texture; }
  int get_mode() const { return m_mode; }
  bool has_surface() const { return m_context != nullptr; }
  // The device's window is going: release the surface now, rebuild on the next activate.
  void lose_surface();

private:
  void release_surface();
  void report_gl_error(const char* step);

  OpenGLDeviceC* m_device;
  OpenGLViewportC* m_viewport;
  void* m_context;
  unsigned int m_framebuffer;
  unsigned int m_colour_renderbuffer;
  unsigned int m_depth_renderbuffer;
  int m_mode;
  unsigned int m_texture;
  bool m_lost;
  int m_lost_width;
  int m_lost_height;
};
