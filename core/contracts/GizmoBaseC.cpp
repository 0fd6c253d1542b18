/*
 * Keeps a gizmo's name, flags, numeric id and the parent effect it does not own, and passes
 * parameter change notices on to that parent tagged with the gizmo's id. copy moves name, flags
 * and id but never the parent; restore moves the parent as well. save and load share one order,
 * the name and then the flags, written straight into the current chunk.
 */
#include "contracts/GizmoBaseC.h"

#include "contracts/EffectBaseC.h"
#include "stream/ChunkReaderC.h"
#include "stream/ChunkWriterC.h"

static const size_t MAX_NAME_LENGTH = 255;

GizmoBaseC::GizmoBaseC() : m_flags(GIZMO_DEFAULT_FLAGS), m_id(0), m_parent(nullptr) {}

// A null name is stored as empty.
GizmoBaseC::GizmoBaseC(EffectBaseC* parent, const char* name, int id)
    : m_name(name ? name : ""), m_flags(GIZMO_DEFAULT_FLAGS), m_id(id), m_parent(parent)
{
}

// Snapshot construction: id 0 and no parent until restore sets them.
GizmoBaseC::GizmoBaseC(DataObjectC* source) : DataObjectC(source), m_flags(GIZMO_DEFAULT_FLAGS), m_id(0), m_parent(nullptr)
{
}

int GizmoBaseC::copy(DataObjectC* other)
{
  GizmoBaseC* source = static_cast<GizmoBaseC*>(other);
  if (!source || source == this)
    return 0;
  m_name = source->m_name;
  m_flags = source->m_flags;
  m_id = source->m_id;
  return 0;
}

int GizmoBaseC::restore(DataObjectC* other)
{
  GizmoBaseC* source = static_cast<GizmoBaseC*>(other);
  if (!source || source == this)
    return 0;
  // The qualified call runs only the base copy, never a subclass override, so only the base fields
  // are taken here.
  GizmoBaseC::copy(other);
  m_parent = source->m_parent;
  return 0;
}

int GizmoBaseC::save(ChunkWriterC* writer)
{
  writer->write_string(m_name, MAX_NAME_LENGTH);
  // The answer is the result of the flags write.
  return writer->write_u32(m_flags);
}

int GizmoBaseC::load(ChunkReaderC* reader)
{
  std::string name;
  uint32_t flags = 0;
  reader->read_string(name);
  // A failed read returns before the name and flags change.
  if (int result = reader->read_u32(flags))
    return result;
  m_name = name;
  m_flags = flags;
  return 0;
}

const char* GizmoBaseC::get_name()
{
  return m_name.c_str();
}

void GizmoBaseC::set_name(const char* name)
{
  // A null name is stored as empty.
  m_name = name ? name : "";
}

int GizmoBaseC::update_notify(int parameter_id, int time)
{
  // Gizmo id 3 notified for parameter 7 at time 50 calls the parent's update_notify(3, 7, 50).
  return m_parent ? m_parent->update_notify(m_id, parameter_id, time) : 0;
}

int GizmoBaseC::get_id()
{
  return m_id;
}

void GizmoBaseC::set_id(int id)
{
  m_id = id;
}

EffectBaseC* GizmoBaseC::get_parent()
{
  return m_parent;
}

