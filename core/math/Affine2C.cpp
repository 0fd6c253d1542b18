/*
 * Builds and combines 2D row-vector affine matrices. Each set_ method overwrites all three rows,
 * so calling one replaces the matrix instead of composing into it.
 */
#include "math/Affine2C.h"

#include <cmath>

void Affine2C::set_identity()
{
  m[0] = Vec2C(1.0f, 0.0f);
  m[1] = Vec2C(0.0f, 1.0f);
  m[2] = Vec2C(0.0f, 0.0f);
}

void Affine2C::set_trans(const Vec2C& t)
{
  set_identity();
  m[2] = t;
}

void Affine2C::set_scale(const Vec2C& s)
{
  set_identity();
  m[0].x = s.x;
  m[1].y = s.y;
}

void Affine2C::set_rot(float radians)
{
  float c = std::cos(radians);
  float s = std::sin(radians);
  m[0] = Vec2C(c, s);
  m[1] = Vec2C(-s, c);
  m[2] = Vec2C(0.0f, 0.0f);
}

Affine2C Affine2C::operator*(const Affine2C& b) const
{
  Affine2C r;
  for (int i = 0; i < 3; ++i) {
    // Each row of this matrix is mapped through b's linear part, and only the translation row also
    // gets b's translation. For example, translation (1,0) times scale (2,2) gives translation
    // (2,0).
    r.m[i] = b.m[0] * m[i].x + b.m[1] * m[i].y;
    if (i == 2)
      r.m[i] = r.m[i] + b.m[2];
  }
  return r;
}

Vec2C Affine2C::transform(const Vec2C& p) const
{
  return m[0] * p.x + m[1] * p.y + m[2];
}
