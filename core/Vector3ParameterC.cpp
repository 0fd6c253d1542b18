/*
 * Holds one three-component float parameter: a value, one increment shared by all axes, a min and
 * max vector and an optional controller. Clamping works per axis but is switched by a single
 * PARAM_CLAMP flag set in set_min_max. set_val clamps, stores and writes the value as a key before
 * notifying; get_val reads the controller when it has animated keys. save and load share one
 * version-1 chunk of ten floats.
 */
#include "Vector3ParameterC.h"

#include "AnimControllerC.h"
#include "ChunkReaderC.h"
#include "ChunkWriterC.h"

static const uint32_t CHUNK_VALUE = 0x5000;

Vector3ParameterC::Vector3ParameterC()
    : ParameterC(nullptr, "", 0, 0, false, CTRL_KIND_VECTOR3), m_increment(0.01f)
{
}

Vector3ParameterC::Vector3ParameterC(GizmoBaseC* parent, const char* name, const Vec3C& default_value, int id, uint32_t style,
                                     bool animatable, const Vec3C& min, const Vec3C& max, float increment)
    : ParameterC(parent, name, id, style, animatable, CTRL_KIND_VECTOR3), m_value(default_value), m_increment(increment)
{
  // The range is set before the default is clamped, so the stored value starts inside it when
  // clamping is on.
  set_min_max(min, max);
  m_value = clamp(m_value);
}

Vector3ParameterC::Vector3ParameterC(DataObjectC* source) : ParameterC(source), m_increment(0.01f) {}

ObjectRootC* Vector3ParameterC::create()
{
  return new Vector3ParameterC();
}

DataObjectC* Vector3ParameterC::create(DataObjectC* source)
{
  return new Vector3ParameterC(source);
}

int Vector3ParameterC::copy(DataObjectC* other)
{
  Vector3ParameterC* source = static_cast<Vector3ParameterC*>(other);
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

int Vector3ParameterC::restore(DataObjectC* other)
{
  Vector3ParameterC* source = static_cast<Vector3ParameterC*>(other);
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

int Vector3ParameterC::save(ChunkWriterC* writer)
{
  save_base(writer, true);
  // Layout: value x, y and z, increment, min x, y and z, max x, y and z.
  writer->begin_chunk(CHUNK_VALUE, 1);
  writer->write_f32(m_value.x);
  writer->write_f32(m_value.y);
  writer->write_f32(m_value.z);
  writer->write_f32(m_increment);
  writer->write_f32(m_min.x);
  writer->write_f32(m_min.y);
  writer->write_f32(m_min.z);
  writer->write_f32(m_max.x);
  writer->write_f32(m_max.y);
  writer->write_f32(m_max.z);
  writer->end_chunk();
  return writer->get_error();
}

int Vector3ParameterC::load(ChunkReaderC* reader)
{
  return load_loop(reader, true, [&](uint32_t id, uint32_t version) {
    if (id != CHUNK_VALUE || version != 1)
      return 0;
    float v[10];
    for (float& field : v) {
      int result = reader->read_f32(field);
      if (result)
        return result;
    }
    // Indices follow save: 0-2 the value, 3 the increment, 4-6 the min and 7-9 the max; a failed
    // read returns before any member is set.
    m_value = Vec3C(v);
    m_increment = v[3];
    // The clamp flag comes from the stored flag word, not from the range.
    m_min = Vec3C(v + 4);
    m_max = Vec3C(v + 7);
    return 0;
  });
}

int Vector3ParameterC::get_type()
{
  return PARAM_TYPE_VECTOR3;
}

void Vector3ParameterC::set_increment(float increment)
{
  m_increment = increment;
}

float Vector3ParameterC::get_increment()
{
  return m_increment;
}

bool Vector3ParameterC::get_min_max(float* min, float* max)
{
  if (min) {
    min[0] = m_min.x;
    min[1] = m_min.y;
    min[2] = m_min.z;
  }
  if (max) {
    max[0] = m_max.x;
    max[1] = m_max.y;
    max[2] = m_max.z;
  }
  return (m_flags & PARAM_CLAMP) != 0;
}

void Vector3ParameterC::set_min_max(const Vec3C& min, const Vec3C& max)
{
  m_min = min;
  m_max = max;
  // A single clamp flag covers all three axes, set from one comparison of the whole bounds.
  update_clamp_flag(min != max);
}

Vec3C Vector3ParameterC::get_min()
{
  return m_min;
}

Vec3C Vector3ParameterC::get_max()
{
  return m_max;
}

static float clamp_component(float value, float min, float max)
{
  // A value below min gives min and one above max gives max; NaN fails both tests and comes back
  // unchanged.
  return value < min ? min : (value > max ? max : value);
}

Vec3C Vector3ParameterC::clamp(const Vec3C& value)
{
  if (!(m_flags & PARAM_CLAMP))
    return value;
  // With min (0, 0, 0), max (1, 2, 3) and value (5, -1, 2), the result is (1, 0, 2).
  Vec3C result;
  result.x = clamp_component(value.x, m_min.x, m_max.x);
  result.y = clamp_component(value.y, m_min.y, m_max.y);
  result.z = clamp_component(value.z, m_min.z, m_max.z);
  return result;
}

int Vector3ParameterC::set_val(int time, const Vec3C& value)
{
  m_value = clamp(value);
  // Slots 0 to 2 carry x, y and z; the fourth stays zero.
  float key_values[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  key_values[0] = m_value.x;
  key_values[1] = m_value.y;
  key_values[2] = m_value.z;
  write_key(time, key_values);
  return notify(time);
}

void Vector3ParameterC::get_val(int time, Vec3C& value)
{
  // The controller's output is clamped with the current range; without animated keys the stored
  // value is returned whatever the time.
  if (has_animated_keys())
    value = clamp(m_controller->get_vector3(time));
  else
    value = m_value;
}
