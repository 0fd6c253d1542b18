/*
 * Out-of-line length, unit scaling and cross product for Vec3C. normalize divides each component
 * by the length.
 */
#include "math/Vec3C.h"

#include <cmath>

float Vec3C::length() const
{
  return std::sqrt(x * x + y * y + z * z);
}

Vec3C Vec3C::normalize() const
{
  float len = length();
  if (len == 0.0f)
    return *this;
  return Vec3C(x / len, y / len, z / len);
}

// For example, (1,0,0) × (0,1,0) gives (0,0,1).
Vec3C Vec3C::cross(const Vec3C& o) const
{
  return Vec3C(y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x);
}
