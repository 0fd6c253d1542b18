/*
 * Keeps parameters whose kinds and names come from the data rather than from the class, so it
 * saves enough to rebuild each one. save writes each parameter's type code, name and style ahead
 * of its record. load reads those fields back, builds the parameter through create_parameter and
 * lets it read the rest of its chunk. add_parameter and copy keep ids and parents in line with
 * what save writes.
 */
#include "gizmos/CAGizmoC.h"

#include "format/KeoChunks.h"
#include "params/ColorParameterC.h"
#include "params/FileParameterC.h"
#include "params/FloatParameterC.h"
#include "params/IntParameterC.h"
#include "params/TextParameterC.h"
#include "params/Vector2ParameterC.h"
#include "params/Vector3ParameterC.h"
#include "registry/WellKnownIds.h"
#include "stream/ChunkReaderC.h"
#include "stream/ChunkWriterC.h"

#include <string>

static const uint32_t CHUNK_BASE = 0x1000;
static const uint32_t CHUNK_PARAMETER = 0x2000;
static const size_t MAX_NAME_LENGTH = 255;

CAGizmoC::CAGizmoC(const char* name) : ParamGizmoC(nullptr, name, 0) {}

CAGizmoC::CAGizmoC(DataObjectC* source) : ParamGizmoC(source) {}

ObjectRootC* CAGizmoC::create()
{
  return new CAGizmoC();
}

DataObjectC* CAGizmoC::create(DataObjectC* source)
{
  return new CAGizmoC(source);
}

int CAGizmoC::copy(DataObjectC* other)
{
  CAGizmoC* source = static_cast<CAGizmoC*>(other);
  if (!source || source == this)
    return 0;
  GizmoBaseC::copy(other);
  // Parameters are paired by index up to the shorter list: with 3 here and 5 in the source, only
  // indices 0 to 2 are copied, and a pair whose kinds differ is left as it is.
  for (int i = 0; i < get_parameter_count() && i < source->get_parameter_count(); ++i) {
    ParameterC* mine = get_parameter(i);
    ParameterC* theirs = source->get_parameter(i);
    if (!mine || !theirs || mine->get_type() != theirs->get_type())
      continue;
    mine->copy(theirs);
    mine->set_parent(this);
  }
  return 0;
}

void CAGizmoC::add_parameter(ParameterC* parameter)
{
  if (!parameter)
    return;
  // The id also sets the chunk on save: with two parameters already present, the new one gets id 2
  // and is stored as chunk 0x2002.
  parameter->set_id(get_parameter_count());
  parameter->set_parent(this);
  m_parameters.push_back(parameter);
}

ParameterC* CAGizmoC::create_parameter(GizmoBaseC* parent, int type, const char* name, int id, uint32_t style)
{
  const Vec2C zero2(0.0f, 0.0f);
  const Vec3C zero3(0.0f, 0.0f, 0.0f);
  switch (type) {
  case PARAM_TYPE_INT:
    return new IntParameterC(parent, name, 0, id, style, true, 0, 0, 1);
  case PARAM_TYPE_FLOAT:
    return new FloatParameterC(parent, name, 0.0f, id, style, true, 0.0f, 0.0f, 0.01f);
  case PARAM_TYPE_VECTOR2:
    return new Vector2ParameterC(parent, name, zero2, id, style, true, zero2, zero2, 0.1f);
  case PARAM_TYPE_VECTOR3:
    return new Vector3ParameterC(parent, name, zero3, id, style, true, zero3, zero3, 0.1f);
  case PARAM_TYPE_COLOR:
    return new ColorParameterC(parent, name, RgbaC(0.0f, 0.0f, 0.0f, 1.0f), id, style, true);
  case PARAM_TYPE_TEXT:
    // A text parameter starts with its own name as its text.
    return new TextParameterC(parent, name, name, id, style);
  case PARAM_TYPE_FILE:
    return new FileParameterC(parent, name, SC_NONE, CID_NONE, id, style, false);
  default:
    return nullptr;
  }
}

int CAGizmoC::save(ChunkWriterC* writer)
{
  for (ParameterC* parameter : m_parameters) {
    if (!parameter)
      continue;
    // The chunk id carries the parameter id, and load gets it back by subtracting 0x2000.
    writer->begin_chunk(CHUNK_PARAMETER + static_cast<uint32_t>(parameter->get_id()), 1);
    writer->write_u32(static_cast<uint32_t>(parameter->get_type()));
    writer->write_string(std::string(parameter->get_name()), MAX_NAME_LENGTH);
    writer->write_u32(parameter->get_style());
    parameter->save(writer);
    writer->end_chunk();
  }
  writer->begin_chunk(CHUNK_BASE, 1);
  GizmoBaseC::save(writer);
  writer->end_chunk();
  // The individual writes are not checked; the writer's error is answered once, at the end.
  return writer->get_error();
}

int CAGizmoC::load(ChunkReaderC* reader)
{
  return for_each_chunk(reader, [&](uint32_t id, uint32_t version) -> int {
    if (id == CHUNK_BASE)
      return version == 1 ? GizmoBaseC::load(reader) : 0;
    // Ids below 0x2000, other than the base chunk, are ignored.
    if (id < CHUNK_PARAMETER)
      return 0;
    uint32_t type = 0;
    std::string name;
    uint32_t style = 0;
    int result = reader->read_u32(type);
    // Each header field is read only while the previous read succeeded, so result holds the first
    // error.
    if (result == 0)
      result = reader->read_string(name);
    if (result == 0)
      result = reader->read_u32(style);
    if (result)
      return result;
    ParameterC* parameter =
        create_parameter(this, static_cast<int>(type), name.c_str(), static_cast<int>(id - CHUNK_PARAMETER), style);
    if (!parameter)
      return 0;
    result = parameter->load(reader);
    // READ_NO_CHUNK counts as success. Any other error releases the new parameter before
    // answering, so it never joins the list.
    if (result != 0 && result != READ_NO_CHUNK) {
      parameter->release();
      return result;
    }
    m_parameters.push_back(parameter);
    return 0;
  });
}
