/*
 * Quaternion arithmetic and conversions to and from axis-angle, vector-exponent and matrix form.
 * The matrix form is delegated to Affine3C::set_rot. to_axis_angle works on a normalised copy, and
 * slerp aligns the sign of its second operand before weighting.
 */
#include "math/QuaternionC.h"

#include "math/Affine3C.h"

#include <cmath>

QuaternionC QuaternionC::operator*(const QuaternionC& q) const
{
  return QuaternionC(w * q.x + x * q.w + y * q.z - z * q.y,
                     w * q.y + y * q.w + z * q.x - x * q.z,
                     w * q.z + z * q.w + x * q.y - y * q.x,
                     w * q.w - x * q.x - y * q.y - z * q.z);
}

QuaternionC QuaternionC::normalize() const
{
  // A zero quaternion is returned unchanged instead of being divided by zero.
  float len = std::sqrt(x * x + y * y + z * z + w * w);
  if (len == 0.0f)
    return *this;
  return QuaternionC(x / len, y / len, z / len, w / len);
}

QuaternionC QuaternionC::from_axis_angle(const Vec3C& axis, float radians)
{
  float half = radians * 0.5f;
  float s = std::sin(half);
  return QuaternionC(axis.x * s, axis.y * s, axis.z * s, std::cos(half));
}

void QuaternionC::to_axis_angle(Vec3C& axis, float& radians) const
{
  QuaternionC n = normalize();
  // Rounding can push w of a normalised quaternion just past ±1, where acos would not be defined.
  float wc = n.w > 1.0f ? 1.0f : (n.w < -1.0f ? -1.0f : n.w);
  radians = 2.0f * std::acos(wc);
  float s = std::sin(radians * 0.5f);
  // Near an angle of 0 or 2π the axis is undefined, so the x axis is used. For example, the
  // identity gives angle 0 and axis (1,0,0).
  if (std::fabs(s) <= 1e-6f)
    axis = Vec3C(1.0f, 0.0f, 0.0f);
  else
    axis = Vec3C(n.x / s, n.y / s, n.z / s);
}

QuaternionC QuaternionC::exp(const Vec3C& v)
{
  // The result is (v·sinθ/θ, cosθ) with θ = |v|. For example, v = (π/2,0,0) gives (1,0,0,0).
  float theta = v.length();
  float s = std::sin(theta);
  // Near θ = 0 the factor sinθ/θ tends to 1, so v is used unscaled instead of dividing by a tiny
  // θ.
  if (std::fabs(s) < 1e-6f)
    return QuaternionC(v.x, v.y, v.z, std::cos(theta));
  float k = s / theta;
  return QuaternionC(v.x * k, v.y * k, v.z * k, std::cos(theta));
}

Affine3C QuaternionC::to_matrix() const
{
  Affine3C m;
  m.set_rot(*this);
  return m;
}

QuaternionC QuaternionC::slerp(float t, const QuaternionC& q1, const QuaternionC& q2)
{
  QuaternionC b = q2;
  float d = q1.x * b.x + q1.y * b.y + q1.z * b.z + q1.w * b.w;
  // q and -q are the same rotation. Flipping q2 when the dot product is negative makes the blend
  // follow the shorter arc.
  if (d < 0.0f) {
    b = QuaternionC(-b.x, -b.y, -b.z, -b.w);
    d = -d;
  }
  float w1;
  float w2;
  // When the two quaternions are almost equal, sin(omega) is near zero, so plain linear weights
  // are used.
  if (1.0f - d <= 1e-6f) {
    w1 = 1.0f - t;
    w2 = t;
  } else {
    // d is clamped because rounding can push it past 1. For example, d = 0 gives omega = π/2, and
    // at t = 0.5 both weights are sin(π/4) ≈ 0.707.
    float omega = std::acos(d > 1.0f ? 1.0f : d);
    float so = std::sin(omega);
    w1 = std::sin((1.0f - t) * omega) / so;
    w2 = std::sin(t * omega) / so;
  }
  return QuaternionC(w1 * q1.x + w2 * b.x, w1 * q1.y + w2 * b.y, w1 * q1.z + w2 * b.z,
                     w1 * q1.w + w2 * b.w);
}
