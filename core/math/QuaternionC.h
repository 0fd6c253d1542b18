#pragma once
// Rotation quaternion (x, y, z, w); default is the identity.
#include "math/Vec3C.h"

class Affine3C;

class QuaternionC {
public:
  QuaternionC() : x(0.0f), y(0.0f), z(0.0f), w(1.0f) {}
  QuaternionC(float qx, float qy, float qz, float qw) : x(qx), y(qy), z(qz), w(qw) {}

  // Hamilton product this * q.
  QuaternionC operator*(const QuaternionC& q) const;
  QuaternionC normalize() const;
  // The axis is used as given (not normalised).
  static QuaternionC from_axis_angle(const Vec3C& axis, float radians);
  void to_axis_angle(Vec3C& axis, float& radians) const;
  static QuaternionC exp(const Vec3C& v);
  Affine3C to_matrix() const;
  // Not renormalised; takes the short way.
  static QuaternionC slerp(float t, const QuaternionC& q1, const QuaternionC& q2);

  float x;
  float y;
  float z;
  float w;
};
