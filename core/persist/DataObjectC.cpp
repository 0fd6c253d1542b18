/*
 * Builds duplicates and restore snapshots from each kind's create, copy and restore operations,
 * and keeps the slot for the object's undo recorder, which EditBracket swaps around a change.
 */
#include "persist/DataObjectC.h"

#include "persist/UndoRecorderC.h"

DataObjectC* DataObjectC::duplicate()
{
  DataObjectC* object = static_cast<DataObjectC*>(create());
  if (object)
    object->copy(this);
  return object;
}

DataObjectC* DataObjectC::clone()
{
  // create(this) makes a snapshot that shares this object's sub-objects; restore then fills in its
  // values.
  DataObjectC* object = create(this);
  if (object)
    object->restore(this);
  return object;
}

DataObjectC* DataObjectC::get_source()
{
  return m_source;
}

UndoRecorderC* DataObjectC::begin_editing(UndoRecorderC* recorder)
{
  UndoRecorderC* previous = m_undo;
  m_undo = recorder;
  // The snapshot is taken before any change, so the recorder holds the earlier state.
  if (recorder)
    recorder->add_snapshot(clone());
  return previous;
}

void DataObjectC::set_undo(UndoRecorderC* recorder)
{
  m_undo = recorder;
}

UndoRecorderC* DataObjectC::get_undo()
{
  return m_undo;
}

EditBracket::EditBracket(DataObjectC* target, UndoRecorderC* recorder) : m_target(target), m_previous(nullptr)
{
  if (m_target)
    m_previous = m_target->begin_editing(recorder);
}

EditBracket::~EditBracket()
{
  if (m_target)
    m_target->set_undo(m_previous);
}
