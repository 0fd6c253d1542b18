/*
 * Tests the GUI painter a device hands out under SC_GUI_DRAW by drawing with it in a real window
 * and reading back pixels. It covers layout fills, boxes, lines, points, text, circles and grids,
 * plus the GL state left by begin_draw and end_draw. count_not_black counts lit pixels in a
 * rectangle by their red byte, so it suits white, red and yellow drawing.
 */
#include "GLTestSupport.h"

#include "BitmapFontC.h"
#include "GuiPainterC.h"

namespace {

GuiPainterC* painter_of(OpenGLDeviceC* device)
{
  DeviceFacetC* facet = device->get_interface(SC_GUI_DRAW);
  EXPECT_TRUE(facet && facet->get_super_class_id() == SC_GUI_DRAW);
  return static_cast<GuiPainterC*>(facet);
}

int count_not_black(int x, int y, int w, int h)
{
  std::vector<unsigned char> p(static_cast<size_t>(w * h * 4));
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
  int n = 0;
  for (int i = 0; i < w * h; ++i)
    if (p[static_cast<size_t>(i) * 4] > 128)
      ++n;
  return n;
}

} // namespace

class OpenGLDraw : public GLDeviceTest {};

TEST_F(OpenGLDraw, FillLayoutCoversTheLayoutOnly)
{
  ASSERT_TRUE(open_cleared(RgbaC(1, 0, 0, 1), 800, 480));
  GuiPainterC* painter = painter_of(device);
  painter->begin_draw();
  // After begin_draw, scissor and depth testing are off so the fill is not clipped; the depth
  // write mask is still on after end_draw.
  EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
  EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
  painter->fill_layout(RgbaC(0, 0, 1, 1));
  painter->end_draw();
  EXPECT_PIXEL(400, 240, 0, 0, 255);
  // In an 800 x 480 window the layout spans pixels 80 to 720, so 81 and 718 are just inside and 78
  // and 722 are just in the red margins.
  EXPECT_PIXEL(81, 1, 0, 0, 255);
  EXPECT_PIXEL(718, 478, 0, 0, 255);
  EXPECT_PIXEL(78, 240, 255, 0, 0);
  EXPECT_PIXEL(722, 240, 255, 0, 0);
  GLboolean mask = GL_FALSE;
  glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
  EXPECT_EQ(mask, GL_TRUE);
}

// An effect drawn before may leave face culling on for either side, and lighting on: the
// fill shows all the same and leaves that state for the effects after it.
TEST_F(OpenGLDraw, FillLayoutIgnoresAndKeepsCullingAndLighting)
{
  ASSERT_TRUE(open(640, 480));
  device->activate();
  GuiPainterC* painter = painter_of(device);
  for (GLenum culled : {GL_FRONT, GL_BACK, GL_FRONT_AND_BACK}) {
    SCOPED_TRACE(culled);
    device->clear(15, RgbaC(1, 0, 0, 1), 1.0f, 0);
    glEnable(GL_CULL_FACE);
    glCullFace(culled);
    glEnable(GL_LIGHTING);
    painter->begin_draw();
    painter->fill_layout(RgbaC(0, 0, 1, 1));
    painter->end_draw();
    EXPECT_PIXEL(320, 240, 0, 0, 255);
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    GLint mode = 0;
    glGetIntegerv(GL_CULL_FACE_MODE, &mode);
    EXPECT_EQ(static_cast<GLint>(culled), mode);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
  }
}

TEST_F(OpenGLDraw, BoxLineAndPointPixels)
{
  ASSERT_TRUE(open_cleared(RgbaC(0, 0, 0, 1), 640, 480));
  GuiPainterC* painter = painter_of(device);
  painter->begin_draw();
  painter->set_color(RgbaC(0, 1, 0, 1));
  // Half-pixel coordinates put each edge exactly on one pixel row or column: the box edges on
  // columns 100 and 200 and rows 100 and 150.
  painter->draw_box(Vec2C(100.5f, 100.5f), Vec2C(200.5f, 150.5f));
  painter->set_color(RgbaC(1, 1, 0, 1));
  // A 3-pixel point at 300.5 covers 299 to 301, so (301, 301) is lit; the 1-pixel line on column
  // 400 leaves 402 black.
  painter->set_point_size(3.0f);
  painter->draw_point(Vec2C(300.5f, 300.5f));
  painter->draw_line(Vec2C(400.5f, 10.5f), Vec2C(400.5f, 60.5f));
  EXPECT_PIXEL(100, 120, 0, 255, 0); // left edge
  EXPECT_PIXEL(150, 150, 0, 255, 0); // top edge
  EXPECT_PIXEL(200, 130, 0, 255, 0); // right edge
  EXPECT_PIXEL(150, 100, 0, 255, 0); // bottom edge
  EXPECT_PIXEL(150, 125, 0, 0, 0);   // inside stays
  EXPECT_PIXEL(301, 301, 255, 255, 0);
  EXPECT_PIXEL(400, 30, 255, 255, 0);
  EXPECT_PIXEL(402, 30, 0, 0, 0);
}

TEST_F(OpenGLDraw, TextNeedsAFont)
{
  ASSERT_TRUE(open_cleared(RgbaC(0, 0, 0, 1), 640, 480));
  GuiPainterC* painter = painter_of(device);
  painter->begin_draw();
  painter->set_color(RgbaC(1, 1, 1, 1));
  // Without a selected font nothing is drawn; after select_font(nullptr) the same text lights more
  // than 30 pixels.
  painter->draw_text(Vec2C(100, 100), "HELLO");
  EXPECT_EQ(count_not_black(90, 90, 100, 40), 0);
  painter->select_font(nullptr);
  painter->set_color(RgbaC(1, 1, 1, 1));
  painter->draw_text(Vec2C(100, 100), "HELLO");
  const int lit = count_not_black(90, 90, 100, 40);
  EXPECT_GT(lit, 30);
  // Text that reaches byte 255 and control codes draws without reaching other lists.
  painter->draw_text(Vec2C(100, 200), "\x01\xff\xfe");
}

TEST_F(OpenGLDraw, BuiltinFontHasGlyphsForPrintableAscii)
{
  const BitmapFontC& font = BitmapFontC::get_builtin();
  EXPECT_GT(font.get_height(), 0);
  // Codes 33 to 126, the printable characters other than space, each need a non-empty glyph and a
  // positive advance; code 255 has no rows.
  for (int code = 33; code < 127; ++code) {
    const uint8_t* rows = font.get_rows(code);
    int bits = 0;
    for (int r = 0; r < font.get_height(); ++r)
      bits += rows[r] != 0;
    EXPECT_GT(bits, 0) << "glyph " << code;
    EXPECT_GT(font.get_advance(code), 0);
  }
  EXPECT_EQ(font.get_rows(255), nullptr);
}

TEST_F(OpenGLDraw, CircleAndGridDrawAroundTheCentre)
{
  ASSERT_TRUE(open_cleared(RgbaC(0, 0, 0, 1), 640, 480));
  GuiPainterC* painter = painter_of(device);
  painter->begin_draw();
  painter->set_color(RgbaC(1, 1, 1, 1));
  painter->draw_circle(Vec2C(320.5f, 240.5f), 100.0f);
  EXPECT_PIXEL(320, 340, 255, 255, 255); // p0, the top of the circle
  EXPECT_PIXEL(320, 240, 255, 255, 255); // the cross through the centre
  EXPECT_PIXEL(330, 240, 0, 0, 0);
  device->clear(15, RgbaC(0, 0, 0, 1), 1.0f, 0);
  // A zero spacing must return having drawn nothing; the spaced grid must light exactly 9 pixels
  // in the 120 x 120 corner.
  painter->draw_grid(100, 100, 0.0f); // no spacing: nothing, and no endless loop
  painter->draw_grid(100.5f, 100.5f, 25.0f);
  EXPECT_EQ(count_not_black(0, 0, 120, 120), 9);
}
