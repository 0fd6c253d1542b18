#pragma once
// OpenGLDrawC: the GUI drawing interface of an OpenGL device; simple 2D primitives in
// layout coordinates over the viewport the device currently renders through. It owns the
// 255 display lists of its font (made on the first select_font, freed by release_fonts
// while a context of the device is current); text before select_font draws nothing.
// Threads: the device's drawing thread, with one of its contexts current.
#include "GuiPainterC.h"

class GraphicsDriverC;

class OpenGLDrawC : public GuiPainterC {
public:
  explicit OpenGLDrawC(GraphicsDriverC* device);
  ~OpenGLDrawC() override;

  ObjectRootC* create() override;
  ClassIdentC get_class_id() override;
  const char* get_class_name() override;

  void fill_layout(const RgbaC& colour) override;
  void begin_draw() override;
  void end_draw() override;
  // The handle is a const BitmapFontC*; null selects the built-in font.
  void select_font(const void* font) override;
  void draw_text(const Vec2C& position, const char* text) override;
  void set_color(const RgbaC& colour) override;
  void set_point_size(float size) override;
  void draw_line(const Vec2C& from, const Vec2C& to) override;
  void draw_point(const Vec2C& position) override;
  void draw_grid(float width, float height, float spacing) override;
  void draw_select_frame(const Vec2C& min, const Vec2C& max) override;
  void draw_box(const Vec2C& min, const Vec2C& max) override;
  void draw_circle(const Vec2C& centre, float radius) override;

  // Deletes the font lists; the device calls it before its context goes.
  void release_fonts();
  unsigned int get_font_base() const { return m_font_base; }

private:
  class ViewportInterfaceC* get_viewport();

  GraphicsDriverC* m_device;
  unsigned int m_font_base;
};
