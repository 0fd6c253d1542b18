/*
 * Value type used as the rows of Affine2C and the corners of Box2C. Every operator returns a new
 * vector and leaves its operands unchanged.
 */
#pragma once
// 2D vector of 32-bit floats. Equality is exact.

class Vec2C {
public:
  Vec2C() : x(0.0f), y(0.0f) {}
  Vec2C(float vx, float vy) : x(vx), y(vy) {}
  // Reads v[0] and v[1], so v must point at two or more floats.
  explicit Vec2C(const float* v) : x(v[0]), y(v[1]) {}

  bool operator==(const Vec2C& o) const { return x == o.x && y == o.y; }
  bool operator!=(const Vec2C& o) const { return !(*this == o); }
  Vec2C operator+(const Vec2C& o) const { return Vec2C(x + o.x, y + o.y); }
  Vec2C operator-(const Vec2C& o) const { return Vec2C(x - o.x, y - o.y); }
  Vec2C operator*(float s) const { return Vec2C(x * s, y * s); }

  float x;
  float y;
};
