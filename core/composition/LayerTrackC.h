#pragma once
// LayerTrackC: a named group of effects on the timeline, switched on and off by its time
// segment. Owns its effects and its span; the owning composition is only pointed to.
// Effect 0 is drawn last, on top. Loading stops with result 5 at an effect whose class is
// missing (or is not an effect) and keeps the effects read before it.
#include "persist/DataObjectC.h"

#include <string>
#include <vector>

class ActiveSpanC;
class CompositionC;
class DeviceSetC;
class EffectBaseC;
class TimeBaseC;

class LayerTrackC : public DataObjectC {
public:
  explicit LayerTrackC(CompositionC* composition = nullptr);
  explicit LayerTrackC(DataObjectC* source);
  ~LayerTrackC() override;

  LayerTrackC* create() override;
  DataObjectC* create(DataObjectC* source) override;
  int copy(DataObjectC* other) override;
  int restore(DataObjectC* other) override;
  int save(ChunkWriterC* writer) override;
  int load(ChunkReaderC* reader) override;

  const char* get_name() const { return m_name.c_str(); }
  void set_name(const std::string& name) { m_name = name; }
  int get_flags() const { return m_flags; }
  void set_flags(int flags) { m_flags = flags; }
  int get_effect_count() const { return static_cast<int>(m_effects.size()); }
  // No range check, as callers iterate within get_effect_count.
  EffectBaseC* get_effect(int index) const { return m_effects[index]; }
  ActiveSpanC* get_time_segment() const { return m_span; }
  CompositionC* get_composition() const { return m_composition; }
  // Inserts the effect in front of all others (index 0) and takes ownership; returns
  // the new count - 1.
  int add_effect(EffectBaseC* effect);

  // Draws the active effects at layer-local time t, last index first.
  void eval_effects(int t, DeviceSetC* device_set, TimeBaseC* time_base);

private:
  void release_effects();

  std::string m_name;
  std::vector<EffectBaseC*> m_effects;
  int m_flags;
  ActiveSpanC* m_span;
  CompositionC* m_composition;
};
