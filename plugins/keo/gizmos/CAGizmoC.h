#pragma once
// CAGizmoC: the custom attributes of one scene item: a gizmo named after the item holding
// animatable parameters of any kind in the order they were added. Unlike the fixed gizmos
// it stores each parameter with its kind, name and style, and creates the parameters when
// it loads. Stored as one chunk 0x2000 + id per parameter (type code, name, style, then
// the parameter's record) and finally chunk 0x1000 with the gizmo's base record, all
// version 1.
//
// Ownership: owns its parameters (as ParamGizmoC; a restore snapshot shares them).
// Failure: load answers the first read error; parameter chunks of unknown type codes are
// skipped; parameters read so far stay.
#include "params/ParamGizmoC.h"

class CAGizmoC : public ParamGizmoC {
public:
  explicit CAGizmoC(const char* name = "");
  explicit CAGizmoC(DataObjectC* source);

  ObjectRootC* create() override;
  DataObjectC* create(DataObjectC* source) override;
  // Copies the base, then every parameter from the other's parameter at the same index.
  int copy(DataObjectC* other) override;
  int save(ChunkWriterC* writer) override;
  int load(ChunkReaderC* reader) override;
  // Appends with the id equal to the count before adding and this gizmo as parent; ignores
  // null.
  void add_parameter(ParameterC* parameter) override;

  // A parameter of a stored type code as loading creates it (null for unknown codes).
  static ParameterC* create_parameter(GizmoBaseC* parent, int type, const char* name, int id, uint32_t style);
};
