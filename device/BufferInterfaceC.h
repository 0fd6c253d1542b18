#pragma once
// BufferInterfaceC: an offscreen render target of a graphics device that can leave its
// image in a texture. It owns its render surface, texture and viewport. Its state is
// DEVICE_STATE_NO_SURFACE while it has no usable surface (init not yet succeeded, or the
// surface was lost) and DEVICE_STATE_NORMAL after a successful init;
// flush, bind_texture and read_pixels do nothing without a surface.
// Threads: the one drawing thread (the player's), like the device that made the buffer.
#include "DeviceFacetC.h"
#include "registry/WellKnownIds.h"

class GraphicsDriverC;

// Modes of init.
enum BufferMode {
  BUFFER_MODE_TEXTURE = 1, // the image can be bound as a texture
};

// Formats of read_pixels; other values read nothing.
enum BufferPixelFormat {
  BUFFER_PIXELS_RGB = 1,     // 3 bytes per pixel
  BUFFER_PIXELS_RGBA = 2,    // 4 bytes per pixel
  BUFFER_PIXELS_ALPHA = 3,   // 1 byte per pixel
  BUFFER_PIXELS_DEPTH = 4,   // 1 float per pixel
  BUFFER_PIXELS_STENCIL = 5, // 1 byte per pixel
};

class BufferInterfaceC : public DeviceFacetC {
public:
  SuperClassIdent get_super_class_id() override { return SC_BUFFER; }

  // Virtual operation order is part of the plug-in module interface; do not reorder.
  virtual void set_device(GraphicsDriverC* device) = 0;
  virtual bool init(int mode, int width, int height) = 0;
  virtual bool flush() = 0;
  virtual void bind_texture(GraphicsDriverC* device, int flags) = 0;
  // Reads width x height pixels bottom-up, rows packed without padding, into the
  // destination; answers whether anything was read.
  virtual bool read_pixels(int format, void* destination) = 0;
};
