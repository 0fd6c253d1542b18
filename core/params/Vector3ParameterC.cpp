/*
 * Binds the three-component vector parameter to NumericParameterC with Vector3ParameterTraits. The
 * shared body keeps the value, the limits and the controller, and this class adds only creation
 * and the Vec3C-typed accessors.
 */
#include "params/Vector3ParameterC.h"

// Both the default object and the snapshot start with the increment 0.01.
Vector3ParameterC::Vector3ParameterC() : NumericParameterC(0.01f) {}

Vector3ParameterC::Vector3ParameterC(GizmoBaseC* parent, const char* name, const Vec3C& default_value, int id, uint32_t style,
                                     bool animatable, const Vec3C& min, const Vec3C& max, float increment)
    : NumericParameterC(parent, name, default_value, id, style, animatable, min, max, increment)
{
}

Vector3ParameterC::Vector3ParameterC(DataObjectC* source) : NumericParameterC(source, 0.01f) {}

ObjectRootC* Vector3ParameterC::create()
{
  return new Vector3ParameterC();
}

DataObjectC* Vector3ParameterC::create(DataObjectC* source)
{
  return new Vector3ParameterC(source);
}

void Vector3ParameterC::set_min_max(const Vec3C& min, const Vec3C& max)
{
  store_min_max(min, max);
}

Vec3C Vector3ParameterC::get_min()
{
  return m_min;
}

Vec3C Vector3ParameterC::get_max()
{
  return m_max;
}

int Vector3ParameterC::set_val(int time, const Vec3C& value)
{
  return store_value(time, value);
}

void Vector3ParameterC::get_val(int time, Vec3C& value)
{
  // current_value reads the keyed value when animated.
  value = current_value(time);
}
