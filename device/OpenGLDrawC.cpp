/*
 * Draws the GUI's 2D primitives in OpenGL immediate mode, in layout coordinates of the device's
 * viewport. begin_draw loads an orthographic projection over the view box and disables depth test,
 * blending, texturing and scissoring. The primitives then use whatever colour set_color left
 * current. Text calls 255 display lists compiled by select_font, one per character code.
 */
#include "OpenGLDrawC.h"

#include "BitmapFontC.h"
#include "DeviceLookup.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <cmath>

// One list per code 0 to 254; byte 255 has none.
static const int FONT_LIST_COUNT = 255;

OpenGLDrawC::OpenGLDrawC(GraphicsDriverC* device) : m_device(device), m_font_base(0) {}

// The lists live in the device's shared context group; they are deleted by
// release_fonts while a context is current, never here, where none may be.
OpenGLDrawC::~OpenGLDrawC() {}

ObjectRootC* OpenGLDrawC::create()
{
  return new OpenGLDrawC(m_device);
}

ClassIdentC OpenGLDrawC::get_class_id()
{
  return CID_OPENGL_GUI_DRAW;
}

const char* OpenGLDrawC::get_class_name()
{
  return "OpenGL GUIDI";
}

ViewportInterfaceC* OpenGLDrawC::get_viewport()
{
  return viewport_of(m_device);
}

// Without a viewport the projection stays identity, so layout coordinates -1..1 span the window.
void OpenGLDrawC::begin_draw()
{
  ViewportInterfaceC* viewport = get_viewport();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  if (viewport) {
    const Box2C& view = viewport->get_view_box();
    // An empty view box keeps the identity rather than making gluOrtho2D divide by zero.
    if (view.min.x != view.max.x && view.min.y != view.max.y)
      gluOrtho2D(view.min.x, view.max.x, view.min.y, view.max.y);
  }
  glMatrixMode(GL_MODELVIEW);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
}

void OpenGLDrawC::end_draw() {}

void OpenGLDrawC::fill_layout(const RgbaC& colour)
{
  ViewportInterfaceC* viewport = get_viewport();
  if (!viewport)
    return;
  const Box2C& layout = viewport->get_layout_box();
  // The effect drawn before may have left face culling on (either side) or lighting on:
  // the fill is flat and two-sided whatever they are, and leaves them as they were for
  // the effects that follow.
  glPushAttrib(GL_ENABLE_BIT);
  glDisable(GL_CULL_FACE);
  glDisable(GL_LIGHTING);
  // The fill leaves depth untouched so later geometry is not hidden by it; the depth mask is not
  // in GL_ENABLE_BIT, so it is set back by hand below.
  glDepthMask(GL_FALSE);
  glColor3f(colour.r, colour.g, colour.b);
  glBegin(GL_QUADS);
  glVertex2f(layout.min.x, layout.min.y);
  glVertex2f(layout.max.x, layout.min.y);
  glVertex2f(layout.max.x, layout.max.y);
  glVertex2f(layout.min.x, layout.max.y);
  glEnd();
  glDepthMask(GL_TRUE);
  glPopAttrib();
}

void OpenGLDrawC::select_font(const void* font)
{
  const BitmapFontC& source = font ? *static_cast<const BitmapFontC*>(font) : BitmapFontC::get_builtin();
  // Names are generated once; later calls recompile the same 255 lists with the new glyphs. If
  // generation fails the base stays zero and draw_text draws nothing.
  if (m_font_base == 0) {
    m_font_base = glGenLists(FONT_LIST_COUNT);
    if (m_font_base == 0)
      return;
  }
  GLint alignment = 4;
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
  // Glyph rows are one byte wide, so unpacking must not expect padding; the caller's alignment is
  // restored after the loop.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  const float descent = static_cast<float>(source.get_descent());
  for (int code = 0; code < FONT_LIST_COUNT; ++code) {
    glNewList(m_font_base + static_cast<unsigned>(code), GL_COMPILE);
    // The origin is raised by the descent so the raster position is the baseline; each glyph moves
    // it right by its advance.
    glBitmap(8, source.get_height(), 0.0f, descent, static_cast<float>(source.get_advance(code)), 0.0f,
             source.get_rows(code));
    glEndList();
  }
  glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
}

void OpenGLDrawC::release_fonts()
{
  if (m_font_base != 0) {
    glDeleteLists(m_font_base, FONT_LIST_COUNT);
    m_font_base = 0;
  }
}

void OpenGLDrawC::draw_text(const Vec2C& position, const char* text)
{
  if (m_font_base == 0 || !text)
    return;
  glRasterPos2f(position.x, position.y);
  // GL_LIST_BIT saves the caller's list base; byte 65, say, then calls list m_font_base + 65.
  glPushAttrib(GL_LIST_BIT);
  glListBase(m_font_base);
  // Byte 255 has no list; it is skipped rather than running into a foreign list.
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    if (*p < FONT_LIST_COUNT) {
      const GLubyte code = *p;
      glCallLists(1, GL_UNSIGNED_BYTE, &code);
    }
  }
  glPopAttrib();
}

void OpenGLDrawC::set_color(const RgbaC& colour)
{
  glColor4f(colour.r, colour.g, colour.b, colour.a);
}

void OpenGLDrawC::set_point_size(float size)
{
  glPointSize(size);
}

void OpenGLDrawC::draw_line(const Vec2C& from, const Vec2C& to)
{
  glBegin(GL_LINES);
  glVertex2f(from.x, from.y);
  glVertex2f(to.x, to.y);
  glEnd();
}

void OpenGLDrawC::draw_point(const Vec2C& position)
{
  glBegin(GL_POINTS);
  glVertex2f(position.x, position.y);
  glEnd();
}

void OpenGLDrawC::draw_grid(float width, float height, float spacing)
{
  // A spacing that is not positive would make an endless or meaningless grid.
  if (!(spacing > 0.0f))
    return;
  // Points sit only at interior multiples of spacing: width 100 with spacing 10 gives columns 10
  // and i from 1 to 9, so no point lies on the edges.
  const double columns = std::trunc(static_cast<double>(width) / spacing);
  const double rows = std::trunc(static_cast<double>(height) / spacing);
  // A grid far finer than any screen could show is not drawn rather than stalling.
  if (!(columns * rows <= 4.0e6))
    return;
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glPointSize(1.0f);
  glBegin(GL_POINTS);
  for (int i = 1; i < columns; ++i)
    for (int j = 1; j < rows; ++j)
      glVertex2f(i * spacing, j * spacing);
  glEnd();
  glDisable(GL_BLEND);
}

// The closed outline shared by draw_box and draw_select_frame.
static void box_loop(const Vec2C& min, const Vec2C& max)
{
  glBegin(GL_LINE_LOOP);
  glVertex2f(min.x, min.y);
  glVertex2f(max.x, min.y);
  glVertex2f(max.x, max.y);
  glVertex2f(min.x, max.y);
  glEnd();
}

// White blended with GL_ONE_MINUS_DST_COLOR inverts whatever lies beneath, so the dotted frame
// shows on any background.
void OpenGLDrawC::draw_select_frame(const Vec2C& min, const Vec2C& max)
{
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  glEnable(GL_LINE_STIPPLE);
  glLineStipple(1, 0x5555);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE_MINUS_DST_COLOR, GL_ZERO);
  box_loop(min, max);
  glDisable(GL_LINE_STIPPLE);
  glDisable(GL_BLEND);
}

void OpenGLDrawC::draw_box(const Vec2C& min, const Vec2C& max)
{
  box_loop(min, max);
}

// Sixteen points 22.5 degrees apart, measured from straight up; p[2] to p[10] and p[6] to p[14]
// join opposite diagonal points, crossing the circle with an X.
void OpenGLDrawC::draw_circle(const Vec2C& centre, float radius)
{
  Vec2C p[16];
  for (int i = 0; i < 16; ++i) {
    const double angle = i * M_PI / 8.0;
    p[i] = Vec2C(static_cast<float>(centre.x + radius * std::sin(angle)),
                 static_cast<float>(centre.y + radius * std::cos(angle)));
  }
  glBegin(GL_LINES);
  glVertex2f(p[2].x, p[2].y);
  glVertex2f(p[10].x, p[10].y);
  glVertex2f(p[6].x, p[6].y);
  glVertex2f(p[14].x, p[14].y);
  glEnd();
  glBegin(GL_LINE_LOOP);
  for (int i = 0; i < 16; ++i)
    glVertex2f(p[i].x, p[i].y);
  glEnd();
}
