/*
 * Holds one integer parameter: a stored value, an integer increment, a min and max pair and a list
 * of value labels kept in ascending order with one label per value. set_val clamps, stores and
 * writes a key before notifying; get_val reads the controller when it has animated keys. save
 * writes a version-1 value chunk followed by one label chunk per label, and load reads both kinds
 * back, passing labels through add_label.
 */
#include "IntParameterC.h"

#include "AnimControllerC.h"
#include "ChunkReaderC.h"
#include "ChunkWriterC.h"

#include <cmath>

static const uint32_t CHUNK_VALUE = 0x2000;
static const uint32_t CHUNK_LABEL = 0x2001;
static const size_t MAX_LABEL_LENGTH = 255;

IntParameterC::IntParameterC()
    : ParameterC(nullptr, "", 0, 0, false, CTRL_KIND_INT), m_value(0), m_increment(1), m_min(0), m_max(0)
{
}

IntParameterC::IntParameterC(GizmoBaseC* parent, const char* name, int default_value, int id, uint32_t style,
                             bool animatable, int min, int max, int increment)
    : ParameterC(parent, name, id, style, animatable, CTRL_KIND_INT), m_value(default_value), m_increment(increment),
      m_min(0), m_max(0)
{
  // The range is set before the default is clamped, so the stored value starts inside it when
  // clamping is on.
  set_min_max(min, max);
  m_value = clamp(m_value);
}

IntParameterC::IntParameterC(DataObjectC* source)
    : ParameterC(source), m_value(0), m_increment(1), m_min(0), m_max(0)
{
}

ObjectRootC* IntParameterC::create()
{
  return new IntParameterC();
}

DataObjectC* IntParameterC::create(DataObjectC* source)
{
  return new IntParameterC(source);
}

int IntParameterC::copy(DataObjectC* other)
{
  IntParameterC* source = static_cast<IntParameterC*>(other);
  if (!source || source == this || source->get_type() != get_type())
    return 0;
  copy_common(source);
  m_value = source->m_value;
  m_increment = source->m_increment;
  m_min = source->m_min;
  m_max = source->m_max;
  // Labels are copied along with the values, replacing any this parameter had.
  m_labels = source->m_labels;
  if (m_controller && source->m_controller)
    m_controller->copy(source->m_controller);
  return 0;
}

int IntParameterC::restore(DataObjectC* other)
{
  IntParameterC* source = static_cast<IntParameterC*>(other);
  if (!source || source == this || source->get_type() != get_type())
    return 0;
  copy_common(source);
  m_value = source->m_value;
  m_increment = source->m_increment;
  m_min = source->m_min;
  m_max = source->m_max;
  m_labels = source->m_labels;
  m_controller = source->m_controller;
  return 0;
}

int IntParameterC::save(ChunkWriterC* writer)
{
  save_base(writer, true);
  writer->begin_chunk(CHUNK_VALUE, 1);
  writer->write_i32(m_value);
  writer->write_i32(m_increment);
  writer->write_i32(m_min);
  writer->write_i32(m_max);
  writer->end_chunk();
  // Each label chunk holds the text, at most MAX_LABEL_LENGTH characters, then the value; load
  // reads them in that order.
  for (const auto& label : m_labels) {
    writer->begin_chunk(CHUNK_LABEL, 1);
    writer->write_string(label.second, MAX_LABEL_LENGTH);
    writer->write_i32(label.first);
    writer->end_chunk();
  }
  return writer->get_error();
}

int IntParameterC::load(ChunkReaderC* reader)
{
  return load_loop(reader, true, [&](uint32_t id, uint32_t version) {
    // Chunks of any other version are ignored, as are ids other than the two below.
    if (version != 1)
      return 0;
    if (id == CHUNK_VALUE) {
      int32_t v[4];
      for (int32_t& field : v) {
        int result = reader->read_i32(field);
        if (result)
          return result;
      }
      m_value = v[0];
      m_increment = v[1];
      // The clamp flag comes from the stored flag word, not from the range.
      m_min = v[2];
      m_max = v[3];
    } else if (id == CHUNK_LABEL) {
      char text[MAX_LABEL_LENGTH + 1];
      int32_t value = 0;
      reader->read_string(text, static_cast<int>(sizeof(text)));
      if (int result = reader->read_i32(value))
        return result;
      // Going through add_label keeps the order, merges loaded labels into those already held and
      // lets a repeated value keep the text read last.
      add_label(value, text);
    }
    return 0;
  });
}

int IntParameterC::get_type()
{
  return PARAM_TYPE_INT;
}

void IntParameterC::set_increment(float increment)
{
  // Casting a NaN or out-of-range float to int is undefined, so NaN becomes 0 and values past the
  // int range saturate; the rest truncate toward zero, e.g. 2.9 gives 2, -2.9 gives -2 and 3e9
  // gives 2147483647. 2147483647.0f rounds to 2147483648.0f, so the first bound test catches
  // exactly the values that do not fit.
  if (std::isnan(increment))
    m_increment = 0;
  else if (increment >= 2147483647.0f)
    m_increment = 2147483647;
  else if (increment <= -2147483648.0f)
    m_increment = -2147483647 - 1;
  else
    m_increment = static_cast<int>(increment);
}

float IntParameterC::get_increment()
{
  return static_cast<float>(m_increment);
}

bool IntParameterC::get_min_max(float* min, float* max)
{
  if (min)
    min[0] = static_cast<float>(m_min);
  if (max)
    max[0] = static_cast<float>(m_max);
  return (m_flags & PARAM_CLAMP) != 0;
}

void IntParameterC::set_min_max(int min, int max)
{
  m_min = min;
  m_max = max;
  update_clamp_flag(min != max);
}

int IntParameterC::get_min()
{
  return m_min;
}

int IntParameterC::get_max()
{
  return m_max;
}

void IntParameterC::clear_labels()
{
  m_labels.clear();
}

// Walks the sorted list: an equal value has its text replaced, otherwise the label goes before the
// first larger value or at the end. With labels at 1 and 5, adding 3 gives 1, 3, 5.
void IntParameterC::add_label(int value, const std::string& text)
{
  for (size_t i = 0; i < m_labels.size(); ++i) {
    if (m_labels[i].first == value) {
      m_labels[i].second = text;
      return;
    }
    if (m_labels[i].first > value) {
      m_labels.insert(m_labels.begin() + static_cast<long>(i), std::make_pair(value, text));
      return;
    }
  }
  m_labels.emplace_back(value, text);
}

void IntParameterC::add_label(int value, const char* text)
{
  add_label(value, std::string(text ? text : ""));
}

int IntParameterC::get_label_count()
{
  return static_cast<int>(m_labels.size());
}

const char* IntParameterC::get_label_name(int index)
{
  // Out-of-range indices give nullptr here and 0 from get_label_value, which a label of value 0
  // also returns.
  if (index < 0 || index >= get_label_count())
    return nullptr;
  return m_labels[index].second.c_str();
}

int IntParameterC::get_label_value(int index)
{
  if (index < 0 || index >= get_label_count())
    return 0;
  return m_labels[index].first;
}

void IntParameterC::remove_label(int value)
{
  // Values are unique, so at most one label is removed; an unknown value changes nothing.
  for (size_t i = 0; i < m_labels.size(); ++i) {
    if (m_labels[i].first == value) {
      m_labels.erase(m_labels.begin() + static_cast<long>(i));
      return;
    }
  }
}

int IntParameterC::clamp(int value)
{
  if (!(m_flags & PARAM_CLAMP))
    return value;
  if (value < m_min)
    return m_min;
  if (value > m_max)
    return m_max;
  return value;
}

int IntParameterC::set_val(int time, int value)
{
  m_value = clamp(value);
  // The key stores the clamped int converted to float in its first slot.
  float key_values[4] = {static_cast<float>(m_value), 0.0f, 0.0f, 0.0f};
  write_key(time, key_values);
  return notify(time);
}

void IntParameterC::get_val(int time, int& value)
{
  if (has_animated_keys())
    value = clamp(m_controller->get_int(time));
  else
    value = m_value;
}
