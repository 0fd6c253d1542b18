#pragma once
// AnimTcbKeyC: a numeric key of n components (0 to 4): values, in- and out-tangents,
// easing and the Kochanek-Bartels tension, continuity and bias.
//
// Ownership: the component data is part of the key. Failure: load answers READ_SHORT for a
// stored component count above the key's, or the stream's result code; a record of an
// unknown version is left unread.
#include "anim/AnimKeyC.h"

static const int TCB_MAX_COMPONENTS = 4;

class AnimTcbKeyC : public AnimKeyC {
public:
  explicit AnimTcbKeyC(int component_count = 0);
  explicit AnimTcbKeyC(DataObjectC* source);

  ObjectRootC* create() override;
  DataObjectC* create(DataObjectC* source) override;
  int copy(DataObjectC* other) override;
  int restore(DataObjectC* other) override;
  int save(ChunkWriterC* writer) override;
  int load(ChunkReaderC* reader) override;

  // Virtual operation order is part of the plug-in module interface; do not reorder.
  virtual float get_ease_in();
  virtual float get_ease_out();
  virtual float get_tension();
  virtual float get_continuity();
  virtual float get_bias();
  virtual void set_ease_in(float value);
  virtual void set_ease_out(float value);
  virtual void set_tension(float value);
  virtual void set_continuity(float value);
  virtual void set_bias(float value);
  // Copy n floats out / in (n = the key's component count).
  virtual void get_value(float* values);
  virtual void set_value(const float* values);
  virtual void get_in_tangent(float* values);
  virtual void set_in_tangent(const float* values);
  virtual void get_out_tangent(float* values);
  virtual void set_out_tangent(const float* values);

  int get_count() const { return m_count; }
  // Component i of the value / tangents; 0 for components the key does not have.
  float value_at(int i) const { return i >= 0 && i < m_count ? m_data[i] : 0.0f; }
  float in_tangent_at(int i) const { return i >= 0 && i < m_count ? m_data[m_count + i] : 0.0f; }
  float out_tangent_at(int i) const { return i >= 0 && i < m_count ? m_data[2 * m_count + i] : 0.0f; }
  void set_in_tangent_at(int i, float v) { if (i >= 0 && i < m_count) m_data[m_count + i] = v; }
  void set_out_tangent_at(int i, float v) { if (i >= 0 && i < m_count) m_data[2 * m_count + i] = v; }
  // Reads the record; see AnimKeyC::read_record.
  int read_record(ChunkReaderC* reader, bool* was_read);

protected:
  // values [0, n), in-tangents [n, 2n), out-tangents [2n, 3n)
  float m_data[3 * TCB_MAX_COMPONENTS];
  int m_count;
  float m_ease_in;
  float m_ease_out;
  float m_tension;
  float m_continuity;
  float m_bias;
};
