#pragma once
// ViewportInterfaceC: relates layout coordinates (the composition's area), the view box
// (the part of layout space visible in the window) and window pixels, and sets up
// projections for layout rectangles. It owns nothing; with a degenerate window or view
// box its scale factors are zero and conversions collapse onto the view box's min.
// Threads: the drawing thread of its device or buffer.
#include "DeviceFacetC.h"
#include "math/Box2C.h"
#include "math/Vec2C.h"
#include "registry/WellKnownIds.h"

class ViewportInterfaceC : public DeviceFacetC {
public:
  SuperClassIdent get_super_class_id() override { return SC_VIEWPORT; }

  // Virtual operation order is part of the plug-in module interface; do not reorder.
  // Perspective projection for a layout rectangle; fov in degrees.
  virtual void set_perspective(const Box2C& rect, float fov, float aspect, float znear, float zfar) = 0;
  // Orthographic projection in which the rectangle spans the given values (top before bottom).
  virtual void set_ortho(const Box2C& rect, float left, float right, float top, float bottom,
                         float znear, float zfar) = 0;
  // Orthographic projection in window pixels.
  virtual void set_ortho_pixels(const Box2C& rect, float znear, float zfar) = 0;
  virtual Vec2C window_to_layout(const Vec2C& point) = 0;
  virtual Vec2C layout_to_window(const Vec2C& point) = 0;
  virtual Vec2C window_delta_to_layout(const Vec2C& delta) = 0;
  virtual Vec2C layout_delta_to_window(const Vec2C& delta) = 0;
  virtual const Box2C& get_view_box() = 0;
  virtual const Box2C& get_layout_box() = 0;
  virtual int get_width() = 0;
  virtual int get_height() = 0;
  virtual float get_pixel_ratio() = 0;
  virtual void set_pixel_ratio(float ratio) = 0;
  virtual void set_window(int x, int y, int width, int height) = 0;
  virtual void set_view_box(const Box2C& box) = 0;
  virtual void set_layout_box(const Box2C& box) = 0;
  // Re-applies the stored projection and scissor rectangle.
  virtual void restore_projection() = 0;
};
