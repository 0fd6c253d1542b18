/*
 * Holds one two-component float parameter: a value, one increment shared by both axes, a min and
 * max vector and an optional controller. Clamping works per axis but is switched by a single
 * PARAM_CLAMP flag set in set_min_max. set_val clamps, stores and writes the value as a key before
 * notifying; get_val reads the controller when it has animated keys. save and load share one
 * version-1 chunk of seven floats.
 */
#include "Vector2ParameterC.h"

#include "AnimControllerC.h"
#include "ChunkReaderC.h"
#include "ChunkWriterC.h"

static const uint32_t CHUNK_VALUE = 0x4000;

Vector2ParameterC::Vector2ParameterC()
    : ParameterC(nullptr, "", 0, 0, false, CTRL_KIND_VECTOR2), m_increment(0.01f)
{
}

Vector2ParameterC::Vector2ParameterC(GizmoBaseC* parent, const char* name, const Vec2C& default_value, int id, uint32_t style,
                                     bool animatable, const Vec2C& min, const Vec2C& max, float increment)
    : ParameterC(parent, name, id, style, animatable, CTRL_KIND_VECTOR2), m_value(default_value), m_increment(increment)
{
  // The range is set before the default is clamped, so the stored value starts inside it when
  // clamping is on.
  set_min_max(min, max);
  m_value = clamp(m_value);
}

Vector2ParameterC::Vector2ParameterC(DataObjectC* source) : ParameterC(source), m_increment(0.01f) {}

ObjectRootC* Vector2ParameterC::create()
{
  return new Vector2ParameterC();
}

DataObjectC* Vector2ParameterC::create(DataObjectC* source)
{
  return new Vector2ParameterC(source);
}

int Vector2ParameterC::copy(DataObjectC* other)
{
  Vector2ParameterC* source = static_cast<Vector2ParameterC*>(other);
  if (!source || source == this || source->get_type() != get_type())
    return 0;
  copy_common(source);
  m_value = source->m_value;
  m_min = source->m_min;
  m_max = source->m_max;
  m_increment = source->m_increment;
  if (m_controller && source->m_controller)
    m_controller->copy(source->m_controller);
  return 0;
}

int Vector2ParameterC::restore(DataObjectC* other)
{
  Vector2ParameterC* source = static_cast<Vector2ParameterC*>(other);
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

int Vector2ParameterC::save(ChunkWriterC* writer)
{
  save_base(writer, true);
  // Layout: value x and y, increment, min x and y, max x and y.
  writer->begin_chunk(CHUNK_VALUE, 1);
  writer->write_f32(m_value.x);
  writer->write_f32(m_value.y);
  writer->write_f32(m_increment);
  writer->write_f32(m_min.x);
  writer->write_f32(m_min.y);
  writer->write_f32(m_max.x);
  writer->write_f32(m_max.y);
  writer->end_chunk();
  return writer->get_error();
}

int Vector2ParameterC::load(ChunkReaderC* reader)
{
  return load_loop(reader, true, [&](uint32_t id, uint32_t version) {
    if (id != CHUNK_VALUE || version != 1)
      return 0;
    float v[7];
    for (float& field : v) {
      int result = reader->read_f32(field);
      if (result)
        return result;
    }
    // Indices follow save: 0-1 the value, 2 the increment, 3-4 the min and 5-6 the max. Nothing is
    // set until all seven floats are read.
    m_value = Vec2C(v);
    m_increment = v[2];
    // The clamp flag comes from the stored flag word, not from the range.
    m_min = Vec2C(v + 3);
    m_max = Vec2C(v + 5);
    return 0;
  });
}

int Vector2ParameterC::get_type()
{
  return PARAM_TYPE_VECTOR2;
}

void Vector2ParameterC::set_increment(float increment)
{
  m_increment = increment;
}

float Vector2ParameterC::get_increment()
{
  return m_increment;
}

bool Vector2ParameterC::get_min_max(float* min, float* max)
{
  if (min) {
    min[0] = m_min.x;
    min[1] = m_min.y;
  }
  if (max) {
    max[0] = m_max.x;
    max[1] = m_max.y;
  }
  return (m_flags & PARAM_CLAMP) != 0;
}

void Vector2ParameterC::set_min_max(const Vec2C& min, const Vec2C& max)
{
  m_min = min;
  m_max = max;
  update_clamp_flag(min != max);
}

Vec2C Vector2ParameterC::get_min()
{
  return m_min;
}

Vec2C Vector2ParameterC::get_max()
{
  return m_max;
}

static float clamp_component(float value, float min, float max)
{
  // A value below min gives min and one above max gives max; NaN fails both tests and comes back
  // unchanged.
  return value < min ? min : (value > max ? max : value);
}

Vec2C Vector2ParameterC::clamp(const Vec2C& value)
{
  if (!(m_flags & PARAM_CLAMP))
    return value;
  // Each axis is held to its own bounds: with min (0, 0), max (10, 5) and value (12, -1), the
  // result is (10, 0).
  Vec2C result;
  result.x = clamp_component(value.x, m_min.x, m_max.x);
  result.y = clamp_component(value.y, m_min.y, m_max.y);
  return result;
}

int Vector2ParameterC::set_val(int time, const Vec2C& value)
{
  m_value = clamp(value);
  // Slots 0 and 1 carry x and y; the other two stay zero.
  float key_values[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  key_values[0] = m_value.x;
  key_values[1] = m_value.y;
  write_key(time, key_values);
  return notify(time);
}

void Vector2ParameterC::get_val(int time, Vec2C& value)
{
  // The controller's output is clamped with the current range; without animated keys the stored
  // value is returned whatever the time.
  if (has_animated_keys())
    value = clamp(m_controller->get_vector2(time));
  else
    value = m_value;
}
