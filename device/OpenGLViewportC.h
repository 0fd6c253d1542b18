#pragma once
// OpenGLViewportC: the viewport of an OpenGL device or offscreen buffer. It maps layout
// coordinates to window pixels through the view box, sets projections for layout
// rectangles and clips drawing to the layout box with the scissor test. It owns nothing.
// A degenerate window (width or height <= 1) or an empty view box gives zero scale
// factors, so conversions collapse onto the view box's min instead of dividing by zero.
// Threads: the drawing thread of its device or buffer.
#include "ViewportInterfaceC.h"

// Projection modes.
enum ViewportProjection {
  PROJECTION_ORTHO = 0,
  PROJECTION_PERSPECTIVE = 1,
  PROJECTION_ORTHO_PIXELS = 2,
};

class OpenGLViewportC : public ViewportInterfaceC {
public:
  OpenGLViewportC();

  ObjectRootC* create() override;
  ClassIdentC get_class_id() override;
  const char* get_class_name() override;

  void set_perspective(const Box2C& rect, float fov, float aspect, float znear, float zfar) override;
  void set_ortho(const Box2C& rect, float left, float right, float top, float bottom, float znear,
                 float zfar) override;
  void set_ortho_pixels(const Box2C& rect, float znear, float zfar) override;
  Vec2C window_to_layout(const Vec2C& point) override;
  Vec2C layout_to_window(const Vec2C& point) override;
  Vec2C window_delta_to_layout(const Vec2C& delta) override;
  Vec2C layout_delta_to_window(const Vec2C& delta) override;
  const Box2C& get_view_box() override;
  const Box2C& get_layout_box() override;
  int get_width() override;
  int get_height() override;
  float get_pixel_ratio() override;
  void set_pixel_ratio(float ratio) override;
  void set_window(int x, int y, int width, int height) override;
  void set_view_box(const Box2C& box) override;
  void set_layout_box(const Box2C& box) override;
  void restore_projection() override;

  // Scissor rectangle in window pixels for a layout rectangle (trimmed to the layout box).
  void get_scissor_rect(const Box2C& rect, int out[4]);
  // The stored scissor rectangle (x, y, width, height) and projection.
  const int* get_scissor() const { return m_scissor; }
  int get_projection_mode() const { return m_mode; }
  const double* get_projection_values() const { return m_projection; }

private:
  void update_scale();
  void apply_scissor(const Box2C& rect);

  Box2C m_view_box;
  Box2C m_layout_box;
  int m_x;
  int m_y;
  int m_width;
  int m_height;
  double m_units_per_pixel_x;
  double m_units_per_pixel_y;
  double m_pixels_per_unit_x;
  double m_pixels_per_unit_y;
  float m_pixel_ratio;
  int m_mode;
  // left, right, bottom, top, near, far
  double m_projection[6];
  int m_scissor[4];
};
