/*
 * Displaces the mesh's vertex positions whenever the array is filled. fill_vertex_array lets the
 * base class fill the plain array. It then passes the last three floats of each vertex through
 * warp at the object's document time and writes them back. Only function 2 with a non-zero wave
 * length changes a position: z moves by amplitude × sin(2π·x / wave length + elapsed time × speed
 * × 0.002), with x and z taken relative to the origin.
 */
#include "objects/WarpObjectC.h"

#include "model/SceneMeshC.h"
#include "params/ParameterC.h"

#include <cmath>

namespace {

const char* const PARAM_NAMES[8] = {"_param01", "_param02", "_param03", "_param04",
                                    "_param05", "_param06", "_param07", "_param08"};

} // namespace

WarpObjectC::WarpObjectC()
{
  attribute("_function", PARAM_TYPE_INT, &m_function);
  attribute("_origin_x", PARAM_TYPE_FLOAT, &m_origin[0]);
  attribute("_origin_y", PARAM_TYPE_FLOAT, &m_origin[1]);
  attribute("_origin_z", PARAM_TYPE_FLOAT, &m_origin[2]);
  attribute("_timeshift", PARAM_TYPE_INT, &m_timeshift);
  attribute("_speed", PARAM_TYPE_FLOAT, &m_speed);
  for (int i = 0; i < 8; ++i)
    attribute(PARAM_NAMES[i], PARAM_TYPE_FLOAT, &m_params[i]);
  // The mesh moves with time, so the array is refilled at every draw.
  m_evaluated = 1;
}

Vec3C WarpObjectC::warp(const Vec3C& p, int t) const
{
  // A wave length of 0 has no wave to follow.
  if (m_function != 2 || m_params[1] == 0.0f)
    return p;
  const Vec3C origin(m_origin);
  const Vec3C q = p - origin;
  // Time since the offset: t 1000, timeshift 200 and speed 1 give a phase step of 800 × 0.002 =
  // 1.6 radians.
  const uint32_t d = static_cast<uint32_t>(t) - static_cast<uint32_t>(m_timeshift);
  const float z = q.z + m_params[0] * std::sin(q.x * 6.2831855f / m_params[1] + static_cast<float>(d) * m_speed * 0.002f);
  return origin + Vec3C(q.x, q.y, z);
}

void WarpObjectC::fill_vertex_array()
{
  SceneObjectC::fill_vertex_array();
  const int stride = vertex_array_stride(m_vertex_array_format);
  for (int corner = 0; corner < m_vertex_array_length; ++corner) {
    // The position is taken as the last three floats of each vertex's stride.
    float* position = &m_vertex_array[static_cast<size_t>(corner * stride + stride - 3)];
    const Vec3C moved = warp(Vec3C(position), m_document_time);
    position[0] = moved.x;
    position[1] = moved.y;
    position[2] = moved.z;
  }
}
