#pragma once
// FloatParameterC: a float parameter. Type code 2; animated through a CTRL_KIND_FLOAT
// controller.
// The shared body is NumericParameterC.
//
// Ownership and failure: as ParameterC.
#include "params/NumericParameterC.h"

class FloatParameterC : public NumericParameterC<FloatParameterTraits> {
public:
  FloatParameterC();
  FloatParameterC(GizmoBaseC* parent, const char* name, float default_value, int id, uint32_t style,
                  bool animatable, float min, float max, float increment);
  explicit FloatParameterC(DataObjectC* source);

  ObjectRootC* create() override;
  DataObjectC* create(DataObjectC* source) override;

  // Virtual operation order is part of the plug-in module interface; do not reorder.
  virtual void set_min_max(float min, float max);
  virtual float get_min();
  virtual float get_max();
  virtual int set_val(int time, float value);
  virtual void get_val(int time, float& value);

  float get_value(int time) { float v = 0.0f; get_val(time, v); return v; }
};
