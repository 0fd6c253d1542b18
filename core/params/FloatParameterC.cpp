/*
 * Float parameter on the shared numeric body: every operation forwards to NumericParameterC, which
 * clamps, keys and notifies, so only the default increment of 0.01 and the float value type are
 * chosen here.
 */
#include "params/FloatParameterC.h"

FloatParameterC::FloatParameterC() : NumericParameterC(0.01f) {}

FloatParameterC::FloatParameterC(GizmoBaseC* parent, const char* name, float default_value, int id, uint32_t style,
                                 bool animatable, float min, float max, float increment)
    : NumericParameterC(parent, name, default_value, id, style, animatable, min, max, increment)
{
}

FloatParameterC::FloatParameterC(DataObjectC* source) : NumericParameterC(source, 0.01f) {}

ObjectRootC* FloatParameterC::create()
{
  return new FloatParameterC();
}

DataObjectC* FloatParameterC::create(DataObjectC* source)
{
  return new FloatParameterC(source);
}

// Equal min and max turn clamping off rather than pinning the value to one number.
void FloatParameterC::set_min_max(float min, float max)
{
  store_min_max(min, max);
}

float FloatParameterC::get_min()
{
  return m_min;
}

float FloatParameterC::get_max()
{
  return m_max;
}

int FloatParameterC::set_val(int time, float value)
{
  return store_value(time, value);
}

void FloatParameterC::get_val(int time, float& value)
{
  value = current_value(time);
}
