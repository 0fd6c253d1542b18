#pragma once
// 2D affine matrix with row vectors: p' = p * M. Rows 0 and 1 are the linear part,
// row 2 the translation; A * B applies A first, then B.
#include "math/Vec2C.h"

class Affine2C {
public:
  Affine2C() { set_identity(); }

  void set_identity();
  void set_trans(const Vec2C& t);
  void set_scale(const Vec2C& s);
  void set_rot(float radians);

  Affine2C operator*(const Affine2C& b) const;
  Vec2C transform(const Vec2C& p) const;

  Vec2C m[3];
};
