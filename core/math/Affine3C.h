#pragma once
// 3D affine matrix with row vectors: p' = p * M. Rows 0 to 2 are the linear part,
// row 3 the translation; A * B applies A first, then B.
#include "math/QuaternionC.h"
#include "math/Vec3C.h"

class Affine3C {
public:
  Affine3C() { set_identity(); }

  void set_identity();
  void set_trans(const Vec3C& t);
  void set_scale(const Vec3C& s);
  // Rotation from a quaternion; the translation row becomes zero.
  void set_rot(const QuaternionC& q);

  Affine3C operator*(const Affine3C& b) const;
  // Inverse by cofactors; a determinant of exactly zero gives the identity.
  Affine3C inverse() const;
  Vec3C transform(const Vec3C& p) const;
  // Column-major 4x4 array as OpenGL expects it.
  void to_gl(float out[16]) const;

  Vec3C m[4];
};
