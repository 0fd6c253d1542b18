#pragma once
// GuiPainterC: simple 2D primitives in layout coordinates over a device's viewport.
// It owns only its font resources; text before a font is selected draws nothing.
// Threads: the drawing thread, with the device's context current.
#include "DeviceFacetC.h"
#include "math/RgbaC.h"
#include "math/Vec2C.h"
#include "registry/WellKnownIds.h"

class GuiPainterC : public DeviceFacetC {
public:
  SuperClassIdent get_super_class_id() override { return SC_GUI_DRAW; }

  // Virtual operation order is part of the plug-in module interface; do not reorder.
  virtual void fill_layout(const RgbaC& colour) = 0;
  virtual void begin_draw() = 0;
  virtual void end_draw() = 0;
  // Selects a font by an opaque handle; null selects the built-in font.
  virtual void select_font(const void* font) = 0;
  virtual void draw_text(const Vec2C& position, const char* text) = 0;
  virtual void set_color(const RgbaC& colour) = 0;
  virtual void set_point_size(float size) = 0;
  virtual void draw_line(const Vec2C& from, const Vec2C& to) = 0;
  virtual void draw_point(const Vec2C& position) = 0;
  virtual void draw_grid(float width, float height, float spacing) = 0;
  virtual void draw_select_frame(const Vec2C& min, const Vec2C& max) = 0;
  virtual void draw_box(const Vec2C& min, const Vec2C& max) = 0;
  virtual void draw_circle(const Vec2C& centre, float radius) = 0;
};
