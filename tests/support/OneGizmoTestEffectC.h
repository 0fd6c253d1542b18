#pragma once
// The skeleton of a test effect with one parameter gizmo (id 0): the gizmo made by the
// default constructor and released with the effect (a snapshot shares its source's), the
// copies, and the gizmo accessors. The derived class fills the gizmo in its own default
// constructor and has a snapshot constructor taking the source.
#include "contracts/EffectBaseC.h"
#include "params/ParamGizmoC.h"

template <class Derived>
class OneGizmoTestEffectC : public EffectBaseC {
public:
  ~OneGizmoTestEffectC() override
  {
    if (!is_snapshot())
      release_object(m_gizmo);
  }
  ObjectRootC* create() override { return new Derived(); }
  DataObjectC* create(DataObjectC* source) override { return new Derived(source); }
  int copy(DataObjectC* other) override
  {
    EffectBaseC::copy(other);
    return m_gizmo->copy(static_cast<OneGizmoTestEffectC*>(other)->m_gizmo);
  }
  int restore(DataObjectC* other) override
  {
    EffectBaseC::restore(other);
    m_gizmo = static_cast<OneGizmoTestEffectC*>(other)->m_gizmo;
    return 0;
  }
  int get_gizmo_count() override { return 1; }
  GizmoBaseC* get_gizmo(int index) override { return index == 0 ? m_gizmo : nullptr; }

protected:
  explicit OneGizmoTestEffectC(const char* gizmo_name) : m_gizmo(new ParamGizmoC(this, gizmo_name, 0)) {}
  explicit OneGizmoTestEffectC(DataObjectC* source) : EffectBaseC(source), m_gizmo(nullptr) {}

  ParamGizmoC* m_gizmo;
};
