#pragma once
// RotoSphereAttributesC: the RotoSphere's "Attributes" gizmo, a ParamGizmoC whose change
// notification runs the base notification and then answers 0.
// Ownership and failure: as ParamGizmoC.
#include "params/ParamGizmoC.h"

class RotoSphereAttributesC : public ParamGizmoC {
public:
  RotoSphereAttributesC(EffectBaseC* parent, const char* name, int id) : ParamGizmoC(parent, name, id) {}
  explicit RotoSphereAttributesC(DataObjectC* source) : ParamGizmoC(source) {}

  ObjectRootC* create() override { return new RotoSphereAttributesC(nullptr, "", 0); }
  DataObjectC* create(DataObjectC* source) override { return new RotoSphereAttributesC(source); }
  int update_notify(int parameter_id, int time) override
  {
    ParamGizmoC::update_notify(parameter_id, time);
    return 0;
  }
};
