#pragma once
// 3D vector of 32-bit floats. Equality is exact.

class Vec3C {
public:
  Vec3C() : x(0.0f), y(0.0f), z(0.0f) {}
  Vec3C(float vx, float vy, float vz) : x(vx), y(vy), z(vz) {}
  explicit Vec3C(const float* v) : x(v[0]), y(v[1]), z(v[2]) {}

  bool operator==(const Vec3C& o) const { return x == o.x && y == o.y && z == o.z; }
  bool operator!=(const Vec3C& o) const { return !(*this == o); }
  Vec3C operator+(const Vec3C& o) const { return Vec3C(x + o.x, y + o.y, z + o.z); }
  Vec3C operator-(const Vec3C& o) const { return Vec3C(x - o.x, y - o.y, z - o.z); }
  Vec3C operator*(float s) const { return Vec3C(x * s, y * s, z * s); }

  float length() const;
  float dot(const Vec3C& o) const { return x * o.x + y * o.y + z * o.z; }
  // A copy scaled to unit length; a zero vector is returned unchanged.
  Vec3C normalize() const;
  // this x other
  Vec3C cross(const Vec3C& o) const;

  float x;
  float y;
  float z;
};
