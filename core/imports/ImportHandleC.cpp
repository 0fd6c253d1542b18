/*
 * Implements the entry of the import list as a plain holder of fields with accessors: a reference
 * count, a non-owned importable pointer, id, tag, parent index, flags and name. copy and restore
 * both copy every field, the importable pointer included, so a copy points at the same importable.
 * save and load leave the stream untouched and answer 0.
 */
#include "imports/ImportHandleC.h"

ImportHandleC::ImportHandleC()
    : m_reference_count(0), m_importable(nullptr), m_id(-1), m_tag(0), m_parent(-1), m_flags(0)
{
}

ImportHandleC::ImportHandleC(DataObjectC* source)
    : DataObjectC(source), m_reference_count(0), m_importable(nullptr), m_id(-1), m_tag(0), m_parent(-1), m_flags(0)
{
}

ObjectRootC* ImportHandleC::create()
{
  return new ImportHandleC();
}

DataObjectC* ImportHandleC::create(DataObjectC* source)
{
  return new ImportHandleC(source);
}

int ImportHandleC::copy(DataObjectC* other)
{
  ImportHandleC* source = static_cast<ImportHandleC*>(other);
  if (!source || source == this)
    return 0;
  m_reference_count = source->m_reference_count;
  m_importable = source->m_importable;
  m_id = source->m_id;
  m_tag = source->m_tag;
  m_parent = source->m_parent;
  m_flags = source->m_flags;
  m_name = source->m_name;
  return 0;
}

int ImportHandleC::restore(DataObjectC* other)
{
  // Identical to copy; nothing is duplicated.
  return ImportHandleC::copy(other);
}

int ImportHandleC::save(ChunkWriterC*)
{
  return 0;
}

int ImportHandleC::load(ChunkReaderC*)
{
  return 0;
}

ImportableBaseC* ImportHandleC::get_importable()
{
  return m_importable;
}

void ImportHandleC::set_importable(ImportableBaseC* importable)
{
  m_importable = importable;
}

int ImportHandleC::get_id()
{
  return m_id;
}

void ImportHandleC::set_id(int id)
{
  m_id = id;
}

void ImportHandleC::add_reference()
{
  // The count only rises here; reset_references and copy are the only other places it changes.
  ++m_reference_count;
}

void ImportHandleC::reset_references()
{
  m_reference_count = 0;
}

int ImportHandleC::get_reference_count()
{
  return m_reference_count;
}

int ImportHandleC::get_tag()
{
  return m_tag;
}

void ImportHandleC::set_tag(int tag)
{
  m_tag = tag;
}

int ImportHandleC::get_parent()
{
  return m_parent;
}

void ImportHandleC::set_parent(int parent)
{
  m_parent = parent;
}

const char* ImportHandleC::get_name()
{
  return m_name.c_str();
}

void ImportHandleC::set_name(const char* name)
{
  // A null name is stored as empty.
  m_name = name ? name : "";
}

