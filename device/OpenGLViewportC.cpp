/*
 * Maps between window pixels and layout coordinates for one viewport and loads the fixed-function
 * projection and scissor for a rectangle of it. set_window and set_view_box feed update_scale,
 * which caches the factors every conversion uses. Each set_ projection call records its bounds,
 * mode and scissor so restore_projection can reload them later.
 */
#include "OpenGLViewportC.h"

#include <GL/gl.h>
#include <cmath>

// All scales start at zero, so conversions collapse until set_window and set_view_box supply
// sizes.
OpenGLViewportC::OpenGLViewportC()
    : m_x(0), m_y(0), m_width(0), m_height(0), m_units_per_pixel_x(0.0), m_units_per_pixel_y(0.0),
      m_pixels_per_unit_x(0.0), m_pixels_per_unit_y(0.0), m_pixel_ratio(1.0f), m_mode(PROJECTION_ORTHO),
      m_projection{-1.0, 1.0, -1.0, 1.0, -1.0, 1.0}, m_scissor{0, 0, 1, 1}
{
}

ObjectRootC* OpenGLViewportC::create()
{
  return new OpenGLViewportC();
}

ClassIdentC OpenGLViewportC::get_class_id()
{
  return CID_OPENGL_VIEWPORT;
}

const char* OpenGLViewportC::get_class_name()
{
  return "OpenGL Viewport";
}

// For an 800-pixel window over a view box 400 units wide, units per pixel is 0.5 and pixels per
// unit 2. A window of one pixel or an empty view box zeroes all four factors instead of dividing
// by zero.
void OpenGLViewportC::update_scale()
{
  const double view_w = m_view_box.width();
  const double view_h = m_view_box.height();
  if (m_width > 1 && m_height > 1 && view_w != 0.0 && view_h != 0.0) {
    m_units_per_pixel_x = view_w / m_width;
    m_units_per_pixel_y = view_h / m_height;
    m_pixels_per_unit_x = m_width / view_w;
    m_pixels_per_unit_y = m_height / view_h;
  } else {
    m_units_per_pixel_x = 0.0;
    m_units_per_pixel_y = 0.0;
    m_pixels_per_unit_x = 0.0;
    m_pixels_per_unit_y = 0.0;
  }
}

// The rectangle is clipped to the layout box, converted to pixels from the view box corner,
// rounded by adding 0.5 before truncation, then offset by the viewport's window origin, which the
// conversions themselves leave out.
void OpenGLViewportC::get_scissor_rect(const Box2C& rect, int out[4])
{
  const Box2C trimmed = rect.trim(m_layout_box);
  const Vec2C pos = layout_to_window(trimmed.min);
  const Vec2C size = layout_delta_to_window(Vec2C(trimmed.width(), trimmed.height()));
  out[0] = static_cast<int>(pos.x + 0.5f) + m_x;
  out[1] = static_cast<int>(pos.y + 0.5f) + m_y;
  out[2] = static_cast<int>(size.x + 0.5f);
  out[3] = static_cast<int>(size.y + 0.5f);
}

void OpenGLViewportC::apply_scissor(const Box2C& rect)
{
  get_scissor_rect(rect, m_scissor);
  glScissor(m_scissor[0], m_scissor[1], m_scissor[2], m_scissor[3]);
  glEnable(GL_SCISSOR_TEST);
}

// The field of view spans the rectangle, not the window: l scales by window width over the
// rectangle's pixel width, so a rectangle half the window wide about doubles l. tx and ty shift
// the frustum off-centre so its axis passes through the rectangle's centre.
void OpenGLViewportC::set_perspective(const Box2C& rect, float fov, float aspect, float znear, float zfar)
{
  const double w = m_width;
  const double h = m_height;
  const Vec2C centre_layout((rect.min.x + rect.max.x) * 0.5f, (rect.min.y + rect.max.y) * 0.5f);
  const Vec2C centre = layout_to_window(centre_layout);
  const double sw = std::fabs(layout_delta_to_window(Vec2C(rect.width(), 0.0f)).x);
  const double near_plane = znear;
  double l = 0.0;
  double v = 0.0;
  double tx = 0.0;
  double ty = 0.0;
  // A rectangle without width or a window of one pixel has no sensible frustum; the
  // degenerate values are replaced by a symmetric one so no division by zero reaches GL.
  if (sw > 0.0 && w > 1.0 && h > 1.0) {
    l = (w - 1.0) / sw * std::tan(fov * 0.5 * M_PI / 180.0) * near_plane;
    // v turns the horizontal half-extent into the vertical one, corrected for window shape and
    // pixel ratio.
    v = aspect * (h / w) * m_pixel_ratio;
    tx = (1.0 - 2.0 * centre.x / (w - 1.0)) * l;
    ty = v * l * (1.0 - 2.0 * centre.y / (h - 1.0));
  } else {
    l = std::tan(fov * 0.5 * M_PI / 180.0) * near_plane;
    v = aspect;
  }
  m_projection[0] = -l + tx;
  m_projection[1] = l + tx;
  m_projection[2] = -v * l + ty;
  m_projection[3] = v * l + ty;
  m_projection[4] = znear;
  m_projection[5] = zfar;
  m_mode = PROJECTION_PERSPECTIVE;
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // glFrustum needs distinct bounds and positive, distinct near and far planes; otherwise the
  // identity stays.
  if (m_projection[0] != m_projection[1] && m_projection[2] != m_projection[3] && znear > 0.0f &&
      zfar > 0.0f && znear != zfar)
    glFrustum(m_projection[0], m_projection[1], m_projection[2], m_projection[3], m_projection[4],
              m_projection[5]);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  apply_scissor(rect);
}

// left..right and bottom..top are mapped onto rect, and the bounds are widened to cover the whole
// view box. With view box 0..100, rect 25..75, left -1 and right 1, sx is 0.04, so the projection
// spans -2..2 and the rectangle gets exactly -1..1. A zero-size rect uses the bounds unscaled.
void OpenGLViewportC::set_ortho(const Box2C& rect, float left, float right, float top, float bottom,
                                float znear, float zfar)
{
  const double rect_w = std::fabs(rect.width());
  const double rect_h = std::fabs(rect.height());
  const double sx = rect_w != 0.0 ? (static_cast<double>(right) - left) / rect_w : 0.0;
  const double sy = rect_h != 0.0 ? (static_cast<double>(top) - bottom) / rect_h : 0.0;
  m_projection[0] = left + sx * (m_view_box.min.x - rect.min.x);
  m_projection[1] = right + sx * (m_view_box.max.x - rect.max.x);
  m_projection[2] = bottom + sy * (m_view_box.min.y - rect.min.y);
  m_projection[3] = top + sy * (m_view_box.max.y - rect.max.y);
  m_projection[4] = znear;
  m_projection[5] = zfar;
  m_mode = PROJECTION_ORTHO;
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // glOrtho rejects equal bounds with an error and leaves the identity in place.
  if (m_projection[0] != m_projection[1] && m_projection[2] != m_projection[3] && znear != zfar)
    glOrtho(m_projection[0], m_projection[1], m_projection[2], m_projection[3], m_projection[4],
            m_projection[5]);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  apply_scissor(rect);
}

// One unit per pixel from the viewport's lower-left corner; rect only sets the scissor, and the
// near and far planes are kept for restore_projection.
void OpenGLViewportC::set_ortho_pixels(const Box2C& rect, float znear, float zfar)
{
  m_projection[4] = znear;
  m_projection[5] = zfar;
  m_mode = PROJECTION_ORTHO_PIXELS;
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  if (m_width > 0 && m_height > 0 && znear != zfar)
    glOrtho(0.0, m_width, 0.0, m_height, znear, zfar);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  apply_scissor(rect);
}

Vec2C OpenGLViewportC::window_to_layout(const Vec2C& point)
{
  return Vec2C(static_cast<float>(point.x * m_units_per_pixel_x + m_view_box.min.x),
               static_cast<float>(point.y * m_units_per_pixel_y + m_view_box.min.y));
}

Vec2C OpenGLViewportC::layout_to_window(const Vec2C& point)
{
  return Vec2C(static_cast<float>((point.x - m_view_box.min.x) * m_pixels_per_unit_x),
               static_cast<float>((point.y - m_view_box.min.y) * m_pixels_per_unit_y));
}

Vec2C OpenGLViewportC::window_delta_to_layout(const Vec2C& delta)
{
  return Vec2C(static_cast<float>(delta.x * m_units_per_pixel_x),
               static_cast<float>(delta.y * m_units_per_pixel_y));
}

Vec2C OpenGLViewportC::layout_delta_to_window(const Vec2C& delta)
{
  return Vec2C(static_cast<float>(delta.x * m_pixels_per_unit_x),
               static_cast<float>(delta.y * m_pixels_per_unit_y));
}

const Box2C& OpenGLViewportC::get_view_box()
{
  return m_view_box;
}

const Box2C& OpenGLViewportC::get_layout_box()
{
  return m_layout_box;
}

int OpenGLViewportC::get_width()
{
  return m_width;
}

int OpenGLViewportC::get_height()
{
  return m_height;
}

float OpenGLViewportC::get_pixel_ratio()
{
  return m_pixel_ratio;
}

void OpenGLViewportC::set_pixel_ratio(float ratio)
{
  m_pixel_ratio = ratio;
}

// Only stores the size and rescales; the projection already loaded stays until a set_ call or
// restore_projection.
void OpenGLViewportC::set_window(int x, int y, int width, int height)
{
  m_x = x;
  m_y = y;
  m_width = width;
  m_height = height;
  update_scale();
}

void OpenGLViewportC::set_view_box(const Box2C& box)
{
  m_view_box = box;
  update_scale();
}

void OpenGLViewportC::set_layout_box(const Box2C& box)
{
  m_layout_box = box;
}

// Replays the recorded mode under the same guards as its setter and reapplies the stored scissor.
// Pixel mode rereads the current window size, so a resize since set_ortho_pixels is picked up; the
// other modes reuse their stored bounds.
void OpenGLViewportC::restore_projection()
{
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  const double* p = m_projection;
  if (m_mode == PROJECTION_PERSPECTIVE) {
    if (p[0] != p[1] && p[2] != p[3] && p[4] > 0.0 && p[5] > 0.0 && p[4] != p[5])
      glFrustum(p[0], p[1], p[2], p[3], p[4], p[5]);
  } else if (m_mode == PROJECTION_ORTHO_PIXELS) {
    if (m_width > 0 && m_height > 0 && p[4] != p[5])
      glOrtho(0.0, m_width, 0.0, m_height, p[4], p[5]);
  } else {
    if (p[0] != p[1] && p[2] != p[3] && p[4] != p[5])
      glOrtho(p[0], p[1], p[2], p[3], p[4], p[5]);
  }
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glScissor(m_scissor[0], m_scissor[1], m_scissor[2], m_scissor[3]);
  glEnable(GL_SCISSOR_TEST);
}
