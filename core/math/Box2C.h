#pragma once
// Axis-aligned 2D box.
#include "math/Vec2C.h"

class Box2C {
public:
  Box2C() {}
  Box2C(const Vec2C& bmin, const Vec2C& bmax) : min(bmin), max(bmax) {}

  bool operator==(const Box2C& o) const { return min == o.min && max == o.max; }
  float width() const { return max.x - min.x; }
  float height() const { return max.y - min.y; }

  // A copy whose min and max are swapped per axis so that min <= max.
  Box2C normalize() const;
  // This box, normalised and limited to the given box: never larger, never inverted.
  Box2C trim(const Box2C& limits) const;

  Vec2C min;
  Vec2C max;
};
