#pragma once
// Vector3ParameterC: a 3-component vector parameter, clamped per component. Type code 4;
// animated through a CTRL_KIND_VECTOR3 controller.
// The shared body is NumericParameterC.
//
// Ownership and failure: as ParameterC.
#include "math/Vec3C.h"
#include "params/NumericParameterC.h"

class Vector3ParameterC : public NumericParameterC<Vector3ParameterTraits> {
public:
  Vector3ParameterC();
  Vector3ParameterC(GizmoBaseC* parent, const char* name, const Vec3C& default_value, int id, uint32_t style,
                    bool animatable, const Vec3C& min, const Vec3C& max, float increment);
  explicit Vector3ParameterC(DataObjectC* source);

  ObjectRootC* create() override;
  DataObjectC* create(DataObjectC* source) override;

  // Virtual operation order is part of the plug-in module interface; do not reorder.
  virtual void set_min_max(const Vec3C& min, const Vec3C& max);
  virtual Vec3C get_min();
  virtual Vec3C get_max();
  virtual int set_val(int time, const Vec3C& value);
  virtual void get_val(int time, Vec3C& value);

  Vec3C get_value(int time) { Vec3C v; get_val(time, v); return v; }
};
