/*
 * Implements the text parameter on top of ParameterC's common members. The text lives in m_value,
 * and copy and restore carry it along with the common members. save writes the base chunk without
 * a controller, then one value chunk, which load reads back through the shared load loop. Setting
 * the text goes through notify, so the parent gizmo hears of the change. The numeric operations
 * answer fixed values because text has no range or step.
 */
#include "params/TextParameterC.h"

#include "stream/ChunkReaderC.h"
#include "stream/ChunkWriterC.h"

#include <cstring>

// Chunk id of the text; it is written with version 1, and load accepts only that pair.
static const uint32_t CHUNK_VALUE = 0x7000;
static const size_t MAX_TEXT_LENGTH = 1024;

// A negative controller kind means no controller is made for this parameter.
TextParameterC::TextParameterC() : ParameterC(nullptr, "", 0, 0, false, -1) {}

TextParameterC::TextParameterC(GizmoBaseC* parent, const char* name, const char* default_value, int id,
                               uint32_t style)
    : ParameterC(parent, name, id, style, false, -1), m_value(default_value ? default_value : "")
{
}

TextParameterC::TextParameterC(DataObjectC* source) : ParameterC(source) {}

ObjectRootC* TextParameterC::create()
{
  return new TextParameterC();
}

DataObjectC* TextParameterC::create(DataObjectC* source)
{
  return new TextParameterC(source);
}

int TextParameterC::copy(DataObjectC* other)
{
  TextParameterC* source = static_cast<TextParameterC*>(other);
  // A null, self or different-kind source leaves this object unchanged and still answers 0.
  if (!source || source == this || source->get_type() != get_type())
    return 0;
  copy_common(source);
  m_value = source->m_value;
  return 0;
}

int TextParameterC::restore(DataObjectC* other)
{
  // A text parameter holds no controller, so restoring from a snapshot is the same as copying.
  return TextParameterC::copy(other);
}

int TextParameterC::save(ChunkWriterC* writer)
{
  save_base(writer, false);
  writer->begin_chunk(CHUNK_VALUE, 1);
  writer->write_string(m_value, MAX_TEXT_LENGTH);
  writer->end_chunk();
  // The result of save_base is not kept; only the writer's error after the last chunk is answered.
  return writer->get_error();
}

int TextParameterC::load(ChunkReaderC* reader)
{
  return load_loop(reader, false, [&](uint32_t id, uint32_t version) {
    // Answering 0 hands other chunks and versions back to the loop, which skips them.
    if (id != CHUNK_VALUE || version != 1)
      return 0;
    std::string text;
    int result = reader->read_string(text);
    // The text is kept only after a successful read, so a failed read leaves the old value.
    if (result == 0)
      m_value = text;
    return result;
  });
}

int TextParameterC::get_type()
{
  return PARAM_TYPE_TEXT;
}

void TextParameterC::set_increment(float) {}

float TextParameterC::get_increment()
{
  return 1.0f;
}

bool TextParameterC::get_min_max(float*, float*)
{
  return false;
}

int TextParameterC::set_val(int time, const char* text)
{
  // Null is stored as the empty text.
  m_value = text ? text : "";
  return notify(time);
}

const char* TextParameterC::get_val(int, char* buffer, int buffer_length)
{
  if (buffer && buffer_length > 0)
    std::strncpy(buffer, m_value.c_str(), static_cast<size_t>(buffer_length));
  return m_value.c_str();
}
