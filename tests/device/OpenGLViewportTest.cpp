/*
 * Checks OpenGLViewportC, which converts between layout coordinates and window pixels, and the GL
 * state its projection setters leave. In an 800 x 480 window the 640 x 480 layout sits 80 pixels
 * in, so layout (0, 0) lands at window (80, 0). The first two tests do the arithmetic on a bare
 * viewport. The rest open a device through the fixture, call set_ortho_pixels, set_ortho or
 * set_perspective, and read the scissor box and matrices back with glGet.
 */
#include "GLTestSupport.h"

#include <GL/glu.h>

// Empty subclass, so that these tests run under the GLDeviceTest fixture, which supplies open and
// device.
class OpenGLViewport : public GLDeviceTest {};

TEST_F(OpenGLViewport, ConvertsBetweenLayoutAndWindow)
{
  OpenGLViewportC viewport;
  viewport.set_layout_box(Box2C(Vec2C(0, 0), Vec2C(640, 480)));
  // The view box widens the layout by 80 on each side to fill the 800-pixel window, so the scale
  // is 1 and the spaces differ only by an 80-pixel shift: window (0, 240) maps back to layout
  // (-80, 240).
  viewport.set_view_box(Box2C(Vec2C(-80, 0), Vec2C(720, 480)));
  viewport.set_window(0, 0, 800, 480);
  EXPECT_TRUE(viewport.layout_to_window(Vec2C(0, 0)) == Vec2C(80, 0));
  EXPECT_TRUE(viewport.layout_to_window(Vec2C(640, 480)) == Vec2C(720, 480));
  EXPECT_TRUE(viewport.window_to_layout(Vec2C(80, 0)) == Vec2C(0, 0));
  EXPECT_TRUE(viewport.window_to_layout(Vec2C(0, 240)) == Vec2C(-80, 240));
  EXPECT_TRUE(viewport.layout_delta_to_window(Vec2C(10, 20)) == Vec2C(10, 20));
  int scissor[4];
  // The scissor comes out as x, y, width, height in window pixels: the layout box gives x = 0 +
  // 80, y = 0 and its own 640 x 480.
  viewport.get_scissor_rect(viewport.get_layout_box(), scissor);
  EXPECT_EQ(scissor[0], 80);
  EXPECT_EQ(scissor[1], 0);
  EXPECT_EQ(scissor[2], 640);
  EXPECT_EQ(scissor[3], 480);
  // A rectangle reaching outside the layout is trimmed to it.
  viewport.get_scissor_rect(Box2C(Vec2C(-50, 100), Vec2C(100, 900)), scissor);
  // Trimmed to the layout, (-50, 100)-(100, 900) becomes (0, 100)-(100, 480): x = 0 + 80, width
  // 100, height 480 - 100 = 380.
  EXPECT_EQ(scissor[0], 80);
  EXPECT_EQ(scissor[1], 100);
  EXPECT_EQ(scissor[2], 100);
  EXPECT_EQ(scissor[3], 380);
}

TEST_F(OpenGLViewport, DegenerateWindowOrViewGivesZeroScale)
{
  // Each case breaks one input that the scale depends on: a window one pixel wide, a window of
  // zero height, or a view box of zero width.
  struct Case {
    int w, h;
    Box2C view;
  } cases[] = {
      {1, 480, Box2C(Vec2C(-80, 0), Vec2C(720, 480))},
      {800, 0, Box2C(Vec2C(-80, 0), Vec2C(720, 480))},
      {800, 480, Box2C(Vec2C(5, 7), Vec2C(5, 480))},
  };
  for (const Case& c : cases) {
    OpenGLViewportC viewport;
    viewport.set_view_box(c.view);
    viewport.set_window(0, 0, c.w, c.h);
    // With zero scale, every window point collapses onto the view box's minimum corner, and deltas
    // in both directions become zero.
    EXPECT_TRUE(viewport.window_to_layout(Vec2C(123, 45)) == c.view.min);
    EXPECT_TRUE(viewport.window_delta_to_layout(Vec2C(123, 45)) == Vec2C(0, 0));
    EXPECT_TRUE(viewport.layout_delta_to_window(Vec2C(123, 45)) == Vec2C(0, 0));
  }
}

TEST_F(OpenGLViewport, FullLayoutScissorInTheWindow)
{
  ASSERT_TRUE(open(800, 480));
  device->activate();
  OpenGLViewportC* viewport = device->get_viewport();
  EXPECT_TRUE(viewport->layout_to_window(Vec2C(0, 0)) == Vec2C(80, 0));
  viewport->set_ortho_pixels(viewport->get_layout_box(), -1, 1);
  GLint box[4];
  glGetIntegerv(GL_SCISSOR_BOX, box);
  EXPECT_EQ(box[0], 80);
  EXPECT_EQ(box[1], 0);
  EXPECT_EQ(box[2], 640);
  EXPECT_EQ(box[3], 480);
  EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
  // Pixel projection: glOrtho(0, 800, 0, 480).
  GLdouble m[16];
  glGetDoublev(GL_PROJECTION_MATRIX, m);
  // m[0] and m[5] are glOrtho's scale terms 2 / width and 2 / height, so the projection spans the
  // whole window while the scissor limits drawing to the layout.
  EXPECT_NEAR(m[0], 2.0 / 800, 1e-6);
  EXPECT_NEAR(m[5], 2.0 / 480, 1e-6);
  EXPECT_EQ(viewport->get_projection_mode(), PROJECTION_ORTHO_PIXELS);
}

TEST_F(OpenGLViewport, OrthoOverTheViewBoxIsThePlainOrtho)
{
  ASSERT_TRUE(open(640, 480));
  device->activate();
  OpenGLViewportC* viewport = device->get_viewport();
  // The view box fills the 640 x 480 window, so set_ortho has nothing to remap and must match
  // plain glOrtho.
  viewport->set_ortho(viewport->get_view_box(), 0, 640, 480, 0, -1, 1);
  const double* p = viewport->get_projection_values();
  // The third and fourth arguments come back swapped: p[2] holds the 0 passed fourth and p[3] the
  // 480 passed third.
  EXPECT_DOUBLE_EQ(p[0], 0);
  EXPECT_DOUBLE_EQ(p[1], 640);
  EXPECT_DOUBLE_EQ(p[2], 0);
  EXPECT_DOUBLE_EQ(p[3], 480);

  GLdouble actual[16];
  glGetDoublev(GL_PROJECTION_MATRIX, actual);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, 640, 0, 480, -1, 1);
  GLdouble expected[16];
  glGetDoublev(GL_PROJECTION_MATRIX, expected);
  for (int i = 0; i < 16; ++i)
    EXPECT_NEAR(actual[i], expected[i], 1e-6) << i;
  GLdouble modelview[16];
  glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
  EXPECT_DOUBLE_EQ(modelview[0], 1.0);
  EXPECT_DOUBLE_EQ(modelview[12], 0.0);

  // restore_projection puts it back after someone else changed it.
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glDisable(GL_SCISSOR_TEST);
  // The projection was reset and the scissor test switched off just before this, so a matching
  // matrix and an enabled scissor show that restore_projection re-applies both from what the
  // viewport stored.
  viewport->restore_projection();
  glGetDoublev(GL_PROJECTION_MATRIX, actual);
  for (int i = 0; i < 16; ++i)
    EXPECT_NEAR(actual[i], expected[i], 1e-6) << i;
  EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
}

TEST_F(OpenGLViewport, OrthoForARectangleDrawsIntoIt)
{
  // Unit square mapped onto the layout rectangle (100, 100)-(300, 200) of a letter-boxed
  // 800 x 480 window: a full quad fills exactly that rectangle (shifted by the margin).
  ASSERT_TRUE(open_cleared(RgbaC(0, 0, 0, 1), 800, 480));
  OpenGLViewportC* viewport = device->get_viewport();
  // With the 80-pixel margin, the rectangle covers window x 180 to 380 and y 100 to 200. The quad
  // from -1 to 2 overreaches the unit square on every side, and only the scissor stops it at the
  // rectangle.
  viewport->set_ortho(Box2C(Vec2C(100, 100), Vec2C(300, 200)), 0, 1, 1, 0, -1, 1);
  glColor3f(0, 1, 0);
  glBegin(GL_QUADS);
  glVertex2f(-1, -1);
  glVertex2f(2, -1);
  glVertex2f(2, 2);
  glVertex2f(-1, 2);
  glEnd();
  EXPECT_PIXEL(180 + 5, 100 + 5, 0, 255, 0);
  EXPECT_PIXEL(380 - 5, 200 - 5, 0, 255, 0);
  EXPECT_PIXEL(180 - 5, 150, 0, 0, 0); // the scissor keeps the rest clean
  EXPECT_PIXEL(380 + 5, 150, 0, 0, 0);
}

TEST_F(OpenGLViewport, PerspectiveCentresOnTheRectangleAndSpansItsWidth)
{
  ASSERT_TRUE(open(640, 480));
  device->activate();
  OpenGLViewportC* viewport = device->get_viewport();
  viewport->set_perspective(Box2C(Vec2C(0, 0), Vec2C(320, 240)), 90.0f, 1.0f, 1.0f, 100.0f);
  EXPECT_EQ(viewport->get_projection_mode(), PROJECTION_PERSPECTIVE);
  GLdouble projection[16];
  GLdouble modelview[16];
  // The whole window is passed as the viewport, so the projection matrix alone must place points
  // inside the 320 x 240 rectangle; a point straight ahead lands on its centre (160, 120).
  GLint gl_viewport[4] = {0, 0, 640, 480};
  glGetDoublev(GL_PROJECTION_MATRIX, projection);
  glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
  GLdouble x, y, z;
  ASSERT_TRUE(gluProject(0, 0, -10, modelview, projection, gl_viewport, &x, &y, &z));
  EXPECT_NEAR(x, 160, 1.0);
  EXPECT_NEAR(y, 120, 1.0);
  // At 90 degrees a point at 45 degrees to the right lies on the rectangle's right edge.
  ASSERT_TRUE(gluProject(10, 0, -10, modelview, projection, gl_viewport, &x, &y, &z));
  EXPECT_NEAR(x, 320, 1.0);
  GLint box[4];
  glGetIntegerv(GL_SCISSOR_BOX, box);
  EXPECT_EQ(box[2], 320);
  EXPECT_EQ(box[3], 240);
}
