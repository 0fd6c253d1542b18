/*
 * Tests the off-window render buffer an OpenGL device creates. It checks how making the buffer the
 * render target swaps the viewport the device hands out, and how the drawn image reaches the
 * window through the buffer's texture. It also reads the pixels back in each format and covers
 * failed init and the loss of the device's window. Most tests share make_buffer, which checks the
 * state before and after init, and draw_into, which paints a known two-colour image for the later
 * checks to read.
 */
#include "GLTestSupport.h"

#include "OpenGLBufferC.h"

#include <vector>

namespace {

// The OpenGL driver under another class identifier.
class OtherDriverC : public OpenGLDeviceC {
public:
  // Only the class identifier differs from the real device, and that is enough for bind_texture to
  // refuse it.
  ClassIdentC get_class_id() override { return ClassIdentC(7, 7); }
};

// The state is 1 on a new buffer and 0 once init succeeds; the failure tests below rely on it
// staying 1.
OpenGLBufferC* make_buffer(OpenGLDeviceC* device, int mode, int w, int h)
{
  BufferInterfaceC* buffer = device->create_buffer();
  EXPECT_NE(buffer, nullptr);
  EXPECT_TRUE(buffer->get_class_id() == CID_OPENGL_BUFFER);
  EXPECT_EQ(buffer->get_state(), 1);
  EXPECT_TRUE(buffer->init(mode, w, h));
  EXPECT_EQ(buffer->get_state(), 0);
  return static_cast<OpenGLBufferC*>(buffer);
}

// Draws into the buffer as an effect does: left half red, right half green, over a
// blue clear.
void draw_into(OpenGLDeviceC* device, OpenGLBufferC* buffer)
{
  BufferInterfaceC* previous = device->set_render_target(buffer);
  EXPECT_EQ(previous, nullptr);
  ViewportInterfaceC* viewport = static_cast<ViewportInterfaceC*>(device->get_interface(SC_VIEWPORT));
  viewport->set_view_box(Box2C(Vec2C(0, 0), Vec2C(64, 32)));
  viewport->set_layout_box(Box2C(Vec2C(0, 0), Vec2C(64, 32)));
  device->clear(15, RgbaC(0, 0, 1, 1), 1.0f, 0);
  // Maps x from 0 to 2 across the layout, so each unit-wide quad below fills one half of the
  // buffer.
  viewport->set_ortho(viewport->get_layout_box(), 0, 2, 1, 0, -1, 1);
  glBegin(GL_QUADS);
  glColor3f(1, 0, 0);
  glVertex2f(0, 0);
  glVertex2f(1, 0);
  glVertex2f(1, 1);
  glVertex2f(0, 1);
  glColor3f(0, 1, 0);
  glVertex2f(1, 0);
  glVertex2f(2, 0);
  glVertex2f(2, 1);
  glVertex2f(1, 1);
  glEnd();
  EXPECT_TRUE(device->flip());
  device->set_render_target(nullptr);
}

} // namespace

class OpenGLBuffer : public GLDeviceTest {};

TEST_F(OpenGLBuffer, ViewportInterfaceFollowsTheRenderTarget)
{
  ASSERT_TRUE(open(640, 480));
  OpenGLBufferC* buffer = make_buffer(device, 1, 64, 32);
  DeviceFacetC* window_viewport = device->get_interface(SC_VIEWPORT);
  EXPECT_EQ(window_viewport, device->get_viewport());
  EXPECT_EQ(buffer->get_interface(SC_VIEWPORT), buffer->get_viewport());
  EXPECT_EQ(buffer->get_interface(SC_GUI_DRAW), nullptr);

  // set_render_target answers the previous target: nullptr on the first switch, the buffer itself
  // when the buffer is set again. Meanwhile the device hands out the buffer's viewport, sized 64 x
  // 32.
  EXPECT_EQ(device->set_render_target(buffer), nullptr);
  EXPECT_EQ(device->get_interface(SC_VIEWPORT), buffer->get_viewport());
  EXPECT_EQ(buffer->get_viewport()->get_width(), 64);
  EXPECT_EQ(buffer->get_viewport()->get_height(), 32);
  EXPECT_EQ(device->set_render_target(buffer), buffer);
  EXPECT_EQ(device->set_render_target(nullptr), nullptr);
  EXPECT_EQ(device->get_interface(SC_VIEWPORT), window_viewport);
  buffer->release();
}

TEST_F(OpenGLBuffer, DrawnImageShowsThroughItsTextureInTheWindow)
{
  ASSERT_TRUE(open(640, 480));
  OpenGLBufferC* buffer = make_buffer(device, 1, 64, 32);
  draw_into(device, buffer);

  // The window is untouched by the buffer's drawing and its state is its own.
  device->activate();
  device->clear(15, RgbaC(0, 0, 0, 1), 1.0f, 0);
  OpenGLViewportC* viewport = device->get_viewport();
  // The projection maps the layout to the unit square, so the textured quad fills the whole 640 x
  // 480 window; pixel 100 falls in the left half and 540 in the right.
  viewport->set_ortho(viewport->get_layout_box(), 0, 1, 1, 0, -1, 1);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, 0);
  // A driver of another class (as from another module) gets nothing bound.
  OtherDriverC other;
  // Both calls must leave texture 0 bound, as checked next.
  buffer->bind_texture(&other, 0);
  buffer->bind_texture(nullptr, 0);
  GLint bound = -1;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(bound, 0);
  buffer->bind_texture(device, 0);
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(static_cast<GLuint>(bound), buffer->get_texture());
  glColor3f(1, 1, 1);
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0);
  glVertex2f(0, 0);
  glTexCoord2f(1, 0);
  glVertex2f(1, 0);
  glTexCoord2f(1, 1);
  glVertex2f(1, 1);
  glTexCoord2f(0, 1);
  glVertex2f(0, 1);
  glEnd();
  glDisable(GL_TEXTURE_2D);
  EXPECT_PIXEL(100, 240, 255, 0, 0);
  EXPECT_PIXEL(540, 240, 0, 255, 0);
  buffer->release();
}

TEST_F(OpenGLBuffer, ReadsPixelsInEachFormat)
{
  ASSERT_TRUE(open(320, 240));
  OpenGLBufferC* buffer = make_buffer(device, 1, 64, 32);
  draw_into(device, buffer);

  // Each output starts filled with 7 so a read that writes nothing shows. Index (10 * 64 + 60) * 4
  // is row 10, column 60, which is in the right, green half.
  std::vector<unsigned char> rgba(64 * 32 * 4, 7);
  ASSERT_TRUE(buffer->read_pixels(BUFFER_PIXELS_RGBA, rgba.data()));
  EXPECT_EQ(rgba[0], 255); // left: red
  EXPECT_EQ(rgba[1], 0);
  const size_t right = (10 * 64 + 60) * 4;
  EXPECT_EQ(rgba[right + 0], 0); // right: green
  EXPECT_EQ(rgba[right + 1], 255);

  std::vector<unsigned char> rgb(64 * 32 * 3, 7);
  ASSERT_TRUE(buffer->read_pixels(BUFFER_PIXELS_RGB, rgb.data()));
  EXPECT_EQ(rgb[(10 * 64 + 60) * 3 + 1], 255);

  std::vector<unsigned char> alpha(64 * 32, 7);
  ASSERT_TRUE(buffer->read_pixels(BUFFER_PIXELS_ALPHA, alpha.data()));
  EXPECT_EQ(alpha[5], 255);

  std::vector<float> depth(64 * 32, -1.0f);
  ASSERT_TRUE(buffer->read_pixels(BUFFER_PIXELS_DEPTH, depth.data()));
  EXPECT_FLOAT_EQ(depth[0], 1.0f);

  std::vector<unsigned char> stencil(64 * 32, 7);
  ASSERT_TRUE(buffer->read_pixels(BUFFER_PIXELS_STENCIL, stencil.data()));
  EXPECT_EQ(stencil[0], 0);

  // An unknown format reads nothing and leaves the read buffer as it was.
  device->activate();
  GLint read_before = 0;
  glGetIntegerv(GL_READ_BUFFER, &read_before);
  std::vector<unsigned char> untouched(64 * 32 * 4, 7);
  // Format 7 is not one of the five above: the call fails without writing, and the read buffer and
  // the current context are as they were.
  EXPECT_FALSE(buffer->read_pixels(7, untouched.data()));
  EXPECT_EQ(untouched, std::vector<unsigned char>(64 * 32 * 4, 7));
  GLint read_after = 0;
  glGetIntegerv(GL_READ_BUFFER, &read_after);
  EXPECT_EQ(read_before, read_after);
  EXPECT_EQ(SDL_GL_GetCurrentContext(), device->get_glrc());
  buffer->release();
}

TEST_F(OpenGLBuffer, OtherModesMakeNoTexture)
{
  ASSERT_TRUE(open(320, 240));
  // Mode 0 gives a buffer with no texture; bind_texture then leaves the caller's own texture
  // bound, while read_pixels still sees the red left half.
  OpenGLBufferC* buffer = make_buffer(device, 0, 16, 16);
  EXPECT_EQ(buffer->get_texture(), 0u);
  draw_into(device, buffer);
  device->activate();
  GLuint mine = 0;
  glGenTextures(1, &mine);
  glBindTexture(GL_TEXTURE_2D, mine);
  buffer->bind_texture(device, 0);
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(static_cast<GLuint>(bound), mine);
  // The image is still there to read.
  std::vector<unsigned char> rgba(16 * 16 * 4, 0);
  ASSERT_TRUE(buffer->read_pixels(BUFFER_PIXELS_RGBA, rgba.data()));
  EXPECT_EQ(rgba[0], 255);
  buffer->release();
}

TEST_F(OpenGLBuffer, FailedInitLeavesStateOneAndDoesNothing)
{
  use_offscreen_video();
  OpenGLDeviceC unopened;
  BufferInterfaceC* orphan = unopened.create_buffer();
  // A device that was never initialised has no window, so init fails and the buffer stays at state
  // 1. flush and read_pixels then fail and leave the pixel bytes at 9.
  EXPECT_FALSE(orphan->init(1, 64, 64)); // the device has no window
  EXPECT_EQ(orphan->get_state(), 1);
  EXPECT_FALSE(orphan->flush());
  unsigned char pixel[4] = {9, 9, 9, 9};
  EXPECT_FALSE(orphan->read_pixels(BUFFER_PIXELS_RGBA, pixel));
  EXPECT_EQ(pixel[0], 9);
  orphan->release();

  OpenGLDeviceC* device = make_device(64, 64);
  ASSERT_NE(device, nullptr);
  BufferInterfaceC* buffer = device->create_buffer();
  struct Size {
    int w, h;
  } bad[] = {{0, 16}, {16, -1}, {1 << 20, 16}};
  for (const Size& s : bad) {
    EXPECT_FALSE(buffer->init(1, s.w, s.h)) << s.w << " x " << s.h;
    EXPECT_EQ(buffer->get_state(), 1);
  }
  device->activate();
  GLuint mine = 0;
  glGenTextures(1, &mine);
  glBindTexture(GL_TEXTURE_2D, mine);
  buffer->bind_texture(device, 0);
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(static_cast<GLuint>(bound), mine);
  buffer->release();
  device->release();
}

TEST_F(OpenGLBuffer, SurvivesItsDeviceWindowAndItsDevice)
{
  OpenGLDeviceC* device = make_device(64, 64);
  ASSERT_NE(device, nullptr);
  OpenGLBufferC* buffer = make_buffer(device, 1, 32, 32);
  // Destroying the device's window drops the buffer's surface and returns the buffer to state 1,
  // while the buffer object remains for the re-init below.
  device->destroy();
  EXPECT_FALSE(buffer->has_surface());
  EXPECT_EQ(buffer->get_state(), 1);
  ASSERT_TRUE(device->init(nullptr, nullptr, 123, 2, 64, 64, 0, nullptr)) << SDL_GetError();
  // The next activate rebuilds the surface with the same mode and size.
  device->set_render_target(buffer);
  EXPECT_TRUE(buffer->has_surface());
  EXPECT_EQ(buffer->get_state(), 0);
  EXPECT_NE(buffer->get_texture(), 0u);
  EXPECT_EQ(buffer->get_viewport()->get_width(), 32);
  device->set_render_target(nullptr);
  // Releasing the device drops the surface again, so flush fails; the buffer is released last.
  device->release();
  EXPECT_FALSE(buffer->has_surface());
  EXPECT_FALSE(buffer->flush());
  buffer->release();
}
