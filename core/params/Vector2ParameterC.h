#pragma once
// Vector2ParameterC: a 2-component vector parameter, clamped per component. Type code 3;
// animated through a CTRL_KIND_VECTOR2 controller.
// The shared body is NumericParameterC.
//
// Ownership and failure: as ParameterC.
#include "math/Vec2C.h"
#include "params/NumericParameterC.h"

class Vector2ParameterC : public NumericParameterC<Vector2ParameterTraits> {
public:
  Vector2ParameterC();
  Vector2ParameterC(GizmoBaseC* parent, const char* name, const Vec2C& default_value, int id, uint32_t style,
                    bool animatable, const Vec2C& min, const Vec2C& max, float increment);
  explicit Vector2ParameterC(DataObjectC* source);

  ObjectRootC* create() override;
  DataObjectC* create(DataObjectC* source) override;

  // Virtual operation order is part of the plug-in module interface; do not reorder.
  virtual void set_min_max(const Vec2C& min, const Vec2C& max);
  virtual Vec2C get_min();
  virtual Vec2C get_max();
  virtual int set_val(int time, const Vec2C& value);
  virtual void get_val(int time, Vec2C& value);

  Vec2C get_value(int time) { Vec2C v; get_val(time, v); return v; }
};
