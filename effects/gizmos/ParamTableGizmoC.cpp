/*
 * Keeps a fixed-size table of parameter pointers, indexed by parameter id, and handles their
 * ownership, copying, restoring and chunked storage. The concrete gizmo's constructor fills the
 * slots through set_parameter. save writes the base data chunk first, then one chunk for each
 * non-null parameter in the save order. load sends each incoming chunk back to its parameter by
 * searching the chunk id array. A snapshot built by the second constructor shares its source's
 * pointers through restore, so it skips releasing them when destroyed.
 */
#include "ParamTableGizmoC.h"

#include "params/ParameterC.h"
#include "stream/ChunkLoop.h"
#include "stream/ChunkWriterC.h"

#include <algorithm>

static const uint32_t CHUNK_BASE = 0x1000;

// Starts with count null slots; the concrete gizmo's constructor then fills them.
ParamTableGizmoC::ParamTableGizmoC(EffectBaseC* parent, const char* name, int id, int count,
                                   const uint32_t* chunk_ids, const int* save_order)
    : GizmoBaseC(parent, name, id), m_table(static_cast<size_t>(count), nullptr), m_chunk_ids(chunk_ids),
      m_save_order(save_order)
{
}

ParamTableGizmoC::ParamTableGizmoC(DataObjectC* source, int count, const uint32_t* chunk_ids, const int* save_order)
    : GizmoBaseC(source), m_table(static_cast<size_t>(count), nullptr), m_chunk_ids(chunk_ids),
      m_save_order(save_order)
{
}

ParamTableGizmoC::~ParamTableGizmoC()
{
  // A snapshot's slots point at its source's parameters, so releasing them here would free objects
  // the source still holds.
  if (is_snapshot())
    return;
  for (ParameterC*& parameter : m_table)
    release_object(parameter);
}

void ParamTableGizmoC::set_parameter(ParameterC* parameter)
{
  if (!parameter)
    return;
  const int id = parameter->get_id();
  // An id outside the table leaves no slot to own the parameter, so it is released here instead of
  // being dropped.
  if (id < 0 || id >= get_parameter_count()) {
    parameter->release();
    return;
  }
  // A second parameter for an occupied id releases the earlier one before taking its place.
  release_object(m_table[static_cast<size_t>(id)]);
  m_table[static_cast<size_t>(id)] = parameter;
}

int ParamTableGizmoC::copy(DataObjectC* other)
{
  // The cast assumes other is a table gizmo. Only slots present in both tables and holding the
  // same parameter type are copied, so a shorter source leaves the remaining slots as they were.
  ParamTableGizmoC* source = static_cast<ParamTableGizmoC*>(other);
  if (!source || source == this)
    return 0;
  GizmoBaseC::copy(other);
  const size_t count = std::min(m_table.size(), source->m_table.size());
  for (size_t i = 0; i < count; ++i) {
    ParameterC* mine = m_table[i];
    ParameterC* theirs = source->m_table[i];
    if (!mine || !theirs || mine->get_type() != theirs->get_type())
      continue;
    mine->copy(theirs);
    // The copied parameter keeps reporting to this gizmo.
    mine->set_parent(this);
  }
  return 0;
}

int ParamTableGizmoC::restore(DataObjectC* other)
{
  ParamTableGizmoC* source = static_cast<ParamTableGizmoC*>(other);
  if (!source || source == this)
    return 0;
  GizmoBaseC::restore(other);
  // A snapshot shares instead of copying: the vector assignment takes the source's size and
  // pointers.
  if (is_snapshot()) {
    m_table = source->m_table;
    return 0;
  }
  // An owner takes back the pointers of its own snapshot (they are its own already); from
  // any other gizmo it copies values, so that no parameter ends up with two owners.
  for (size_t i = 0; i < m_table.size() && i < source->m_table.size(); ++i) {
    // Example: when an owner restores from its own snapshot, every slot holds equal pointers and
    // nothing is copied.
    if (m_table[i] != source->m_table[i] && m_table[i] && source->m_table[i] &&
        m_table[i]->get_type() == source->m_table[i]->get_type())
      m_table[i]->copy(source->m_table[i]);
  }
  return 0;
}

int ParamTableGizmoC::save(ChunkWriterC* writer)
{
  writer->begin_chunk(CHUNK_BASE, m_chunk_version);
  GizmoBaseC::save(writer);
  writer->end_chunk();
  // The n-th chunk written belongs to id save_order[n], not to id n. A null slot writes no chunk,
  // so a later load leaves that parameter untouched.
  for (int n = 0; n < get_parameter_count(); ++n) {
    const int id = m_save_order[n];
    ParameterC* parameter = get_parameter(id);
    if (!parameter)
      continue;
    writer->begin_chunk(m_chunk_ids[id], m_chunk_version);
    parameter->save(writer);
    writer->end_chunk();
  }
  return writer->get_error();
}

int ParamTableGizmoC::load(ChunkReaderC* reader)
{
  return for_each_chunk(reader, [&](uint32_t chunk, uint32_t version) -> int {
    // A chunk of another version answers READ_OK, so it is passed over without failing the load.
    if (version != m_chunk_version)
      return READ_OK;
    if (chunk == CHUNK_BASE)
      return GizmoBaseC::load(reader);
    // Linear search of the id-to-chunk array; the first id whose chunk matches receives the data.
    for (int id = 0; id < get_parameter_count(); ++id) {
      if (m_chunk_ids[id] == chunk) {
        ParameterC* parameter = get_parameter(id);
        return parameter ? parameter->load(reader) : READ_OK;
      }
    }
    return READ_OK;
  });
}

int ParamTableGizmoC::get_parameter_count()
{
  return static_cast<int>(m_table.size());
}

ParameterC* ParamTableGizmoC::get_parameter(int index)
{
  // Negative and too-large indices answer null instead of reading past the table.
  if (index < 0 || index >= get_parameter_count())
    return nullptr;
  return m_table[static_cast<size_t>(index)];
}
