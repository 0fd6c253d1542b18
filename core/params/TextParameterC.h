#pragma once
// TextParameterC: a text parameter. Type code 6; has no controller and is never animated.
//
// Ownership: owns its text. Failure: as ParameterC; texts are stored cut to 1024 characters.
#include "params/ParameterC.h"

#include <string>

class TextParameterC : public ParameterC {
public:
  TextParameterC();
  TextParameterC(GizmoBaseC* parent, const char* name, const char* default_value, int id, uint32_t style);
  explicit TextParameterC(DataObjectC* source);

  ObjectRootC* create() override;
  DataObjectC* create(DataObjectC* source) override;
  int copy(DataObjectC* other) override;
  int restore(DataObjectC* other) override;
  int save(ChunkWriterC* writer) override;
  int load(ChunkReaderC* reader) override;
  int get_type() override;
  void set_increment(float increment) override;
  float get_increment() override;
  bool get_min_max(float* min, float* max) override;

  // Virtual operation order is part of the plug-in module interface; do not reorder.
  virtual int set_val(int time, const char* text);
  // Copies the text into the buffer like strncpy (no terminator when the text fills it)
  // when one is given; answers the parameter's own text.
  virtual const char* get_val(int time, char* buffer, int buffer_length);

private:
  std::string m_value;
};
