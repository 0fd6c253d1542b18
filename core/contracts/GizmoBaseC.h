#pragma once
// GizmoBaseC: a named group of parameters inside an effect. Concrete gizmos define how the
// parameters are held (ParamGizmoC keeps a list).
//
// Ownership: the parent effect is not owned. Failure: save/load of the base write and read
// the name and flags directly into the current chunk and answer the stream's result code.
#include "persist/DataObjectC.h"

#include <cstdint>
#include <string>

class EffectBaseC;
class ParameterC;

static const uint32_t GIZMO_DEFAULT_FLAGS = 0x40;

class GizmoBaseC : public DataObjectC {
public:
  // Copies name, flags and id.
  int copy(DataObjectC* other) override;
  // Copies name, flags and id and takes over the parent pointer.
  int restore(DataObjectC* other) override;
  // Name (at most 255 characters), then flags u32.
  int save(ChunkWriterC* writer) override;
  int load(ChunkReaderC* reader) override;

  // Virtual operation order is part of the plug-in module interface; do not reorder.
  virtual const char* get_name();
  virtual void set_name(const char* name);
  virtual int get_parameter_count() = 0;
  // Null for an index out of range.
  virtual ParameterC* get_parameter(int index) = 0;
  // Forwards to the parent effect's update_notify (gizmo id, parameter id, time); 0 without
  // a parent.
  virtual int update_notify(int parameter_id, int time);
  virtual int get_id();
  virtual void set_id(int id);
  virtual EffectBaseC* get_parent();
  virtual void set_flags(uint32_t flags) { m_flags = flags; }
  virtual void add_flags(uint32_t flags) { m_flags |= flags; }
  virtual void del_flags(uint32_t flags) { m_flags &= ~flags; }
  virtual void toggle_flags(uint32_t flags) { m_flags ^= flags; }
  virtual uint32_t get_flags() { return m_flags; }

  // Makes the effect the gizmo's parent (the effect that lists a gizmo it does not own,
  // such as a scene player listing its scene's light gizmos). Not a virtual operation.
  void set_parent(EffectBaseC* parent) { m_parent = parent; }

protected:
  GizmoBaseC();
  GizmoBaseC(EffectBaseC* parent, const char* name, int id);
  explicit GizmoBaseC(DataObjectC* source);

  std::string m_name;
  uint32_t m_flags;
  int m_id;
  EffectBaseC* m_parent;
};
