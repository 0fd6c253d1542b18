/*
 * Draws a marker at every face corner of the object's mesh with immediate-mode OpenGL, while its
 * vertex-array steps do nothing. Each marker is a shape from a fixed table of segments, scaled by
 * the size attribute and moved to the corner's vertex; type 0 draws a single point. The colour
 * attribute is used unless the mesh has colour vertices, in which case each corner takes its own
 * colour.
 */
#include "objects/CrossArrayObjectC.h"

#include "model/SceneMeshC.h"
#include "OpenGLAttribGroups.h"
#include "params/ParameterC.h"

#include <GL/gl.h>

namespace {

// Segment end points of the line markers, in units of the size (x, y, z per point; two
// points per segment).
struct Shape {
  int segments;
  float points[24][3];
};

// The index into this table is the type attribute, and only the first segments x 2 points of each
// entry are drawn. Type 1 is a line along x, type 2 the three axes, and type 4 the twelve edges of
// a cube.
const Shape SHAPES[8] = {
    {0, {}},
    {1, {{1, 0, 0}, {-1, 0, 0}}},
    {3, {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}}},
    {4, {{1, 1, 0}, {-1, 1, 0}, {1, -1, 0}, {-1, -1, 0}, {1, 1, 0}, {1, -1, 0}, {-1, 1, 0}, {-1, -1, 0}}},
    {12, {{-1, -1, -1}, {1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {1, 1, -1}, {-1, 1, -1}, {-1, 1, -1}, {-1, -1, -1},
          {-1, -1, 1},  {1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {1, 1, 1},  {-1, 1, 1},  {-1, 1, 1},  {-1, -1, 1},
          {-1, -1, -1}, {-1, -1, 1}, {1, -1, -1}, {1, -1, 1}, {1, 1, -1}, {1, 1, 1},   {-1, 1, -1}, {-1, 1, 1}}},
    {3, {{1, 0, 0}, {-1, 0, 0}, {1, 0, 0}, {0.5f, 0.5f, 0}, {1, 0, 0}, {0.5f, -0.5f, 0}}},
    {2, {{1, 1, 0}, {-1, -1, 0}, {-1, 1, 0}, {1, -1, 0}}},
    {2, {{1, 1, 0}, {0, 0, 0}, {-1, 1, 0}, {0, 0, 0}}},
};

} // namespace

CrossArrayObjectC::CrossArrayObjectC()
{
  attribute("color_", PARAM_TYPE_COLOR, &m_color);
  attribute("size_", PARAM_TYPE_FLOAT, &m_size);
  attribute("type_", PARAM_TYPE_INT, &m_type);
}

void CrossArrayObjectC::render_vertex_array() {}
void CrossArrayObjectC::build_vertex_array() {}
void CrossArrayObjectC::free_vertex_array() {}
void CrossArrayObjectC::fill_vertex_array() {}

void CrossArrayObjectC::draw_vertex_array()
{
  SceneMeshC* mesh = m_mesh_index != 0 ? get_mesh() : nullptr;
  if (!mesh || m_type < 0 || m_type > 7)
    return;
  const Shape& shape = SHAPES[m_type];
  const bool coloured = mesh->get_color_vertex_count() > 0;
  // Saving every attribute group keeps the disabled texturing and the colour changes from reaching
  // later drawing; they are restored after glEnd.
  glPushAttrib(OPENGL_ALL_ATTRIB_GROUPS);
  glDisable(GL_TEXTURE_2D);
  glColor4f(m_color.r, m_color.g, m_color.b, m_color.a);
  glBegin(m_type == 0 ? GL_POINTS : GL_LINES);
  // The loop runs over corners, not vertices, so a vertex shared by several faces gets its marker
  // drawn more than once.
  for (int corner = 0; corner < mesh->get_corner_count(); ++corner) {
    const Vec3C v = mesh->get_vertex(static_cast<int>(mesh->get_corner_vertex_index(corner)));
    if (coloured) {
      const RgbaC c = mesh->get_color_vertex(static_cast<int>(mesh->get_corner_color_index(corner)));
      glColor4f(c.r, c.g, c.b, c.a);
    }
    if (m_type == 0) {
      glVertex3f(v.x, v.y, v.z);
      continue;
    }
    for (int p = 0; p < shape.segments * 2; ++p) {
      // Example: type 2 with size 10 at the vertex (5,0,0) gives an x segment from (15,0,0) to
      // (-5,0,0).
      const Vec3C end = v + Vec3C(shape.points[p]) * m_size;
      glVertex3f(end.x, end.y, end.z);
    }
  }
  glEnd();
  glPopAttrib();
}
