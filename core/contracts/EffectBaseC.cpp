/*
 * Base state and behaviour shared by all effects: a name, flags and a time segment, with copy,
 * restore, save and load for them. The protected regular constructor creates the span, and the
 * destructor releases it unless the object is a snapshot, whose restore takes over the source's
 * span pointer. save and load must keep the same order: name, flags, then the span's chunks.
 */
#include "contracts/EffectBaseC.h"

#include "anim/ActiveSpanC.h"
#include "registry/WellKnownIds.h"
#include "stream/ChunkReaderC.h"
#include "stream/ChunkWriterC.h"

static const size_t MAX_NAME_LENGTH = 255;

EffectBaseC::EffectBaseC() : m_flags(EFFECT_DEFAULT_FLAGS), m_span(new ActiveSpanC()) {}

EffectBaseC::EffectBaseC(DataObjectC* source) : DataObjectC(source), m_flags(EFFECT_DEFAULT_FLAGS), m_span(nullptr) {}

EffectBaseC::~EffectBaseC()
{
  // A snapshot's span belongs to its source, so it is not released here.
  if (!is_snapshot())
    release_object(m_span);
}

int EffectBaseC::copy(DataObjectC* other)
{
  EffectBaseC* source = static_cast<EffectBaseC*>(other);
  if (!source || source == this)
    return 0;
  m_name = source->m_name;
  m_flags = source->m_flags;
  // A snapshot without a span gets none, and the span copy is then skipped.
  if (!m_span && !is_snapshot())
    m_span = new ActiveSpanC();
  if (m_span && source->m_span)
    m_span->copy(source->m_span);
  return 0;
}

int EffectBaseC::restore(DataObjectC* other)
{
  EffectBaseC* source = static_cast<EffectBaseC*>(other);
  if (!source || source == this)
    return 0;
  m_name = source->m_name;
  m_flags = source->m_flags;
  m_span = source->m_span;
  return 0;
}

int EffectBaseC::save(ChunkWriterC* writer)
{
  writer->write_string(m_name, MAX_NAME_LENGTH);
  writer->write_u32(m_flags);
  if (m_span)
    m_span->save(writer);
  return writer->get_error();
}

int EffectBaseC::load(ChunkReaderC* reader)
{
  std::string name;
  uint32_t flags = 0;
  reader->read_string(name);
  // A failed read returns before any field changes, so the previous name and flags stay.
  if (int result = reader->read_u32(flags))
    return result;
  m_name = name;
  m_flags = flags;
  // Without a span its chunks are not read and 0 is answered.
  return m_span ? m_span->load(reader) : 0;
}

void EffectBaseC::set_name(const char* name)
{
  // A null name is stored as empty.
  m_name = name ? name : "";
}

const char* EffectBaseC::get_name()
{
  return m_name.c_str();
}

ActiveSpanC* EffectBaseC::get_time_segment()
{
  return m_span;
}

SuperClassIdent EffectBaseC::get_super_class_id()
{
  return SC_EFFECT;
}

// The base ignores notifications; its parameters are unused.
int EffectBaseC::update_notify(int, int, int)
{
  return 0;
}
