/*
 * Holds one float parameter: a stored value, an increment, a min and max pair and, through the
 * base, an optional animation controller. set_val clamps the value, stores it and writes it as a
 * key before notifying; get_val prefers the controller when it has animated keys. set_min_max sets
 * the range together with the PARAM_CLAMP flag, and clamp consults only that flag. save and load
 * share one version-1 chunk written after the base data, in the order value, increment, min, max.
 */
#include "FloatParameterC.h"

#include "AnimControllerC.h"
#include "ChunkReaderC.h"
#include "ChunkWriterC.h"

static const uint32_t CHUNK_VALUE = 0x3000;

FloatParameterC::FloatParameterC()
    : ParameterC(nullptr, "", 0, 0, false, CTRL_KIND_FLOAT), m_value(0.0f), m_min(0.0f), m_max(0.0f),
      m_increment(0.01f)
{
}

FloatParameterC::FloatParameterC(GizmoBaseC* parent, const char* name, float default_value, int id, uint32_t style,
                                 bool animatable, float min, float max, float increment)
    : ParameterC(parent, name, id, style, animatable, CTRL_KIND_FLOAT), m_value(default_value), m_min(0.0f),
      m_max(0.0f), m_increment(increment)
{
  // The range is set before the default is clamped, so with min 0, max 1 and a default of 2 the
  // stored value becomes 1.
  set_min_max(min, max);
  m_value = clamp(m_value);
}

FloatParameterC::FloatParameterC(DataObjectC* source)
    : ParameterC(source), m_value(0.0f), m_min(0.0f), m_max(0.0f), m_increment(0.01f)
{
}

ObjectRootC* FloatParameterC::create()
{
  return new FloatParameterC();
}

DataObjectC* FloatParameterC::create(DataObjectC* source)
{
  return new FloatParameterC(source);
}

int FloatParameterC::copy(DataObjectC* other)
{
  FloatParameterC* source = static_cast<FloatParameterC*>(other);
  if (!source || source == this || source->get_type() != get_type())
    return 0;
  copy_common(source);
  m_value = source->m_value;
  m_min = source->m_min;
  m_max = source->m_max;
  m_increment = source->m_increment;
  // Copies into this parameter's controller only when both sides have one; otherwise this
  // controller stays as it was.
  if (m_controller && source->m_controller)
    m_controller->copy(source->m_controller);
  return 0;
}

int FloatParameterC::restore(DataObjectC* other)
{
  FloatParameterC* source = static_cast<FloatParameterC*>(other);
  if (!source || source == this || source->get_type() != get_type())
    return 0;
  copy_common(source);
  m_value = source->m_value;
  m_min = source->m_min;
  m_max = source->m_max;
  m_increment = source->m_increment;
  // Unlike copy, takes the source's controller itself instead of copying into the one this
  // parameter holds.
  m_controller = source->m_controller;
  return 0;
}

int FloatParameterC::save(ChunkWriterC* writer)
{
  save_base(writer, true);
  writer->begin_chunk(CHUNK_VALUE, 1);
  writer->write_f32(m_value);
  writer->write_f32(m_increment);
  writer->write_f32(m_min);
  writer->write_f32(m_max);
  writer->end_chunk();
  return writer->get_error();
}

int FloatParameterC::load(ChunkReaderC* reader)
{
  return load_loop(reader, true, [&](uint32_t id, uint32_t version) {
    if (id != CHUNK_VALUE || version != 1)
      return 0;
    float v[4];
    // All four fields are read before any member is set, so a failed read leaves the parameter as
    // it was.
    for (float& field : v) {
      int result = reader->read_f32(field);
      if (result)
        return result;
    }
    m_value = v[0];
    m_increment = v[1];
    // The clamp flag comes from the stored flag word, not from the range.
    m_min = v[2];
    m_max = v[3];
    return 0;
  });
}

int FloatParameterC::get_type()
{
  return PARAM_TYPE_FLOAT;
}

void FloatParameterC::set_increment(float increment)
{
  m_increment = increment;
}

float FloatParameterC::get_increment()
{
  return m_increment;
}

bool FloatParameterC::get_min_max(float* min, float* max)
{
  if (min)
    min[0] = m_min;
  if (max)
    max[0] = m_max;
  return (m_flags & PARAM_CLAMP) != 0;
}

void FloatParameterC::set_min_max(float min, float max)
{
  m_min = min;
  m_max = max;
  // Equal bounds, such as the 0 and 0 the default constructor leaves, pass false here.
  update_clamp_flag(min != max);
}

float FloatParameterC::get_min()
{
  return m_min;
}

float FloatParameterC::get_max()
{
  return m_max;
}

float FloatParameterC::clamp(float value)
{
  if (!(m_flags & PARAM_CLAMP))
    return value;
  if (value < m_min)
    return m_min;
  if (value > m_max)
    return m_max;
  return value;
}

int FloatParameterC::set_val(int time, float value)
{
  m_value = clamp(value);
  float key_values[4] = {m_value, 0.0f, 0.0f, 0.0f};
  write_key(time, key_values);
  return notify(time);
}

void FloatParameterC::get_val(int time, float& value)
{
  // The controller's output is clamped with the current range; without animated keys the stored
  // value is returned whatever the time.
  if (has_animated_keys())
    value = clamp(m_controller->get_float(time));
  else
    value = m_value;
}
