#pragma once
// FogGizmoC ("Fog"): the fog settings of a scene player: mode (disabled, linear,
// exponential, squared exponential), colour, density, start and end, all animatable.
// Stored as chunk 0x1000 (base) and 0x2000 ... 0x6000 (the parameters in id order), all
// version 1.
//
// Ownership: owns its 5 parameters (see ParamTableGizmoC).
#include "math/RgbaC.h"
#include "ParamTableGizmoC.h"

class FogGizmoC : public ParamTableGizmoC {
public:
  static constexpr int PARAMETER_COUNT = 5;

  // Parameter ids.
  enum {
    MODE = 0,
    COLOR = 1,
    DENSITY = 2,
    START = 3,
    END = 4,
  };

  explicit FogGizmoC(EffectBaseC* parent = nullptr, int id = 0);
  // Snapshot: no parameters of its own.
  explicit FogGizmoC(DataObjectC* source);

  ObjectRootC* create() override;
  DataObjectC* create(DataObjectC* source) override;

  // Values at a time. The mode is 0 when fog is disabled, else the OpenGL fog mode
  // (GL_LINEAR, GL_EXP or GL_EXP2).
  virtual int get_FogMode(int time);
  virtual RgbaC get_FogColor(int time);
  virtual float get_FogDensity(int time);
  virtual float get_FogStart(int time);
  virtual float get_FogEnd(int time);
};
