#pragma once
// GizmoTableEffectC: the skeleton of an effect that holds a fixed table of gizmos. The
// table names each gizmo once: its slot (the index get_gizmo answers it under) and the
// chunk it is stored in. From the table come the destructor (releases the gizmos unless the
// effect is a restore snapshot), copy (each gizmo copies the other's), restore (a snapshot
// takes over the other's gizmos), save and load (chunk 0x1000 the effect's base fields,
// then one chunk per gizmo, all of version 1), get_gizmo_count and get_gizmo. It also keeps
// the transform matrix and bounding box of the last evaluation, which get_transform_matrix
// and get_bbox answer, and initialize does nothing.
//
// It adds no virtual operation to EffectBaseC, so the plug-in interface is unchanged.
// Ownership: owns the gizmos put into its slots, unless it is a snapshot.
#include "contracts/EffectBaseC.h"
#include "EffectHelpers.h"
#include "math/Affine2C.h"
#include "math/Box2C.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

class FileParameterC;

class GizmoTableEffectC : public EffectBaseC {
public:
  ~GizmoTableEffectC() override;

  // Copies the base and asks each gizmo to copy the other's.
  int copy(DataObjectC* other) override;
  // Restores the base; a snapshot takes over the other's gizmos.
  int restore(DataObjectC* other) override;
  int save(ChunkWriterC* writer) override;
  int load(ChunkReaderC* reader) override;

  // The table's size (a snapshot not yet restored answers null for every slot).
  int get_gizmo_count() override;
  GizmoBaseC* get_gizmo(int index) override;
  int initialize(int reason, DeviceSetC* device_set, TimeBaseC* time_base) override;
  void get_bbox(Box2C& box) override;
  Affine2C get_transform_matrix() override;

protected:
  // The chunk ids of the slots, in slot order; every slot starts empty.
  GizmoTableEffectC(std::initializer_list<uint32_t> chunk_ids);
  // Snapshot: the same table, empty until restored.
  GizmoTableEffectC(DataObjectC* source, std::initializer_list<uint32_t> chunk_ids);

  // Puts a gizmo (owned from now on) into a slot; the constructors call it.
  void set_gizmo(int slot, GizmoBaseC* gizmo);
  // The gizmo of a slot as the class the effect put there (null while empty).
  template <class T> T* gizmo_at(int slot) const { return static_cast<T*>(m_gizmos[static_cast<size_t>(slot)].gizmo); }
  // The number of slots.
  int get_slot_count() const { return static_cast<int>(m_gizmos.size()); }

  // set_default_file of the effects: the file parameter sets the handle inside the edit
  // bracket; 0 without the parameter.
  int set_default_file_of(FileParameterC* parameter, int time, ImportHandleC* file);

  Affine2C m_matrix;
  Box2C m_bbox;

private:
  std::vector<StoredGizmo> m_gizmos;
};
