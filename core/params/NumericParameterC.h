#pragma once
// NumericParameterC<Traits>: the body shared by the integer, float, 2D and 3D vector
// parameters: a value with a range (clamped per component when min and max differ) and an
// increment, one stored value chunk, and keys through the parameter's controller.
//
// It only overrides operations of ParameterC and DataObjectC and declares no virtual
// operation of its own, so the virtual orders of the four parameter classes (the plug-in
// interface) are those their own headers declare. Ownership and failure: as ParameterC.
#include "anim/AnimControllerC.h"
#include "math/Vec2C.h"
#include "math/Vec3C.h"
#include "params/ParameterC.h"
#include "stream/ChunkReaderC.h"
#include "stream/ChunkWriterC.h"

// What differs between the four kinds: the value type, the increment type, the type code,
// the controller kind, the value chunk and how components are stored and keyed.
struct FloatParameterTraits {
  typedef float Value;
  typedef float Step;
  static const int TYPE = PARAM_TYPE_FLOAT;
  static const int CONTROLLER = CTRL_KIND_FLOAT;
  static const uint32_t VALUE_CHUNK = 0x3000;
  static const int COMPONENTS = 1;
  static float component(const Value& v, int) { return v; }
  static Value clamp(const Value& v, const Value& lo, const Value& hi) { return v < lo ? lo : (v > hi ? hi : v); }
  static Value from_controller(AnimControllerC* controller, int time) { return controller->get_float(time); }
  static void write(ChunkWriterC* writer, const Value& v) { writer->write_f32(v); }
  static int read(ChunkReaderC* reader, Value& v) { return reader->read_f32(v); }
};

struct IntParameterTraits {
  typedef int Value;
  typedef int Step;
  static const int TYPE = PARAM_TYPE_INT;
  static const int CONTROLLER = CTRL_KIND_INT;
  static const uint32_t VALUE_CHUNK = 0x2000;
  static const int COMPONENTS = 1;
  static float component(const Value& v, int) { return static_cast<float>(v); }
  static Value clamp(const Value& v, const Value& lo, const Value& hi) { return v < lo ? lo : (v > hi ? hi : v); }
  static Value from_controller(AnimControllerC* controller, int time) { return controller->get_int(time); }
  static void write(ChunkWriterC* writer, const Value& v) { writer->write_i32(v); }
  static int read(ChunkReaderC* reader, Value& v)
  {
    int32_t stored = 0;
    const int result = reader->read_i32(stored);
    v = stored;
    return result;
  }
};

struct Vector2ParameterTraits {
  typedef Vec2C Value;
  typedef float Step;
  static const int TYPE = PARAM_TYPE_VECTOR2;
  static const int CONTROLLER = CTRL_KIND_VECTOR2;
  static const uint32_t VALUE_CHUNK = 0x4000;
  static const int COMPONENTS = 2;
  static float component(const Value& v, int i) { return i == 0 ? v.x : v.y; }
  static Value clamp(const Value& v, const Value& lo, const Value& hi)
  {
    return Value(FloatParameterTraits::clamp(v.x, lo.x, hi.x), FloatParameterTraits::clamp(v.y, lo.y, hi.y));
  }
  static Value from_controller(AnimControllerC* controller, int time) { return controller->get_vector2(time); }
  static void write(ChunkWriterC* writer, const Value& v)
  {
    writer->write_f32(v.x);
    writer->write_f32(v.y);
  }
  static int read(ChunkReaderC* reader, Value& v)
  {
    reader->read_f32(v.x);
    return reader->read_f32(v.y);
  }
};

struct Vector3ParameterTraits {
  typedef Vec3C Value;
  typedef float Step;
  static const int TYPE = PARAM_TYPE_VECTOR3;
  static const int CONTROLLER = CTRL_KIND_VECTOR3;
  static const uint32_t VALUE_CHUNK = 0x5000;
  static const int COMPONENTS = 3;
  static float component(const Value& v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }
  static Value clamp(const Value& v, const Value& lo, const Value& hi)
  {
    return Value(FloatParameterTraits::clamp(v.x, lo.x, hi.x), FloatParameterTraits::clamp(v.y, lo.y, hi.y),
                 FloatParameterTraits::clamp(v.z, lo.z, hi.z));
  }
  static Value from_controller(AnimControllerC* controller, int time) { return controller->get_vector3(time); }
  static void write(ChunkWriterC* writer, const Value& v)
  {
    writer->write_f32(v.x);
    writer->write_f32(v.y);
    writer->write_f32(v.z);
  }
  static int read(ChunkReaderC* reader, Value& v)
  {
    reader->read_f32(v.x);
    reader->read_f32(v.y);
    return reader->read_f32(v.z);
  }
};

template <class Traits>
class NumericParameterC : public ParameterC {
public:
  typedef typename Traits::Value Value;
  typedef typename Traits::Step Step;

  // copy makes its controller a copy of the other's; restore (a snapshot) shares its controller.
  int copy(DataObjectC* other) override { return take_over(other, false); }
  int restore(DataObjectC* other) override { return take_over(other, true); }
  // Base chunk 0x1000, then the value chunk: value, increment, min, max.
  int save(ChunkWriterC* writer) override
  {
    save_base(writer, true);
    writer->begin_chunk(Traits::VALUE_CHUNK, 1);
    write_value_fields(writer);
    writer->end_chunk();
    return writer->get_error();
  }
  int load(ChunkReaderC* reader) override
  {
    return load_loop(reader, true,
                     [&](uint32_t id, uint32_t version) { return load_value_chunk(reader, id, version); });
  }
  int get_type() override { return Traits::TYPE; }
  void set_increment(float increment) override { m_increment = static_cast<Step>(increment); }
  float get_increment() override { return static_cast<float>(m_increment); }
  bool get_min_max(float* min, float* max) override
  {
    for (int i = 0; i < Traits::COMPONENTS; ++i) {
      if (min)
        min[i] = Traits::component(m_min, i);
      if (max)
        max[i] = Traits::component(m_max, i);
    }
    return (m_flags & PARAM_CLAMP) != 0;
  }

protected:
  NumericParameterC(Step default_increment)
      : ParameterC(nullptr, "", 0, 0, false, Traits::CONTROLLER), m_value(), m_min(), m_max(),
        m_increment(default_increment)
  {
  }
  NumericParameterC(GizmoBaseC* parent, const char* name, const Value& default_value, int id, uint32_t style,
                    bool animatable, const Value& min, const Value& max, Step increment)
      : ParameterC(parent, name, id, style, animatable, Traits::CONTROLLER), m_value(default_value), m_min(),
        m_max(), m_increment(increment)
  {
    store_min_max(min, max);
    m_value = clamp(m_value);
  }
  NumericParameterC(DataObjectC* source, Step default_increment)
      : ParameterC(source), m_value(), m_min(), m_max(), m_increment(default_increment)
  {
  }

  // copy/restore of everything this level holds; false when `other` is not of this kind
  // (then nothing is taken over).
  bool take_over_values(DataObjectC* other, bool share_controller)
  {
    NumericParameterC* source = static_cast<NumericParameterC*>(other);
    if (!source || source == this || source->get_type() != get_type())
      return false;
    copy_common(source);
    m_value = source->m_value;
    m_min = source->m_min;
    m_max = source->m_max;
    m_increment = source->m_increment;
    if (share_controller)
      m_controller = source->m_controller;
    else if (m_controller && source->m_controller)
      m_controller->copy(source->m_controller);
    return true;
  }
  int take_over(DataObjectC* other, bool share_controller)
  {
    take_over_values(other, share_controller);
    return 0;
  }

  void write_value_fields(ChunkWriterC* writer)
  {
    Traits::write(writer, m_value);
    write_step(writer, m_increment);
    Traits::write(writer, m_min);
    Traits::write(writer, m_max);
  }
  // The value chunk (other chunks are left alone); the clamp flag comes from the stored
  // flag word, not from the range.
  int load_value_chunk(ChunkReaderC* reader, uint32_t id, uint32_t version)
  {
    if (id != Traits::VALUE_CHUNK || version != 1)
      return READ_OK;
    Value value, min, max;
    Step increment;
    Traits::read(reader, value);
    read_step(reader, increment);
    Traits::read(reader, min);
    if (int result = Traits::read(reader, max))
      return result;
    m_value = value;
    m_increment = increment;
    m_min = min;
    m_max = max;
    return READ_OK;
  }

  void store_min_max(const Value& min, const Value& max)
  {
    m_min = min;
    m_max = max;
    update_clamp_flag(min != max);
  }
  Value clamp(const Value& value)
  {
    return (m_flags & PARAM_CLAMP) ? Traits::clamp(value, m_min, m_max) : value;
  }
  // set_val: the clamped value, a key when animated, then the change notification.
  int store_value(int time, const Value& value)
  {
    m_value = clamp(value);
    float key_values[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    for (int i = 0; i < Traits::COMPONENTS; ++i)
      key_values[i] = Traits::component(m_value, i);
    write_key(time, key_values);
    return notify(time);
  }
  // get_val: the keys' value (clamped) when animated, else the static value.
  Value current_value(int time)
  {
    return has_animated_keys() ? clamp(Traits::from_controller(m_controller, time)) : m_value;
  }

  Value m_value;
  Value m_min;
  Value m_max;
  Step m_increment;

private:
  static int read_step(ChunkReaderC* reader, float& step) { return reader->read_f32(step); }
  static int read_step(ChunkReaderC* reader, int& step)
  {
    int32_t stored = 0;
    const int result = reader->read_i32(stored);
    step = stored;
    return result;
  }
  static void write_step(ChunkWriterC* writer, float step) { writer->write_f32(step); }
  static void write_step(ChunkWriterC* writer, int step) { writer->write_i32(step); }
};
