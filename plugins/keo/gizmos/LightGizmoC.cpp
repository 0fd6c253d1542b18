/*
 * Builds the seven light parameters with their defaults. evaluate reads their values at a time
 * into members, which the light then reads through plain getters. The chunk table maps each
 * parameter id to its stored chunk. The snapshot constructor shares the tables but builds no
 * parameters.
 */
#include "gizmos/LightGizmoC.h"

#include "params/ColorParameterC.h"
#include "params/FloatParameterC.h"
#include "params/IntParameterC.h"

namespace {

// Indexed by parameter id, so ENABLED uses 0x3000 and INTENSITY uses 0x4000.
const uint32_t CHUNK_IDS[LightGizmoC::PARAMETER_COUNT] = {0x3000, 0x2001, 0x2002, 0x4000, 0x5000, 0x6000, 0x7000};
const int SAVE_ORDER[LightGizmoC::PARAMETER_COUNT] = {0, 1, 2, 3, 4, 5, 6};

} // namespace

LightGizmoC::LightGizmoC(EffectBaseC* parent, int id)
    : ParamTableGizmoC(parent, "Light", id, PARAMETER_COUNT, CHUNK_IDS, SAVE_ORDER)
{
  set_chunk_version(1);
  IntParameterC* enabled = new IntParameterC(this, "Enabled", 1, ENABLED, PARAM_STYLE_LIST, true, 0, 1, 1);
  enabled->add_label(0, "False");
  enabled->add_label(1, "True");
  set_parameter(enabled);
  const RgbaC white(1.0f, 1.0f, 1.0f, 1.0f);
  set_parameter(new ColorParameterC(this, "Diffuse", white, DIFFUSE, PARAM_STYLE_COLOR, true));
  set_parameter(new ColorParameterC(this, "Specular", white, SPECULAR, PARAM_STYLE_COLOR, true));
  // The four float parameters share style, range -10000 to 10000 and step 0.01, so they are built
  // from one table.
  const struct {
    const char* label;
    float value;
    int id;
  } floats[] = {{"Intensity", 1.0f, INTENSITY},
                {"Constant Attenuation", 1.0f, CONSTANT_ATTENUATION},
                {"Linear Attenuation", 0.0f, LINEAR_ATTENUATION},
                {"Quadratic Attenuation", 0.0f, QUADRATIC_ATTENUATION}};
  for (const auto& f : floats)
    set_parameter(new FloatParameterC(this, f.label, f.value, f.id, PARAM_STYLE_NUMBER, true, -10000.0f, 10000.0f,
                                      0.01f));
}

LightGizmoC::LightGizmoC(DataObjectC* source) : ParamTableGizmoC(source, PARAMETER_COUNT, CHUNK_IDS, SAVE_ORDER)
{
  set_chunk_version(1);
}

ObjectRootC* LightGizmoC::create()
{
  return new LightGizmoC(static_cast<EffectBaseC*>(nullptr));
}

DataObjectC* LightGizmoC::create(DataObjectC* source)
{
  return new LightGizmoC(source);
}

void LightGizmoC::evaluate(int time)
{
  ParameterC* enabled = get_parameter(ENABLED);
  // A missing Enabled parameter counts as enabled.
  m_enabled = !enabled || static_cast<IntParameterC*>(enabled)->get_value(time) != 0;
  if (!m_enabled)
    return;
  if (ParameterC* p = get_parameter(DIFFUSE))
    m_diffuse = static_cast<ColorParameterC*>(p)->get_value(time);
  if (ParameterC* p = get_parameter(SPECULAR))
    m_specular = static_cast<ColorParameterC*>(p)->get_value(time);
  // The targets follow ids 3 to 6 (INTENSITY to QUADRATIC_ATTENUATION), so INTENSITY + i picks the
  // parameter for targets[i]. A missing parameter leaves its member unchanged.
  float* const targets[] = {&m_intensity, &m_constant, &m_linear, &m_quadratic};
  for (int i = 0; i < 4; ++i) {
    if (ParameterC* p = get_parameter(INTENSITY + i))
      *targets[i] = static_cast<FloatParameterC*>(p)->get_value(time);
  }
}
