/*
 * Binds the two-component vector parameter to NumericParameterC with Vector2ParameterTraits. Each
 * accessor forwards to the shared body, which does the storage, clamping and animation. This class
 * supplies only creation and the Vec2C-typed interface.
 */
#include "params/Vector2ParameterC.h"

// The default object and the snapshot both take 0.01 as the increment; the full constructor takes
// it from the caller.
Vector2ParameterC::Vector2ParameterC() : NumericParameterC(0.01f) {}

Vector2ParameterC::Vector2ParameterC(GizmoBaseC* parent, const char* name, const Vec2C& default_value, int id, uint32_t style,
                                     bool animatable, const Vec2C& min, const Vec2C& max, float increment)
    : NumericParameterC(parent, name, default_value, id, style, animatable, min, max, increment)
{
}

Vector2ParameterC::Vector2ParameterC(DataObjectC* source) : NumericParameterC(source, 0.01f) {}

ObjectRootC* Vector2ParameterC::create()
{
  return new Vector2ParameterC();
}

DataObjectC* Vector2ParameterC::create(DataObjectC* source)
{
  return new Vector2ParameterC(source);
}

void Vector2ParameterC::set_min_max(const Vec2C& min, const Vec2C& max)
{
  store_min_max(min, max);
}

Vec2C Vector2ParameterC::get_min()
{
  return m_min;
}

Vec2C Vector2ParameterC::get_max()
{
  return m_max;
}

int Vector2ParameterC::set_val(int time, const Vec2C& value)
{
  // Clamping and keying at the time are left to store_value.
  return store_value(time, value);
}

void Vector2ParameterC::get_val(int time, Vec2C& value)
{
  value = current_value(time);
}
