/*
 * Integer parameter that adds a value-sorted label list to the shared numeric body. copy, restore,
 * save and load wrap the numeric versions and carry the labels too; each label is saved as its own
 * chunk 0x2001 and rebuilt through add_label on load.
 */
#include "params/IntParameterC.h"

#include "math/Saturate.h"
#include "stream/ChunkReaderC.h"
#include "stream/ChunkWriterC.h"

#include <cmath>

static const uint32_t CHUNK_LABEL = 0x2001;
static const size_t MAX_LABEL_LENGTH = 255;

IntParameterC::IntParameterC() : NumericParameterC(1) {}

IntParameterC::IntParameterC(GizmoBaseC* parent, const char* name, int default_value, int id, uint32_t style,
                             bool animatable, int min, int max, int increment)
    : NumericParameterC(parent, name, default_value, id, style, animatable, min, max, increment)
{
}

IntParameterC::IntParameterC(DataObjectC* source) : NumericParameterC(source, 1) {}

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
  // Labels follow only when the values were taken over, which needs another parameter of the
  // integer type.
  if (take_over_values(other, false))
    m_labels = static_cast<IntParameterC*>(other)->m_labels;
  return 0;
}

int IntParameterC::restore(DataObjectC* other)
{
  if (take_over_values(other, true))
    m_labels = static_cast<IntParameterC*>(other)->m_labels;
  return 0;
}

int IntParameterC::save(ChunkWriterC* writer)
{
  NumericParameterC::save(writer);
  for (const auto& label : m_labels) {
    writer->begin_chunk(CHUNK_LABEL, 1);
    // The length limit passed here matches the 256-byte buffer that load reads the text into.
    writer->write_string(label.second, MAX_LABEL_LENGTH);
    writer->write_i32(label.first);
    writer->end_chunk();
  }
  return writer->get_error();
}

int IntParameterC::load(ChunkReaderC* reader)
{
  return load_loop(reader, true, [&](uint32_t id, uint32_t version) -> int {
    // Anything but a version 1 label chunk goes to the value chunk handler, which ignores chunks
    // it does not know.
    if (id != CHUNK_LABEL || version != 1)
      return load_value_chunk(reader, id, version);
    char text[MAX_LABEL_LENGTH + 1];
    int32_t value = 0;
    reader->read_string(text, static_cast<int>(sizeof(text)));
    if (int result = reader->read_i32(value))
      return result;
    // If the stream holds a value twice, the last text wins, since add_label replaces an existing
    // entry.
    add_label(value, text);
    return READ_OK;
  });
}

void IntParameterC::set_increment(float increment)
{
  m_increment = saturate_to_int(increment);
}

void IntParameterC::set_min_max(int min, int max)
{
  store_min_max(min, max);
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

void IntParameterC::add_label(int value, const std::string& text)
{
  // The scan runs in ascending order: an equal value replaces the text and the first larger value
  // marks the insertion point; otherwise the label is appended. Example: with labels 1 and 5,
  // adding 3 inserts at index 1.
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
  // A null text is stored as an empty label.
  add_label(value, std::string(text ? text : ""));
}

int IntParameterC::get_label_count()
{
  return static_cast<int>(m_labels.size());
}

const char* IntParameterC::get_label_name(int index)
{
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
  // Values are unique in the list, so at most one entry is removed; an unknown value changes
  // nothing.
  for (size_t i = 0; i < m_labels.size(); ++i) {
    if (m_labels[i].first == value) {
      m_labels.erase(m_labels.begin() + static_cast<long>(i));
      return;
    }
  }
}

int IntParameterC::set_val(int time, int value)
{
  return store_value(time, value);
}

void IntParameterC::get_val(int time, int& value)
{
  value = current_value(time);
}
