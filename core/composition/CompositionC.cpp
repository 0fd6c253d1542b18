/*
 * Implements the composition: settings, labels and layers, where a composition owns its layers and
 * a restore snapshot only shares them. copy duplicates every layer, while restore takes the layer
 * pointers themselves; that is why the destructor and copy release layers only when the object is
 * not a snapshot. save writes a settings chunk, a layout setting chunk, a colour chunk, one chunk
 * per layer and one per label, all version 1. load_chunks reads them back in any order through
 * for_each_chunk and sorts the labels by time at the end.
 */
#include "composition/CompositionC.h"

#include "anim/ActiveSpanC.h"
#include "composition/LayerTrackC.h"
#include "contracts/EffectBaseC.h"
#include "stream/ChunkLoop.h"
#include "stream/ChunkWriterC.h"
#include "stream/ValueStream.h"

#include <algorithm>

namespace {

const uint32_t CHUNK_SETTINGS = 0x1000;
const uint32_t CHUNK_LAYOUT_SETTING = 0x1001;
const uint32_t CHUNK_LAYOUT_COLOR = 0x1002;
const uint32_t CHUNK_LAYER = 0x2000;
const uint32_t CHUNK_LABEL = 0x3000;
const size_t MAX_NAME = 255;

} // namespace

// Defaults: 120 beats per minute, an end time of 20480 ticks, a 640 by 480 layout and opaque black
// (alpha 1).
CompositionC::CompositionC(bool has_parent)
    : m_beats_per_minute(120), m_time_setting_a(has_parent ? 8 : 2), m_time_setting_b(4), m_beat_divisions(4),
      m_end_time(20480), m_layout_width(640), m_layout_height(480), m_layout_setting(0),
      m_layout_color(0.0f, 0.0f, 0.0f, 1.0f)
{
}

CompositionC::CompositionC(DataObjectC* source) : CompositionC(false)
{
  m_source = source;
}

CompositionC::~CompositionC()
{
  if (!is_snapshot())
    release_layers();
}

void CompositionC::release_layers()
{
  for (LayerTrackC* layer : m_layers) {
    if (layer)
      layer->release();
  }
  m_layers.clear();
}

CompositionC* CompositionC::create()
{
  return new CompositionC();
}

DataObjectC* CompositionC::create(DataObjectC* source)
{
  return new CompositionC(source);
}

// Takes over everything but the end time and the layout size.
static void copy_settings(CompositionC* to, const CompositionC* from)
{
  to->set_name(from->get_name());
  to->set_timing(from->get_beats_per_minute(), from->get_beat_divisions(), from->get_time_setting_a(),
                 from->get_time_setting_b());
  to->set_layout_setting(from->get_layout_setting());
  to->set_layout_color(from->get_layout_color());
}

int CompositionC::copy(DataObjectC* other)
{
  CompositionC* from = static_cast<CompositionC*>(other);
  if (!from || from == this)
    return 0;
  copy_settings(this, from);
  m_labels = from->m_labels;
  if (!is_snapshot())
    release_layers();
  // The list is emptied even for a snapshot; its old entries are dropped without release because
  // it does not own them.
  m_layers.clear();
  for (LayerTrackC* layer : from->m_layers) {
    if (layer)
      m_layers.push_back(static_cast<LayerTrackC*>(layer->duplicate()));
  }
  return 0;
}

int CompositionC::restore(DataObjectC* other)
{
  CompositionC* from = static_cast<CompositionC*>(other);
  if (!from || from == this)
    return 0;
  copy_settings(this, from);
  m_labels = from->m_labels;
  // Shares the source's layer pointers instead of duplicating them; the end time and layout size
  // stay as they are.
  m_layers = from->m_layers;
  return 0;
}

void CompositionC::set_timing(int beats_per_minute, int beat_divisions, int time_setting_a, int time_setting_b)
{
  m_beats_per_minute = beats_per_minute;
  m_beat_divisions = beat_divisions;
  m_time_setting_a = time_setting_a;
  m_time_setting_b = time_setting_b;
}

void CompositionC::add_layer(LayerTrackC* layer)
{
  if (layer)
    m_layers.push_back(layer);
}

void CompositionC::add_label(int time, const std::string& name)
{
  // For example, with (10, "a") held, adding (10, "b") removes it and appends (10, "b") at the
  // end. The list stays in insertion order, and only loading sorts it by time.
  m_labels.erase(std::remove_if(m_labels.begin(), m_labels.end(),
                                [time](const std::pair<int, std::string>& l) { return l.first == time; }),
                 m_labels.end());
  m_labels.emplace_back(time, name);
}

void CompositionC::initialize_effects(int reason, DeviceSetC* device_set, TimeBaseC* time_base)
{
  for (LayerTrackC* layer : m_layers) {
    if (!layer)
      continue;
    for (int i = 0; i < layer->get_effect_count(); ++i) {
      if (EffectBaseC* effect = layer->get_effect(i))
        effect->initialize(reason, device_set, time_base);
    }
  }
}

void CompositionC::eval_layers(int t, DeviceSetC* device_set, TimeBaseC* time_base)
{
  // Runs from the last index down, so index 0 is drawn last and ends up on top.
  for (int i = get_layer_count() - 1; i >= 0; --i) {
    LayerTrackC* layer = m_layers[i];
    if (!layer)
      continue;
    ActiveSpanC* span = layer->get_time_segment();
    if (span && span->is_active(t))
      layer->eval_effects(t - span->get_offset(), device_set, time_base);
  }
}

int CompositionC::save(ChunkWriterC* writer)
{
  writer->begin_chunk(CHUNK_SETTINGS, 1);
  writer->write_string(m_name, MAX_NAME);
  // The order width, height, end time, beats per minute, divisions, setting B, setting A must
  // match the seven values load_chunks reads into v[0] to v[6].
  for (int value : {m_layout_width, m_layout_height, m_end_time, m_beats_per_minute, m_beat_divisions,
                    m_time_setting_b, m_time_setting_a})
    writer->write_i32(value);
  writer->end_chunk();

  writer->begin_chunk(CHUNK_LAYOUT_SETTING, 1);
  writer->write_i32(m_layout_setting);
  writer->end_chunk();

  writer->begin_chunk(CHUNK_LAYOUT_COLOR, 1);
  write_value(writer, m_layout_color);
  writer->end_chunk();

  for (LayerTrackC* layer : m_layers) {
    if (!layer)
      continue;
    writer->begin_chunk(CHUNK_LAYER, 1);
    layer->save(writer);
    writer->end_chunk();
  }
  for (const auto& label : m_labels) {
    writer->begin_chunk(CHUNK_LABEL, 1);
    writer->write_string(label.second, MAX_NAME);
    writer->write_i32(label.first);
    writer->end_chunk();
  }
  return writer->get_error();
}

int CompositionC::load(ChunkReaderC* reader)
{
  return load_chunks(reader, false);
}

int CompositionC::load_keep_settings(ChunkReaderC* reader)
{
  return load_chunks(reader, true);
}

int CompositionC::load_chunks(ChunkReaderC* reader, bool keep_settings)
{
  const int result = for_each_chunk(reader, [&](uint32_t id, uint32_t version) -> int {
    // Chunks of any other version are passed over with READ_OK, leaving their fields untouched.
    if (version != 1)
      return READ_OK;
    int field = READ_OK;
    // With keep_settings set, the settings chunk matches no branch and answers READ_OK.
    if (id == CHUNK_SETTINGS && !keep_settings) {
      std::string name;
      int32_t v[7] = {0, 0, 0, 0, 0, 0, 0};
      reader->read_string(name);
      for (int32_t& value : v)
        field = reader->read_i32(value);
      if (field == READ_OK) {
        m_name = name;
        m_layout_width = v[0];
        m_layout_height = v[1];
        m_end_time = v[2];
        m_beats_per_minute = v[3];
        m_beat_divisions = v[4];
        m_time_setting_b = v[5];
        m_time_setting_a = v[6];
      }
    } else if (id == CHUNK_LAYOUT_SETTING) {
      int32_t setting = 0;
      field = reader->read_i32(setting);
      if (field == READ_OK)
        m_layout_setting = setting;
    } else if (id == CHUNK_LAYOUT_COLOR) {
      RgbaC color;
      field = read_value(reader, color);
      if (field == READ_OK)
        m_layout_color = color;
    } else if (id == CHUNK_LAYER) {
      // Loaded layers are appended after any already held; the layer's own result does not reach
      // field.
      LayerTrackC* layer = new LayerTrackC(this);
      layer->load(reader); // a layer that fails part-way keeps what it read
      m_layers.push_back(layer);
    } else if (id == CHUNK_LABEL) {
      std::string name;
      int32_t time = 0;
      reader->read_string(name);
      field = reader->read_i32(time);
      if (field == READ_OK)
        add_label(time, name);
    }
    return field;
  });
  // On error the labels are left unsorted and the error is answered.
  if (result != READ_OK)
    return result;
  // Stable sorting puts the labels in time order for get_label_time and get_label_name.
  std::stable_sort(m_labels.begin(), m_labels.end(),
                   [](const std::pair<int, std::string>& a, const std::pair<int, std::string>& b) {
                     return a.first < b.first;
                   });
  return READ_OK;
}
