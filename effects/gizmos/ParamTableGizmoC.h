#pragma once
// ParamTableGizmoC: a gizmo with a fixed table of parameters whose index is their id (the
// Render, Border and Blur gizmos). Each parameter is stored in a chunk of its own id
// (version 2 unless the concrete gizmo sets another), in an order the concrete gizmo fixes;
// the gizmo's base data goes first into chunk 0x1000 of the same version. It adds no virtual operation to GizmoBaseC.
//
// Ownership: owns its parameters and releases them, unless it is a restore snapshot, which
// shares its source's. Failure: load answers the first stream error other than 0 or 1;
// unknown chunk ids and versions are skipped; a parameter absent from the stream keeps its
// value.
#include "contracts/GizmoBaseC.h"

#include <cstdint>
#include <vector>

class ParameterC;

class ParamTableGizmoC : public GizmoBaseC {
public:
  ~ParamTableGizmoC() override;

  // Copies the base fields, then each parameter from the other's parameter of the same id.
  int copy(DataObjectC* other) override;
  // Copies the base fields and takes over the other's parameter pointers.
  int restore(DataObjectC* other) override;
  int save(ChunkWriterC* writer) override;
  int load(ChunkReaderC* reader) override;
  int get_parameter_count() override;
  // The parameter whose id is the index; null for other indices.
  ParameterC* get_parameter(int index) override;

protected:
  // chunk_ids[id] is the chunk of parameter id; save_order lists the ids in stored order.
  // Both arrays have `count` entries and outlive the gizmo.
  ParamTableGizmoC(EffectBaseC* parent, const char* name, int id, int count, const uint32_t* chunk_ids,
                   const int* save_order);
  // Snapshot: no parameters of its own.
  ParamTableGizmoC(DataObjectC* source, int count, const uint32_t* chunk_ids, const int* save_order);

  // Stores the parameter under its id; the constructor of the concrete gizmo calls it once
  // per id.
  void set_parameter(ParameterC* parameter);
  // The version of every chunk the gizmo writes and reads.
  void set_chunk_version(uint32_t version) { m_chunk_version = version; }

  std::vector<ParameterC*> m_table;

private:
  const uint32_t* m_chunk_ids;
  const int* m_save_order;
  uint32_t m_chunk_version = 2;
};
