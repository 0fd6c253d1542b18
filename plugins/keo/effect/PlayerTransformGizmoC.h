#pragma once
// PlayerTransformGizmoC ("Transform"): where a scene player sits in the layout: "Position"
// (id 0) and "Scale" (id 1), both animatable 2D vectors.
//
// Ownership: as ParamGizmoC (owns its parameters unless it is a restore snapshot).
#include "math/Vec2C.h"
#include "params/ParamGizmoC.h"

class PlayerTransformGizmoC : public ParamGizmoC {
public:
  enum { POSITION = 0, SCALE = 1 };

  explicit PlayerTransformGizmoC(EffectBaseC* parent = nullptr, int id = 0);
  explicit PlayerTransformGizmoC(DataObjectC* source);

  ObjectRootC* create() override;
  DataObjectC* create(DataObjectC* source) override;

  // Values at a time ((0, 0) and (1, 1) when a parameter is missing).
  Vec2C get_pos(int time);
  Vec2C get_scale(int time);
};
