#pragma once
// The operations of a test's own importable that holds and stores nothing: copies, stream
// operations and initialisation do nothing, it lasts forever and names no default effect.
// The derived class gives its file name, class id and name, and its family's operations.
#include "imports/ImportableBaseC.h"
#include "registry/WellKnownIds.h"

template <class Base>
class TestImportableC : public Base {
public:
  int copy(DataObjectC*) override { return 0; }
  int restore(DataObjectC*) override { return 0; }
  int save(ChunkWriterC*) override { return 0; }
  int load(ChunkReaderC*) override { return 0; }
  int initialize(int, DeviceSetC*, TimeBaseC*) override { return 0; }
  const char* get_info() override { return ""; }
  int eval_state(int, DeviceSetC*, TimeBaseC*) override { return 0; }
  int get_duration(TimeBaseC*) override { return -1; }
  float get_start_label(TimeBaseC*) override { return 0.0f; }
  float get_end_label(TimeBaseC*) override { return 0.0f; }
  ClassIdentC get_default_effect() override { return ClassIdentC(0, 0); }
};
