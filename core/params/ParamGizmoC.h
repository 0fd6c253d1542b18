#pragma once
// ParamGizmoC: the ready-made gizmo holding an ordered list of parameters. Stored as chunk
// 0x1000 (name, flags) and one chunk 0x2000 + id per parameter (type code, then the
// parameter's chunks). Loading only overwrites parameters that exist, matched by id and type.
//
// Ownership: owns its parameters and releases them, unless it is a restore snapshot, which
// shares its source's. Failure: load answers the first stream error other than 0 or 1;
// chunks without a matching parameter, or of another type, are skipped.
#include "contracts/GizmoBaseC.h"

#include <vector>

class ParamGizmoC : public GizmoBaseC {
public:
  ParamGizmoC();
  ParamGizmoC(EffectBaseC* parent, const char* name, int id);
  explicit ParamGizmoC(DataObjectC* source);
  ~ParamGizmoC() override;

  ObjectRootC* create() override;
  DataObjectC* create(DataObjectC* source) override;
  // Copies the base and replaces the list with duplicates of the other's parameters (which
  // then report to this gizmo).
  int copy(DataObjectC* other) override;
  // Restores the base (parent included) and takes over the other's parameter pointers.
  int restore(DataObjectC* other) override;
  int save(ChunkWriterC* writer) override;
  int load(ChunkReaderC* reader) override;
  int get_parameter_count() override;
  ParameterC* get_parameter(int index) override;

  // Virtual operation order is part of the plug-in module interface; do not reorder.
  // Appends; ignores null. The gizmo owns the parameter from then on.
  virtual void add_parameter(ParameterC* parameter);
  // Removes without releasing (the caller owns it then); ignores indices out of range.
  virtual void remove_parameter(int index);
  virtual ParameterC* get_parameter_by_id(int id);

protected:
  void release_parameters();

  std::vector<ParameterC*> m_parameters;
};
