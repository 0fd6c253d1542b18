/*
 * Gizmo that owns an ordered parameter list and stores each parameter in a chunk keyed by its id.
 * copy fills the list with independent duplicates, while restore shares its source's pointers, so
 * the destructor and copy release parameters only when this object is not a snapshot.
 */
#include "params/ParamGizmoC.h"

#include "params/ParameterC.h"
#include "stream/ChunkLoop.h"
#include "stream/ChunkWriterC.h"

static const uint32_t CHUNK_BASE = 0x1000;
static const uint32_t CHUNK_PARAMETER = 0x2000;

ParamGizmoC::ParamGizmoC() {}

ParamGizmoC::ParamGizmoC(EffectBaseC* parent, const char* name, int id) : GizmoBaseC(parent, name, id) {}

ParamGizmoC::ParamGizmoC(DataObjectC* source) : GizmoBaseC(source) {}

ParamGizmoC::~ParamGizmoC()
{
  // A snapshot's parameters belong to its source, so releasing them here would free objects still
  // in use.
  if (!is_snapshot())
    release_parameters();
}

void ParamGizmoC::release_parameters()
{
  for (ParameterC* parameter : m_parameters) {
    if (parameter)
      parameter->release();
  }
  m_parameters.clear();
}

ObjectRootC* ParamGizmoC::create()
{
  return new ParamGizmoC();
}

DataObjectC* ParamGizmoC::create(DataObjectC* source)
{
  return new ParamGizmoC(source);
}

int ParamGizmoC::copy(DataObjectC* other)
{
  ParamGizmoC* source = static_cast<ParamGizmoC*>(other);
  if (!source || source == this)
    return 0;
  GizmoBaseC::copy(other);
  if (!is_snapshot())
    release_parameters();
  // Cleared again because release_parameters did not run for a snapshot's borrowed list.
  m_parameters.clear();
  for (ParameterC* parameter : source->m_parameters) {
    if (!parameter)
      continue;
    ParameterC* copy = static_cast<ParameterC*>(parameter->duplicate());
    // A failed duplicate is left out, so the copy may hold fewer parameters than the source.
    if (!copy)
      continue;
    // The copy reports its changes to this gizmo, not to the one it was copied from.
    copy->set_parent(this);
    m_parameters.push_back(copy);
  }
  return 0;
}

int ParamGizmoC::restore(DataObjectC* other)
{
  ParamGizmoC* source = static_cast<ParamGizmoC*>(other);
  if (!source || source == this)
    return 0;
  GizmoBaseC::restore(other);
  // Pointers are shared, not duplicated; this is why a snapshot never releases its list.
  m_parameters = source->m_parameters;
  return 0;
}

int ParamGizmoC::save(ChunkWriterC* writer)
{
  writer->begin_chunk(CHUNK_BASE, 1);
  GizmoBaseC::save(writer);
  writer->end_chunk();
  for (ParameterC* parameter : m_parameters) {
    if (!parameter)
      continue;
    // The chunk id carries the parameter id (id 5 gives chunk 0x2005), and the type code written
    // first lets load refuse a parameter of another kind.
    writer->begin_chunk(CHUNK_PARAMETER + static_cast<uint32_t>(parameter->get_id()), 1);
    writer->write_u32(static_cast<uint32_t>(parameter->get_type()));
    parameter->save(writer);
    writer->end_chunk();
  }
  return writer->get_error();
}

int ParamGizmoC::load(ChunkReaderC* reader)
{
  return for_each_chunk(reader, [&](uint32_t id, uint32_t version) -> int {
    if (version == 1 && id == CHUNK_BASE)
      return GizmoBaseC::load(reader);
    // Other non-base chunks below 0x2000, and every chunk not of version 1, are skipped.
    if (version != 1 || id < CHUNK_PARAMETER)
      return READ_OK;
    for (ParameterC* parameter : m_parameters) {
      if (parameter && static_cast<uint32_t>(parameter->get_id()) + CHUNK_PARAMETER == id) {
        uint32_t type = 0;
        int result = reader->read_u32(type);
        // If the stored type differs, the read status is answered without loading, and the
        // parameter stays as it was.
        if (result == READ_OK && type == static_cast<uint32_t>(parameter->get_type()))
          result = parameter->load(reader);
        return result;
      }
    }
    return READ_OK;
  });
}

int ParamGizmoC::get_parameter_count()
{
  return static_cast<int>(m_parameters.size());
}

ParameterC* ParamGizmoC::get_parameter(int index)
{
  if (index < 0 || index >= get_parameter_count())
    return nullptr;
  return m_parameters[index];
}

void ParamGizmoC::add_parameter(ParameterC* parameter)
{
  if (parameter)
    m_parameters.push_back(parameter);
}

void ParamGizmoC::remove_parameter(int index)
{
  if (index < 0 || index >= get_parameter_count())
    return;
  m_parameters.erase(m_parameters.begin() + index);
}

ParameterC* ParamGizmoC::get_parameter_by_id(int id)
{
  for (ParameterC* parameter : m_parameters) {
    if (parameter && parameter->get_id() == id)
      return parameter;
  }
  return nullptr;
}
