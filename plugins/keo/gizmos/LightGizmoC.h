#pragma once
// LightGizmoC ("Light", renamed "Light: <name>" by its light): the animatable settings of
// one scene light. Evaluation at a time keeps copies that the light reads: the enabled flag
// always, the colours, intensity and attenuations only while enabled (a disabled light keeps
// the last values). Stored as chunk 0x1000 (base), then "Enabled" 0x3000, "Diffuse" 0x2001,
// "Specular" 0x2002, "Intensity" 0x4000 and the attenuations 0x5000, 0x6000, 0x7000, all
// version 1.
//
// Ownership: owns its 7 parameters (see ParamTableGizmoC).
#include "math/RgbaC.h"
#include "ParamTableGizmoC.h"

class LightGizmoC : public ParamTableGizmoC {
public:
  static constexpr int PARAMETER_COUNT = 7;

  // Parameter ids (also their positions).
  enum {
    ENABLED = 0,
    DIFFUSE = 1,
    SPECULAR = 2,
    INTENSITY = 3,
    CONSTANT_ATTENUATION = 4,
    LINEAR_ATTENUATION = 5,
    QUADRATIC_ATTENUATION = 6,
  };

  explicit LightGizmoC(EffectBaseC* parent = nullptr, int id = 0);
  // Snapshot: no parameters of its own.
  explicit LightGizmoC(DataObjectC* source);

  ObjectRootC* create() override;
  DataObjectC* create(DataObjectC* source) override;

  virtual void evaluate(int time);

  bool is_enabled() const { return m_enabled; }
  const RgbaC& get_diffuse() const { return m_diffuse; }
  const RgbaC& get_specular() const { return m_specular; }
  float get_intensity() const { return m_intensity; }
  float get_constant_attenuation() const { return m_constant; }
  float get_linear_attenuation() const { return m_linear; }
  float get_quadratic_attenuation() const { return m_quadratic; }

private:
  bool m_enabled = true;
  RgbaC m_diffuse{1.0f, 1.0f, 1.0f, 1.0f};
  RgbaC m_specular{1.0f, 1.0f, 1.0f, 1.0f};
  float m_intensity = 1.0f;
  float m_constant = 1.0f;
  float m_linear = 0.0f;
  float m_quadratic = 0.0f;
};
