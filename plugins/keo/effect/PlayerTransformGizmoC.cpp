/*
 * Builds the scene player's "Transform" parameter set, position and scale, and reads them back at
 * a time with the creation defaults as fallbacks; the player combines them as a scale followed by
 * a move when it places its rectangle.
 */
#include "effect/PlayerTransformGizmoC.h"

#include "EffectHelpers.h"
#include "params/Vector2ParameterC.h"

PlayerTransformGizmoC::PlayerTransformGizmoC(EffectBaseC* parent, int id) : ParamGizmoC(parent, "Transform", id)
{
  const Vec2C zero(0.0f, 0.0f);
  // Position steps by 0.1 and Scale by 0.01; both start from the neutral placement (0, 0) and (1,
  // 1).
  add_parameter(new Vector2ParameterC(this, "Position", zero, POSITION, PARAM_STYLE_POSITION, true, zero, zero, 0.1f));
  add_parameter(
      new Vector2ParameterC(this, "Scale", Vec2C(1.0f, 1.0f), SCALE, PARAM_STYLE_SCALE, true, zero, zero, 0.01f));
}

PlayerTransformGizmoC::PlayerTransformGizmoC(DataObjectC* source) : ParamGizmoC(source) {}

ObjectRootC* PlayerTransformGizmoC::create()
{
  return new PlayerTransformGizmoC();
}

DataObjectC* PlayerTransformGizmoC::create(DataObjectC* source)
{
  return new PlayerTransformGizmoC(source);
}

Vec2C PlayerTransformGizmoC::get_pos(int time)
{
  return vec2_param(this, POSITION, time, Vec2C(0.0f, 0.0f));
}

Vec2C PlayerTransformGizmoC::get_scale(int time)
{
  return vec2_param(this, SCALE, time, Vec2C(1.0f, 1.0f));
}
