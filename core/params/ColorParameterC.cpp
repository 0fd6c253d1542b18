/*
 * Colour parameter built on ParameterC's shared machinery. Values are clamped on construction, in
 * set_val and when read from animation keys, and are stored as one value chunk. set_val also
 * writes a key before notifying. copy duplicates the controller's keys, while restore shares the
 * source's controller pointer.
 */
#include "params/ColorParameterC.h"

#include "anim/AnimControllerC.h"
#include "stream/ChunkReaderC.h"
#include "stream/ChunkWriterC.h"
#include "stream/ValueStream.h"

// Chunk id of the stored colour; only version 1 is read back.
static const uint32_t CHUNK_VALUE = 0x6000;

ColorParameterC::ColorParameterC() : ParameterC(nullptr, "", 0, 0, false, CTRL_KIND_COLOR) {}

ColorParameterC::ColorParameterC(GizmoBaseC* parent, const char* name, const RgbaC& default_value, int id,
                                 uint32_t style, bool animatable)
    : ParameterC(parent, name, id, style, animatable, CTRL_KIND_COLOR), m_value(clamp(default_value))
{
}

ColorParameterC::ColorParameterC(DataObjectC* source) : ParameterC(source) {}

ObjectRootC* ColorParameterC::create()
{
  return new ColorParameterC();
}

DataObjectC* ColorParameterC::create(DataObjectC* source)
{
  return new ColorParameterC(source);
}

int ColorParameterC::copy(DataObjectC* other)
{
  ColorParameterC* source = static_cast<ColorParameterC*>(other);
  // The static_cast is checked afterwards by comparing type codes. A null, self or other-type
  // source is ignored, and the call still answers 0.
  if (!source || source == this || source->get_type() != get_type())
    return 0;
  copy_common(source);
  m_value = source->m_value;
  // Keys are copied into this parameter's own controller only when both parameters have one.
  if (m_controller && source->m_controller)
    m_controller->copy(source->m_controller);
  return 0;
}

int ColorParameterC::restore(DataObjectC* other)
{
  ColorParameterC* source = static_cast<ColorParameterC*>(other);
  if (!source || source == this || source->get_type() != get_type())
    return 0;
  copy_common(source);
  m_value = source->m_value;
  // The snapshot takes the source's controller pointer instead of copying its keys.
  m_controller = source->m_controller;
  return 0;
}

int ColorParameterC::save(ChunkWriterC* writer)
{
  save_base(writer, true);
  writer->begin_chunk(CHUNK_VALUE, 1);
  write_value(writer, m_value);
  writer->end_chunk();
  // Answers the writer's error state, not a per-chunk result.
  return writer->get_error();
}

int ColorParameterC::load(ChunkReaderC* reader)
{
  return load_loop(reader, true, [&](uint32_t id, uint32_t version) {
    // Any other id or version answers 0, so it is not treated as a failure here.
    if (id != CHUNK_VALUE || version != 1)
      return 0;
    RgbaC value;
    int result = read_value(reader, value);
    // m_value changes only on a successful read, and the loaded colour is stored without clamping.
    if (result == 0)
      m_value = value;
    return result;
  });
}

int ColorParameterC::get_type()
{
  return PARAM_TYPE_COLOR;
}

void ColorParameterC::set_increment(float) {}

float ColorParameterC::get_increment()
{
  // The step is fixed at 1/256 ≈ 0.0039; set_increment ignores its argument.
  return 1.0f / 256.0f;
}

bool ColorParameterC::get_min_max(float* min, float* max)
{
  // Fills four entries per array, in r, g, b, a order. Either pointer may be null.
  for (int i = 0; i < 4; ++i) {
    if (min)
      min[i] = 0.0f;
    if (max)
      max[i] = 1.0f;
  }
  return true;
}

static float unit(float v)
{
  // For example, -0.2 gives 0 and 1.5 gives 1.
  return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

RgbaC ColorParameterC::clamp(const RgbaC& value)
{
  return RgbaC(unit(value.r), unit(value.g), unit(value.b), unit(value.a));
}

int ColorParameterC::set_val(int time, const RgbaC& value)
{
  m_value = clamp(value);
  // The clamped colour is written as a four-float key at the given time, and dependents are
  // notified afterwards.
  float key_values[4] = {m_value.r, m_value.g, m_value.b, m_value.a};
  write_key(time, key_values);
  return notify(time);
}

void ColorParameterC::get_val(int time, RgbaC& value)
{
  // The controller's value is clamped as well, so an animated colour stays in the same range as a
  // static one.
  if (has_animated_keys())
    value = clamp(m_controller->get_color(time));
  else
    value = m_value;
}
