#pragma once
// IntParameterC: an integer parameter, optionally a labelled choice list (labels kept in
// ascending value order). Type code 1; animated through a CTRL_KIND_INT controller. The
// shared body is NumericParameterC.
//
// Ownership and failure: as ParameterC.
#include "params/NumericParameterC.h"

#include <string>
#include <utility>
#include <vector>

class IntParameterC : public NumericParameterC<IntParameterTraits> {
public:
  IntParameterC();
  IntParameterC(GizmoBaseC* parent, const char* name, int default_value, int id, uint32_t style, bool animatable,
                int min, int max, int increment);
  explicit IntParameterC(DataObjectC* source);

  ObjectRootC* create() override;
  DataObjectC* create(DataObjectC* source) override;
  int copy(DataObjectC* other) override;
  int restore(DataObjectC* other) override;
  int save(ChunkWriterC* writer) override;
  int load(ChunkReaderC* reader) override;
  // Saturates to the int range; NaN is 0.
  void set_increment(float increment) override;

  // Virtual operation order is part of the plug-in module interface; do not reorder.
  virtual void set_min_max(int min, int max);
  virtual int get_min();
  virtual int get_max();
  virtual void clear_labels();
  virtual void add_label(int value, const std::string& text);
  virtual void add_label(int value, const char* text);
  virtual int get_label_count();
  // Null / 0 for an index out of range.
  virtual const char* get_label_name(int index);
  virtual int get_label_value(int index);
  virtual void remove_label(int value);
  virtual int set_val(int time, int value);
  virtual void get_val(int time, int& value);

  int get_value(int time) { int v = 0; get_val(time, v); return v; }

private:
  std::vector<std::pair<int, std::string>> m_labels;
};
