/*
 * Implements the table-driven effect. Both constructors build one empty slot per chunk id, and
 * set_gizmo fills the slots. Save, load, copy, restore, get_gizmo and the destructor all walk that
 * one vector, so a gizmo's slot index and its chunk position are the same. m_bbox and m_matrix are
 * answered exactly as the subclass last stored them.
 */
#include "GizmoTableEffectC.h"

#include "contracts/GizmoBaseC.h"
#include "params/FileParameterC.h"

GizmoTableEffectC::GizmoTableEffectC(std::initializer_list<uint32_t> chunk_ids)
{
  // Slots keep the order of the initializer list, which is also the order in which
  // save_effect_chunks writes the chunks.
  for (uint32_t id : chunk_ids)
    m_gizmos.push_back(StoredGizmo{id, nullptr});
}

GizmoTableEffectC::GizmoTableEffectC(DataObjectC* source, std::initializer_list<uint32_t> chunk_ids)
    : EffectBaseC(source)
{
  for (uint32_t id : chunk_ids)
    m_gizmos.push_back(StoredGizmo{id, nullptr});
}

GizmoTableEffectC::~GizmoTableEffectC()
{
  // A snapshot's slots hold the pointers restore copied from the other effect, so it must not
  // release them.
  if (is_snapshot())
    return;
  for (StoredGizmo& slot : m_gizmos)
    release_object(slot.gizmo);
}

void GizmoTableEffectC::set_gizmo(int slot, GizmoBaseC* gizmo)
{
  // The slot must be below the number of chunk ids the constructor was given.
  m_gizmos[static_cast<size_t>(slot)].gizmo = gizmo;
}

int GizmoTableEffectC::copy(DataObjectC* other)
{
  GizmoTableEffectC* source = static_cast<GizmoTableEffectC*>(other);
  // The cast assumes the other object is a GizmoTableEffectC; a null other or the effect itself
  // answers 0 and changes nothing.
  if (!source || source == this)
    return 0;
  EffectBaseC::copy(other);
  // Only slots that both tables have are visited, and a slot that is empty on either side is
  // skipped.
  for (size_t i = 0; i < m_gizmos.size() && i < source->m_gizmos.size(); ++i) {
    GizmoBaseC* mine = m_gizmos[i].gizmo;
    GizmoBaseC* theirs = source->m_gizmos[i].gizmo;
    if (mine && theirs)
      mine->copy(theirs);
  }
  return 0;
}

int GizmoTableEffectC::restore(DataObjectC* other)
{
  GizmoTableEffectC* source = static_cast<GizmoTableEffectC*>(other);
  if (!source || source == this)
    return 0;
  EffectBaseC::restore(other);
  // An owner restored from its own snapshot already holds these gizmos.
  if (is_snapshot()) {
    // Pointers are shared here, not copied; the destructor's snapshot check keeps them from being
    // released twice.
    for (size_t i = 0; i < m_gizmos.size() && i < source->m_gizmos.size(); ++i)
      m_gizmos[i].gizmo = source->m_gizmos[i].gizmo;
  }
  return 0;
}

int GizmoTableEffectC::save(ChunkWriterC* writer)
{
  return save_effect_chunks(this, writer, m_gizmos.data(), get_slot_count());
}

int GizmoTableEffectC::load(ChunkReaderC* reader)
{
  return load_effect_chunks(this, reader, m_gizmos.data(), get_slot_count());
}

int GizmoTableEffectC::get_gizmo_count()
{
  return get_slot_count();
}

GizmoBaseC* GizmoTableEffectC::get_gizmo(int index)
{
  // An index that is negative or past the table answers null instead of reading outside the
  // vector.
  return index >= 0 && index < get_slot_count() ? m_gizmos[static_cast<size_t>(index)].gizmo : nullptr;
}

int GizmoTableEffectC::initialize(int, DeviceSetC*, TimeBaseC*)
{
  return 0;
}

void GizmoTableEffectC::get_bbox(Box2C& box)
{
  box = m_bbox;
}

Affine2C GizmoTableEffectC::get_transform_matrix()
{
  return m_matrix;
}

int GizmoTableEffectC::set_default_file_of(FileParameterC* parameter, int time, ImportHandleC* file)
{
  if (!parameter)
    return 0;
  EditBracket bracket(parameter, get_undo());
  return parameter->set_file(time, file);
}
