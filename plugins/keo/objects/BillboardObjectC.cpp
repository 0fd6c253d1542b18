/*
 * Draws a view-facing quad centred on each vertex of the object's mesh, through its base class's
 * vertex array. build_vertex_array sizes the array at four entries per vertex, with a colour field
 * only when the mesh has colour vertices. fill_vertex_array rewrites every entry from the current
 * view quad, the mesh vertices and either the fixed colour or the vertex colours.
 */
#include "objects/BillboardObjectC.h"

#include "model/SceneMeshC.h"
#include "params/ParameterC.h"

#include <GL/gl.h>
#include <algorithm>

BillboardObjectC::BillboardObjectC()
{
  attribute("color_on", PARAM_TYPE_INT, &m_color_on);
  attribute("color_", PARAM_TYPE_COLOR, &m_color);
  attribute("size_x", PARAM_TYPE_FLOAT, &m_size_x);
  attribute("size_y", PARAM_TYPE_FLOAT, &m_size_y);
  attribute("angle", PARAM_TYPE_FLOAT, &m_angle);
  // The quads follow the view, so the array is refilled at every draw.
  m_evaluated = 1;
}

void BillboardObjectC::build_vertex_array()
{
  SceneMeshC* mesh = get_mesh();
  if (!mesh)
    return;
  m_vertex_array_format = mesh->get_color_vertex_count() > 0 ? VA_FORMAT_T2F_C4F_N3F_V3F : VA_FORMAT_T2F_N3F_V3F;
  m_vertex_array_length = mesh->get_vertex_count() * 4;
  m_vertex_array.assign(static_cast<size_t>(m_vertex_array_length * vertex_array_stride(m_vertex_array_format)), 0.0f);
  m_primitive = GL_QUADS;
  m_has_vertex_array = true;
}

void BillboardObjectC::fill_vertex_array()
{
  SceneMeshC* mesh = get_mesh();
  if (!mesh)
    return;
  Vec3C corners[4];
  // The factor is pi/180, turning degrees into radians; 90 degrees becomes about 1.5708.
  view_quad(m_size_x, m_size_y, m_angle * 0.01745329252f, corners);
  static const float UV[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  const bool coloured = m_vertex_array_format == VA_FORMAT_T2F_C4F_N3F_V3F;
  const int stride = vertex_array_stride(m_vertex_array_format);
  // The minimum keeps writes inside the array if the mesh has gained vertices since the array was
  // built.
  const int vertices = std::min(mesh->get_vertex_count(), m_vertex_array_length / 4);
  for (int v = 0; v < vertices; ++v) {
    const Vec3C centre = mesh->get_vertex(v);
    const RgbaC color = m_color_on ? m_color : mesh->get_color_vertex(v);
    for (int k = 0; k < 4; ++k) {
      // Each entry is laid out as texture coordinates, an optional colour, the normal and then the
      // position, matching the chosen format. The normal is fixed at (0,0,1).
      float* out = &m_vertex_array[static_cast<size_t>((v * 4 + k) * stride)];
      *out++ = UV[k][0];
      *out++ = UV[k][1];
      if (coloured) {
        *out++ = color.r;
        *out++ = color.g;
        *out++ = color.b;
        *out++ = color.a;
      }
      *out++ = 0.0f;
      *out++ = 0.0f;
      *out++ = 1.0f;
      const Vec3C p = centre + corners[k];
      *out++ = p.x;
      *out++ = p.y;
      *out++ = p.z;
    }
  }
}

void BillboardObjectC::draw_vertex_array()
{
  if (m_color_on)
    glColor4f(m_color.r, m_color.g, m_color.b, m_color.a);
  SceneObjectC::draw_vertex_array();
}
