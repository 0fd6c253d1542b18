/*
 * Holds a layer's effects in draw order together with its time span, draws the active ones each
 * frame and stores everything as chunks. save writes one header chunk and then one chunk per
 * effect, last effect first. load walks the chunks, restores the header, creates each effect
 * through the reader's class registry and passes it to add_effect, which puts it in front and so
 * brings back the saved order. copy duplicates the effects and the span; restore only takes over
 * the source's pointers, so the destructor releases effects and span only when the layer is not a
 * snapshot.
 */
#include "composition/LayerTrackC.h"

#include "anim/ActiveSpanC.h"
#include "contracts/EffectBaseC.h"
#include "persist/UndoRecorderC.h"
#include "registry/ClassDescC.h"
#include "registry/ClassRegistryC.h"
#include "stream/ChunkLoop.h"
#include "stream/ChunkWriterC.h"
#include "stream/ValueStream.h"

#include <cstdio>

namespace {

// Chunk ids: the header chunk holds name, flags and the span; each effect chunk holds class id,
// class name and the effect's own data. Both are written as version 1.
const uint32_t CHUNK_HEADER = 0x1000;
const uint32_t CHUNK_EFFECT = 0x2000;
// Length limit passed to write_string for the layer name and the effect class names.
const size_t MAX_NAME = 255;

} // namespace

// Editor-side construction: the layer gets its own span, so save and load always have one to work
// with.
LayerTrackC::LayerTrackC(CompositionC* composition)
    : m_flags(0x14), m_span(new ActiveSpanC()), m_composition(composition)
{
}

// Snapshot construction: no span and no composition until restore fills them with the source's
// pointers.
LayerTrackC::LayerTrackC(DataObjectC* source)
    : DataObjectC(source), m_flags(0x14), m_span(nullptr), m_composition(nullptr)
{
}

LayerTrackC::~LayerTrackC()
{
  // A snapshot shares its effects and span with its source, so releasing them here would free
  // objects still in use.
  if (!is_snapshot()) {
    release_effects();
    release_object(m_span);
  }
}

void LayerTrackC::release_effects()
{
  for (EffectBaseC* effect : m_effects) {
    if (effect)
      effect->release();
  }
  m_effects.clear();
}

LayerTrackC* LayerTrackC::create()
{
  // The cast selects the composition constructor; a bare nullptr would match both single-pointer
  // constructors.
  return new LayerTrackC(static_cast<CompositionC*>(nullptr));
}

DataObjectC* LayerTrackC::create(DataObjectC* source)
{
  return new LayerTrackC(source);
}

int LayerTrackC::copy(DataObjectC* other)
{
  LayerTrackC* from = static_cast<LayerTrackC*>(other);
  if (!from || from == this)
    return 0;
  m_name = from->m_name;
  m_flags = from->m_flags;
  // Existing effects are released only when this layer owns them; a snapshot's vector is only
  // cleared.
  if (!is_snapshot())
    release_effects();
  m_effects.clear();
  // Null entries are dropped, so the copy can hold fewer effects than the source; the order is
  // kept.
  for (EffectBaseC* effect : from->m_effects) {
    if (effect)
      m_effects.push_back(static_cast<EffectBaseC*>(effect->duplicate()));
  }
  // A layer built as a snapshot has no span yet, so one is made before the source's values are
  // copied in.
  if (!m_span)
    m_span = new ActiveSpanC();
  if (from->m_span)
    m_span->copy(from->m_span);
  m_composition = from->m_composition;
  return 0;
}

int LayerTrackC::restore(DataObjectC* other)
{
  LayerTrackC* from = static_cast<LayerTrackC*>(other);
  if (!from || from == this)
    return 0;
  m_name = from->m_name;
  m_flags = from->m_flags;
  // Nothing is duplicated: the effects, the span and the composition stay the source's objects.
  m_effects = from->m_effects;
  m_span = from->m_span;
  m_composition = from->m_composition;
  return 0;
}

int LayerTrackC::add_effect(EffectBaseC* effect)
{
  // A null effect changes nothing; the answer is then the current count minus 1, so -1 on an empty
  // layer.
  if (!effect)
    return get_effect_count() - 1;
  // The new effect becomes index 0: adding C to [A, B] gives [C, A, B] and returns 2.
  m_effects.insert(m_effects.begin(), effect);
  if (m_undo)
    m_undo->record_object(effect, UNDO_ADDED);
  return get_effect_count() - 1;
}

void LayerTrackC::eval_effects(int t, DeviceSetC* device_set, TimeBaseC* time_base)
{
  // Last index first, so effect 0 is drawn last. Effects without a span, or inactive at t, are
  // skipped; an active one is evaluated relative to its span's offset, e.g. t = 120 with offset
  // 100 evaluates at 20.
  for (int i = get_effect_count() - 1; i >= 0; --i) {
    EffectBaseC* effect = m_effects[i];
    if (!effect)
      continue;
    ActiveSpanC* span = effect->get_time_segment();
    if (span && span->is_active(t))
      effect->eval_state(t - span->get_offset(), device_set, time_base);
  }
}

int LayerTrackC::save(ChunkWriterC* writer)
{
  writer->begin_chunk(CHUNK_HEADER, 1);
  writer->write_string(m_name, MAX_NAME);
  writer->write_i32(m_flags);
  // The span's chunks are nested inside the header chunk; load reads them right after the flags.
  if (m_span)
    m_span->save(writer);
  writer->end_chunk();
  // Last to first: loading inserts each effect in front, which restores the order.
  for (int i = get_effect_count() - 1; i >= 0; --i) {
    EffectBaseC* effect = m_effects[i];
    if (!effect)
      continue;
    writer->begin_chunk(CHUNK_EFFECT, 1);
    // The class id comes first so load can look it up in the registry; the class name only labels
    // load errors, and a null name is stored as empty.
    write_value(writer, effect->get_class_id());
    writer->write_string(std::string(effect->get_class_name() ? effect->get_class_name() : ""), MAX_NAME);
    effect->save(writer);
    writer->end_chunk();
  }
  // The writer's error state after all chunks is the answer.
  return writer->get_error();
}

// Creates the effect of a stored class, or adds the load error text and answers null.
static EffectBaseC* create_effect(ChunkReaderC* reader, const ClassIdentC& id, const std::string& class_name)
{
  // Hex text of the two id words, appended to both error messages.
  char ids[64];
  std::snprintf(ids, sizeof(ids), " (0x%08x, 0x%08x)", id.a, id.b);
  ClassRegistryC* registry = reader->get_registry();
  PluginClass::ClassDescC* descriptor = registry ? registry->find_class(id) : nullptr;
  // A registered class of another type is rejected; an unknown id, or a reader without a registry,
  // leaves the descriptor null and ends in the "cannot be created" error.
  if (descriptor && descriptor->get_class_type() != CLASS_TYPE_EFFECT) {
    reader->add_error(("Load Layer: Effect " + class_name + ids + " is not an effect.").c_str());
    return nullptr;
  }
  ObjectRootC* object = descriptor ? descriptor->create_instance() : nullptr;
  if (!object) {
    reader->add_error(("Load Layer: Effect " + class_name + ids + "cannot be created. Propably missing DLL.").c_str());
    return nullptr;
  }
  return static_cast<EffectBaseC*>(object);
}

int LayerTrackC::load(ChunkReaderC* reader)
{
  return for_each_chunk(reader, [&](uint32_t id, uint32_t version) -> int {
    // Chunks of any other version are skipped and count as success.
    if (version != 1)
      return READ_OK;
    if (id == CHUNK_HEADER) {
      std::string name;
      int32_t flags = 0;
      reader->read_string(name);
      // A failed flags read ends this chunk with its result before the layer's name and flags
      // change.
      if (int field = reader->read_i32(flags))
        return field;
      m_name = name;
      m_flags = flags;
      // A layer built as a snapshot has no span yet.
      if (!m_span)
        m_span = new ActiveSpanC();
      return m_span->load(reader);
    }
    if (id == CHUNK_EFFECT) {
      ClassIdentC class_id;
      std::string class_name;
      read_value(reader, class_id);
      if (int field = reader->read_string(class_name))
        return field;
      EffectBaseC* effect = create_effect(reader, class_id, class_name);
      // This result ends the load at this effect; the effects added before it stay in the layer.
      if (!effect)
        return READ_SHORT;
      const int field = effect->load(reader);
      // Added even when its own load failed, so the layer owns it and releases it later. Loading
      // saved [A, B, C] reads C, then B, then A: [C], [B, C], [A, B, C].
      add_effect(effect);
      // The composition does not look at a layer's result: an effect that could not be
      // loaded must end the load through the reader.
      if (field != READ_OK && field != READ_NO_CHUNK)
        reader->record_error(field);
      return field;
    }
    // Chunk ids other than the two above are ignored.
    return READ_OK;
  });
}
