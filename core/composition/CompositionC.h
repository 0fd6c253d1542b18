#pragma once
// CompositionC: the scene of a document: layout size and background colour, timing values,
// named time labels and an ordered list of layers (index 0 on top). Owns its layers.
// Loading ignores the results of its layers (a layer that fails keeps what it read) and
// ends with the error of a field read of its own chunks.
#include "math/RgbaC.h"
#include "persist/DataObjectC.h"

#include <string>
#include <utility>
#include <vector>

class DeviceSetC;
class LayerTrackC;
class TimeBaseC;

class CompositionC : public DataObjectC {
public:
  // Compositions made inside another (nested scenes) carry time setting A 8 instead of 2.
  explicit CompositionC(bool has_parent = false);
  explicit CompositionC(DataObjectC* source);
  ~CompositionC() override;

  CompositionC* create() override;
  DataObjectC* create(DataObjectC* source) override;
  int copy(DataObjectC* other) override;
  int restore(DataObjectC* other) override;
  int save(ChunkWriterC* writer) override;
  int load(ChunkReaderC* reader) override;
  // Reads the composition's chunks but keeps the current settings chunk (0x1000).
  int load_keep_settings(ChunkReaderC* reader);

  int get_layer_count() const { return static_cast<int>(m_layers.size()); }
  // No range check, as callers iterate within get_layer_count.
  LayerTrackC* get_layer(int index) const { return m_layers[index]; }
  // Appends a layer and takes ownership.
  void add_layer(LayerTrackC* layer);

  int get_beats_per_minute() const { return m_beats_per_minute; }
  int get_time_setting_a() const { return m_time_setting_a; }
  int get_time_setting_b() const { return m_time_setting_b; }
  int get_beat_divisions() const { return m_beat_divisions; }
  int get_end_time() const { return m_end_time; }
  int get_layout_width() const { return m_layout_width; }
  int get_layout_height() const { return m_layout_height; }
  int get_layout_setting() const { return m_layout_setting; }
  const RgbaC& get_layout_color() const { return m_layout_color; }
  const char* get_name() const { return m_name.c_str(); }

  void set_name(const std::string& name) { m_name = name; }
  void set_timing(int beats_per_minute, int beat_divisions, int time_setting_a, int time_setting_b);
  void set_end_time(int ticks) { m_end_time = ticks; }
  void set_layout(int width, int height) { m_layout_width = width; m_layout_height = height; }
  void set_layout_setting(int setting) { m_layout_setting = setting; }
  void set_layout_color(const RgbaC& color) { m_layout_color = color; }

  // Removes every label with this time, then appends (time, name).
  void add_label(int time, const std::string& name);
  int get_label_count() const { return static_cast<int>(m_labels.size()); }
  int get_label_time(int index) const { return m_labels[index].first; }
  const char* get_label_name(int index) const { return m_labels[index].second.c_str(); }

  // initialize on every effect of every layer, in index order, null entries skipped.
  void initialize_effects(int reason, DeviceSetC* device_set, TimeBaseC* time_base);

  // Draws the composition at tick t: layers from the last index to the first; an active
  // layer passes t minus its offset to its effects (the one drawing order of the program,
  // used by the player and by nested scenes alike).
  void eval_layers(int t, DeviceSetC* device_set, TimeBaseC* time_base);

private:
  int load_chunks(ChunkReaderC* reader, bool keep_settings);
  void release_layers();

  std::vector<std::pair<int, std::string>> m_labels;
  std::string m_name;
  std::vector<LayerTrackC*> m_layers;
  int m_beats_per_minute;
  int m_time_setting_a;
  int m_time_setting_b;
  int m_beat_divisions;
  int m_end_time;
  int m_layout_width;
  int m_layout_height;
  int m_layout_setting;
  RgbaC m_layout_color;
};
