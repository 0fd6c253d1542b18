#pragma once
// ColorParameterC: an RGBA colour parameter; every component is always clamped to [0, 1].
// Type code 5; animated through a CTRL_KIND_COLOR controller.
//
// Ownership and failure: as ParameterC.
#include "math/RgbaC.h"
#include "params/ParameterC.h"

class ColorParameterC : public ParameterC {
public:
  ColorParameterC();
  ColorParameterC(GizmoBaseC* parent, const char* name, const RgbaC& default_value, int id, uint32_t style,
                  bool animatable);
  explicit ColorParameterC(DataObjectC* source);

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
  virtual int set_val(int time, const RgbaC& value);
  virtual void get_val(int time, RgbaC& value);

  RgbaC get_value(int time) { RgbaC v; get_val(time, v); return v; }

private:
  static RgbaC clamp(const RgbaC& value);

  RgbaC m_value;
};
