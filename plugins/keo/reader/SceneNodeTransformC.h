#pragma once
// SceneNodeTransformC: the "*NODE_TM" block of a node: position, rotation axis and angle,
// scale, scale axis and angle, flip factor, and whether the block names a ".Target" node;
// and the node matrix they make:
// inverse(M(Q)) x Scale(s) x M(Q) x M(R) x Scale(f) x Translate(p), applied left to right,
// where R is the rotation and Q the scale-axis rotation (axis times the sine of half the
// angle; the axis is not normalised).
#include "math/Affine3C.h"
#include "math/QuaternionC.h"
#include "math/Vec3C.h"
#include "reader/SceneReadPartC.h"

class SceneObjectC;

class SceneNodeTransformC : private SceneReadPartC {
public:
  explicit SceneNodeTransformC(SceneReadStateC& state) : SceneReadPartC(state) {}

  // Reads the block whose keyword line is the current line.
  void read();
  // Reads the block and gives an object its position, rotation, scale, scale axis and matrix.
  void read_into(SceneObjectC* object);

  QuaternionC rotation() const;
  QuaternionC scale_rotation() const;
  Affine3C matrix() const;

  Vec3C position;
  Vec3C rotation_axis;
  float rotation_angle = 0.0f;
  Vec3C scale;
  Vec3C scale_axis;
  float scale_axis_angle = 0.0f;
  float flip = 1.0f;
  bool names_target = false;
};
