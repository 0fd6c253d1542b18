#pragma once
// FloatParameterC: a float parameter. Type code 2; animated through a CTRL_KIND_FLOAT
// controller.
//
// Ownership and failure: as ParameterC.
#include "ParameterC.h"

class FloatParameterC : public ParameterC {
public:
  FloatParameterC();
  FloatParameterC(GizmoBaseC* parent, const char* name, float default_value, int id, uint32_t style, bool animatable,
                  float min, float max, float increment);
  explicit FloatParameterC(DataObjectC* source);

  ObjectRootC* create() override;
  DataObjectC* create(DataObjectC* source) override;
  int copy(DataObjectC* other) override;
  int restore(DataObjectC* other) override;
  int save(ChunkWriterC* writer) override;
  int load(ChunkReaderC* reader) override;
  int get_type() override;
  void set_increment(float increment) override;
  float get_increment() override;
  bool get_min_max(float* min, float* max) override;

  // Virtual operation order is part of the plug-in module interface; do not reorder.
  virtual void set_min_max(float min, float max);
  virtual float get_min();
  virtual float get_max();
  virtual int set_val(int time, float value);
  virtual void get_val(int time, float& value);

  float get_value(int time) { float v = 0.0f; get_val(time, v); return v; }

private:
  float clamp(float value);

  float m_value;
  float m_min;
  float m_max;
  float m_increment;
};
