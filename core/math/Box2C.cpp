/*
 * Normalises and clips 2D boxes one axis at a time. trim normalises first, so trim_axis can assume
 * lo <= hi.
 */
#include "math/Box2C.h"

#include <algorithm>

Box2C Box2C::normalize() const
{
  return Box2C(Vec2C(std::min(min.x, max.x), std::min(min.y, max.y)),
               Vec2C(std::max(min.x, max.x), std::max(min.y, max.y)));
}

static void trim_axis(float& lo, float& hi, float limit_lo, float limit_hi)
{
  // A box that lies wholly outside the limits collapses onto the nearest limit edge. For example,
  // x range [5,8] with limits [0,4] becomes [4,4]: empty, but not inverted.
  if (hi < limit_lo) {
    lo = limit_lo;
    hi = limit_lo;
  } else if (lo > limit_hi) {
    lo = limit_hi;
    hi = limit_hi;
  }
  lo = std::max(lo, limit_lo);
  hi = std::min(hi, limit_hi);
}

Box2C Box2C::trim(const Box2C& limits) const
{
  Box2C r = normalize();
  trim_axis(r.min.x, r.max.x, limits.min.x, limits.max.x);
  trim_axis(r.min.y, r.max.y, limits.min.y, limits.max.y);
  return r;
}
