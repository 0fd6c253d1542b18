/*
 * Draws the noise object as a cloud of GL points instead of a vertex array, which is why the
 * vertex-array methods here are empty. The constructor registers six attributes that each
 * evaluation refreshes. Each draw reseeds the shared generator from the seed and regenerates every
 * point, so no point data is kept between frames.
 */
#include "objects/NoiseObjectC.h"

#include "objects/CRandomC.h"
#include "OpenGLAttribGroups.h"
#include "params/ParameterC.h"

#include <GL/gl.h>

NoiseObjectC::NoiseObjectC()
{
  attribute("scale_x", PARAM_TYPE_INT, &m_scale[0]);
  attribute("scale_y", PARAM_TYPE_INT, &m_scale[1]);
  attribute("scale_z", PARAM_TYPE_INT, &m_scale[2]);
  attribute("seed", PARAM_TYPE_INT, &m_seed);
  attribute("color_", PARAM_TYPE_COLOR, &m_color);
  attribute("density", PARAM_TYPE_INT, &m_density);
}

void NoiseObjectC::evaluate(int scene_time, int document_time)
{
  SpecialObjectC::evaluate(scene_time, document_time);
  m_dirty = 1;
}

void NoiseObjectC::render_vertex_array() {}
void NoiseObjectC::build_vertex_array() {}
void NoiseObjectC::free_vertex_array() {}
void NoiseObjectC::fill_vertex_array() {}

void NoiseObjectC::draw_vertex_array()
{
  const float k = 3.0518509e-5f;
  glPushAttrib(OPENGL_ALL_ATTRIB_GROUPS);
  glDisable(GL_TEXTURE_2D);
  glColor4f(m_color.r, m_color.g, m_color.b, m_color.a);
  CRandomC::seed(static_cast<uint32_t>(m_seed));
  glBegin(GL_POINTS);
  // For each point, three sign draws come before three magnitude draws; changing that order or
  // that count changes the cloud that any given seed produces.
  for (int i = 0; i < m_density; ++i) {
    float sign[3];
    for (float& s : sign)
      s = (CRandomC::draw() & 1) ? -1.0f : 1.0f;
    float p[3];
    for (int axis = 0; axis < 3; ++axis)
      p[axis] = static_cast<float>(CRandomC::draw()) * k * static_cast<float>(m_scale[axis]) * sign[axis];
    glVertex3f(p[0], p[1], p[2]);
  }
  glEnd();
  glPopAttrib();
}
