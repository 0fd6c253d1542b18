/*
 * Builds, composes, inverts and exports 3D row-vector affine matrices. Each set_ method overwrites
 * all four rows. inverse and to_gl treat rows 0 to 2 as a 3x3 linear part and row 3 as the
 * translation.
 */
#include "math/Affine3C.h"

void Affine3C::set_identity()
{
  m[0] = Vec3C(1.0f, 0.0f, 0.0f);
  m[1] = Vec3C(0.0f, 1.0f, 0.0f);
  m[2] = Vec3C(0.0f, 0.0f, 1.0f);
  m[3] = Vec3C(0.0f, 0.0f, 0.0f);
}

void Affine3C::set_trans(const Vec3C& t)
{
  set_identity();
  m[3] = t;
}

void Affine3C::set_scale(const Vec3C& s)
{
  set_identity();
  m[0].x = s.x;
  m[1].y = s.y;
  m[2].z = s.z;
}

void Affine3C::set_rot(const QuaternionC& q)
{
  float x = q.x, y = q.y, z = q.z, w = q.w;
  // q is not normalised here, so a quaternion that is not of unit length gives a linear part that
  // is not a pure rotation.
  m[0] = Vec3C(1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w));
  m[1] = Vec3C(2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w));
  m[2] = Vec3C(2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y));
  m[3] = Vec3C(0.0f, 0.0f, 0.0f);
}

Affine3C Affine3C::operator*(const Affine3C& b) const
{
  Affine3C r;
  for (int i = 0; i < 4; ++i) {
    r.m[i] = b.m[0] * m[i].x + b.m[1] * m[i].y + b.m[2] * m[i].z;
    if (i == 3)
      r.m[i] = r.m[i] + b.m[3];
  }
  return r;
}

Affine3C Affine3C::inverse() const
{
  const Vec3C& a = m[0];
  const Vec3C& b = m[1];
  const Vec3C& c = m[2];
  // This is the determinant of the 3x3 linear part, expanded along row 0.
  float det = a.x * (b.y * c.z - b.z * c.y) - a.y * (b.x * c.z - b.z * c.x) +
              a.z * (b.x * c.y - b.y * c.x);
  Affine3C r;
  // Only an exact zero is caught; a nearly singular matrix still divides by its tiny determinant.
  if (det == 0.0f)
    return r;
  float k = 1.0f / det;
  // The adjugate is divided by the determinant. For example, scale (2,4,5) gives det 40 and rows
  // (0.5,0,0), (0,0.25,0) and (0,0,0.2).
  r.m[0] = Vec3C((b.y * c.z - b.z * c.y) * k, (a.z * c.y - a.y * c.z) * k, (a.y * b.z - a.z * b.y) * k);
  r.m[1] = Vec3C((b.z * c.x - b.x * c.z) * k, (a.x * c.z - a.z * c.x) * k, (a.z * b.x - a.x * b.z) * k);
  r.m[2] = Vec3C((b.x * c.y - b.y * c.x) * k, (a.y * c.x - a.x * c.y) * k, (a.x * b.y - a.y * b.x) * k);
  const Vec3C& t = m[3];
  // The new translation is -t times the inverted linear part, so a point moved by this matrix and
  // then by the inverse comes back. For example, translation (1,2,3) with an identity linear part
  // gives (-1,-2,-3).
  r.m[3] = Vec3C(-(t.x * r.m[0].x + t.y * r.m[1].x + t.z * r.m[2].x),
                 -(t.x * r.m[0].y + t.y * r.m[1].y + t.z * r.m[2].y),
                 -(t.x * r.m[0].z + t.y * r.m[1].z + t.z * r.m[2].z));
  return r;
}

Vec3C Affine3C::transform(const Vec3C& p) const
{
  return m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3];
}

void Affine3C::to_gl(float out[16]) const
{
  for (int row = 0; row < 4; ++row) {
    out[row * 4 + 0] = m[row].x;
    out[row * 4 + 1] = m[row].y;
    out[row * 4 + 2] = m[row].z;
    // Writing the row-vector rows one after another yields the column-major array. The translation
    // lands in elements 12 to 14, elements 3, 7 and 11 are zero, and element 15 is one.
    out[row * 4 + 3] = row == 3 ? 1.0f : 0.0f;
  }
}
