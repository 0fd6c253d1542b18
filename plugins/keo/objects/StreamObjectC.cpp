/*
 * Draws the stream object as view-facing textured quads (flares) spread over up to MAX_THREADS
 * threads, each thread offset by a fixed base scaled by the radius attribute. Every draw reseeds
 * the generator with the object's seed, so each flare gets the same random offsets in every frame
 * while the document time moves it along z.
 */
#include "objects/StreamObjectC.h"

#include "objects/CRandomC.h"
#include "OpenGLAttribGroups.h"
#include "params/ParameterC.h"

#include <GL/gl.h>
#include <cmath>

namespace {

const float THREAD_BASES[StreamObjectC::MAX_THREADS][3] = {
    {-4, 0, -3},  {18, 0, 0},  {-22, 0, -6}, {-2, 0, -18},  {1, 0, 8},    {-11, 0, 17}, {10, 0, 29}, {24, 0, -18},
    {-31, 0, 8},  {-15, 0, -23}, {-9, 0, 34}, {30, 0, -6}, {-29, 0, -21}, {27, 0, 20}, {-24, 0, 18}, {2, 0, -31}};

const float RAND_SCALE = 3.0518509e-5f; // 1 / 32767

// A float cut towards zero to a 64-bit integer; values beyond its range count as 0.
int64_t truncated(double value)
{
  return std::fabs(value) < 9.0e18 ? static_cast<int64_t>(value) : 0;
}

} // namespace

// The seed is drawn once per object from the shared generator rather than read from an attribute,
// so each stream gets its own seed.
StreamObjectC::StreamObjectC() : m_seed(static_cast<unsigned int>(CRandomC::draw()))
{
  attribute("flares", PARAM_TYPE_INT, &m_flares);
  attribute("speed", PARAM_TYPE_INT, &m_speed);
  attribute("threads", PARAM_TYPE_INT, &m_threads);
  attribute("color_on", PARAM_TYPE_INT, &m_color_on);
  attribute("color_", PARAM_TYPE_COLOR, &m_color);
  attribute("size_x", PARAM_TYPE_INT, &m_size_x);
  attribute("size_y", PARAM_TYPE_INT, &m_size_y);
  attribute("angle", PARAM_TYPE_FLOAT, &m_angle);
  attribute("texture", PARAM_TYPE_FILE, &m_texture);
  attribute("length_", PARAM_TYPE_FLOAT, &m_length);
  attribute("radius_", PARAM_TYPE_FLOAT, &m_radius);
  attribute("time_scale", PARAM_TYPE_FLOAT, &m_time_scale);
  attribute("time_shift", PARAM_TYPE_FLOAT, &m_time_shift);
}

void StreamObjectC::evaluate(int scene_time, int document_time)
{
  SpecialObjectC::evaluate(scene_time, document_time);
  m_dirty = 1;
}

void StreamObjectC::render_vertex_array() {}
void StreamObjectC::build_vertex_array() {}
void StreamObjectC::free_vertex_array() {}
void StreamObjectC::fill_vertex_array() {}

void StreamObjectC::draw_vertex_array()
{
  glPushAttrib(OPENGL_ALL_ATTRIB_GROUPS);
  bind_image(resolve_image(m_texture));
  glDisable(GL_CULL_FACE);
  // Depth writes are off and culling is disabled so that overlapping flares do not hide one
  // another and quads draw from either side.
  glDepthMask(GL_FALSE);
  if (m_color_on)
    glColor4f(m_color.r, m_color.g, m_color.b, m_color.a);
  else
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  Vec3C corners[4];
  view_quad(static_cast<float>(m_size_x), static_cast<float>(m_size_y), m_angle * 0.017453292f, corners);
  static const float UV[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  const float r = m_radius * 0.01f;
  const double t = m_document_time;
  // A thread length below 0.1 leaves no room to travel in: nothing to draw.
  const int64_t travel = truncated(m_length * 10.0);
  // The thread count is capped at the number of rows in THREAD_BASES.
  const int threads = m_threads < MAX_THREADS ? m_threads : MAX_THREADS;
  CRandomC::seed(m_seed);
  glBegin(GL_QUADS);
  // A travel of 0 skips every thread, which also keeps the modulo below from dividing by zero.
  for (int j = 0; j < threads && travel != 0; ++j) {
    const Vec3C base = Vec3C(THREAD_BASES[j]) * r;
    for (int i = 0; i < m_flares; ++i) {
      const float x0 = static_cast<float>(CRandomC::draw()) * r * 10.0f * RAND_SCALE;
      const float y0 = static_cast<float>(CRandomC::draw()) * r * 10.0f * RAND_SCALE;
      const float k = static_cast<float>(CRandomC::draw()) * m_length * RAND_SCALE;
      const float l = static_cast<float>((t * m_time_scale + m_time_shift) * 0.01);
      // The distance along the thread, in sixteenths, wraps within travel: with m_length 5, travel
      // is 50, and a value of 3.2 gives along 51, then 51 % 50 = 1, so z = 1/16.
      const int64_t along = truncated((k + t * m_speed * 0.001) * 16.0);
      const float z = static_cast<float>(along % travel) / 16.0f;
      const Vec3C centre = Vec3C(std::sin(k + l) + x0 - 5.0f, std::cos(l + i * 3.1415927f) + y0 - 5.0f, z) + base;
      for (int c = 0; c < 4; ++c) {
        const Vec3C p = centre + corners[c];
        glTexCoord2f(UV[c][0], UV[c][1]);
        glVertex3f(p.x, p.y, p.z);
      }
    }
  }
  glEnd();
  glPopAttrib();
}
