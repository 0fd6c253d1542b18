#pragma once
// GraphicsDriverC: a graphics device driver. It owns its output window, rendering
// context and the interfaces it hands out through get_interface (viewport, GUI drawing);
// offscreen buffers made by create_buffer belong to whoever asked for them.
// Failure: init answers false when the window or context cannot be made and leaves no
// window behind; the other operations do nothing without a window.
// Threads: every operation on the one thread that made the driver's window (SDL windows
// and OpenGL contexts belong to the thread that creates them).
#include "DeviceFacetC.h"
#include "math/RgbaC.h"
#include "registry/WellKnownIds.h"

class BufferInterfaceC;
class DeviceNotifyC;

// Init types: where the device's window lives.
enum GraphicsInitType {
  GRAPHICS_INIT_CHILD = 1,      // child of an editor view; input goes to the parent
  GRAPHICS_INIT_WINDOWED = 2,   // the player's own window with caption
  GRAPHICS_INIT_FULLSCREEN = 3, // the player's fullscreen window, with a display mode change
  GRAPHICS_INIT_OWN_CHILD = 4,  // child window that handles its own size and closing
};

// Flags of clear; other bits are ignored.
enum GraphicsClearFlags {
  CLEAR_COLOR = 1,
  CLEAR_DEPTH = 2,
  CLEAR_STENCIL = 4,
  // Carried in the frame's clear for drivers of other environments; ignored here.
  CLEAR_RESERVED = 8,
  // What a frame of a composition clears: 15.
  CLEAR_FRAME = CLEAR_COLOR | CLEAR_DEPTH | CLEAR_STENCIL | CLEAR_RESERVED,
};

// The private message a player's device window posts to itself to end the show.
static const int DEVICE_QUIT_REQUEST = 0x806E;

class GraphicsDriverC : public DeviceFacetC {
public:
  SuperClassIdent get_super_class_id() override { return SC_GRAPHICS_DEVICE; }

  // Virtual operation order is part of the plug-in module interface; do not reorder.
  virtual bool init(void* instance, void* parent_window, int child_id, int type, int width,
                    int height, int bits_per_pixel, DeviceNotifyC* notify) = 0;
  virtual void destroy() = 0;
  // Presents the frame: the render target's flush, or a swap of the window's buffers.
  virtual bool flip() = 0;
  virtual void activate() = 0;
  virtual void* get_hwnd() = 0;
  virtual bool configure() = 0;
  virtual bool set_fullscreen(int width, int height, int bits_per_pixel) = 0;
  virtual bool set_windowed() = 0;
  virtual void clear(int flags, const RgbaC& colour, float depth, int stencil) = 0;
  virtual void begin_draw() = 0;
  virtual void end_draw() = 0;
  virtual void push_render_state() = 0;
  virtual void pop_render_state() = 0;
  virtual void set_size(int x, int y, int width, int height) = 0;
  // A new offscreen buffer bound to this device; the caller owns it.
  virtual BufferInterfaceC* create_buffer() = 0;
  // Redirects drawing into the buffer (null: back to the window); returns the previous one.
  virtual BufferInterfaceC* set_render_target(BufferInterfaceC* buffer) = 0;
};
