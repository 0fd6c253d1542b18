/*
 * Builds the five fog parameters with their defaults and turns their values at a time into what an
 * OpenGL fog setup needs. The two tables tell ParamTableGizmoC which chunk each parameter id uses
 * and the order to save them in. The snapshot constructor passes the same tables but builds no
 * parameters.
 */
#include "gizmos/FogGizmoC.h"

#include "params/ColorParameterC.h"
#include "params/FloatParameterC.h"
#include "params/IntParameterC.h"

namespace {

// Indexed by parameter id: MODE is stored as 0x2000 and END as 0x6000.
const uint32_t CHUNK_IDS[FogGizmoC::PARAMETER_COUNT] = {0x2000, 0x3000, 0x4000, 0x5000, 0x6000};
// Parameters are saved in id order.
const int SAVE_ORDER[FogGizmoC::PARAMETER_COUNT] = {0, 1, 2, 3, 4};

// OpenGL fog modes by "Mode" value 1 ... 3.
const int FOG_MODES[4] = {0, 0x2601 /* GL_LINEAR */, 0x0800 /* GL_EXP */, 0x0801 /* GL_EXP2 */};

float float_value(ParameterC* parameter, int time, float fallback)
{
  // A null parameter gives the caller's fallback; otherwise the parameter is taken to be a
  // FloatParameterC.
  return parameter ? static_cast<FloatParameterC*>(parameter)->get_value(time) : fallback;
}

} // namespace

FogGizmoC::FogGizmoC(EffectBaseC* parent, int id)
    : ParamTableGizmoC(parent, "Fog", id, PARAMETER_COUNT, CHUNK_IDS, SAVE_ORDER)
{
  set_chunk_version(1);
  // A list with labels 0 to 3, whose value indexes FOG_MODES in get_FogMode.
  IntParameterC* mode = new IntParameterC(this, "Mode", 0, MODE, PARAM_STYLE_LIST, true, 0, 3, 1);
  mode->add_label(0, "Disabled");
  mode->add_label(1, "GL_LINEAR");
  mode->add_label(2, "GL_EXP");
  mode->add_label(3, "GL_EXP2");
  set_parameter(mode);
  set_parameter(new ColorParameterC(this, "Color", RgbaC(1.0f, 1.0f, 1.0f, 1.0f), COLOR, PARAM_STYLE_COLOR, true));
  set_parameter(new FloatParameterC(this, "Density", 0.05f, DENSITY, PARAM_STYLE_NUMBER, true, 0.0f, 0.0f, 0.01f));
  set_parameter(new FloatParameterC(this, "Start", 100.0f, START, PARAM_STYLE_NUMBER, true, 0.0f, 0.0f, 0.01f));
  set_parameter(new FloatParameterC(this, "End", 1000.0f, END, PARAM_STYLE_NUMBER, true, 0.0f, 0.0f, 0.01f));
}

FogGizmoC::FogGizmoC(DataObjectC* source) : ParamTableGizmoC(source, PARAMETER_COUNT, CHUNK_IDS, SAVE_ORDER)
{
  set_chunk_version(1);
}

ObjectRootC* FogGizmoC::create()
{
  return new FogGizmoC(static_cast<EffectBaseC*>(nullptr));
}

DataObjectC* FogGizmoC::create(DataObjectC* source)
{
  return new FogGizmoC(source);
}

int FogGizmoC::get_FogMode(int time)
{
  ParameterC* mode = get_parameter(MODE);
  const int value = mode ? static_cast<IntParameterC*>(mode)->get_value(time) : 0;
  // A value outside 0 to 3 counts as disabled. For example, Mode 2 gives FOG_MODES[2], which is
  // GL_EXP.
  return value >= 0 && value <= 3 ? FOG_MODES[value] : 0;
}

RgbaC FogGizmoC::get_FogColor(int time)
{
  ParameterC* color = get_parameter(COLOR);
  // When get_parameter gives null, each getter falls back to the same default the constructor
  // sets.
  return color ? static_cast<ColorParameterC*>(color)->get_value(time) : RgbaC(1.0f, 1.0f, 1.0f, 1.0f);
}

float FogGizmoC::get_FogDensity(int time)
{
  return float_value(get_parameter(DENSITY), time, 0.05f);
}

float FogGizmoC::get_FogStart(int time)
{
  return float_value(get_parameter(START), time, 100.0f);
}

float FogGizmoC::get_FogEnd(int time)
{
  return float_value(get_parameter(END), time, 1000.0f);
}
