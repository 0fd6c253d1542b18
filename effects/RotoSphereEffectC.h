#pragma once
// RotoSphereEffectC ("RotoSphere"): a spinning sphere in perspective inside a rectangle of
// the layout, filled (and textured from an image), drawn as lines or as points. Gizmos: 0
// "Transform", 1 "Attributes", 2 "Render", 3 "Effect" (see RotoEffectBaseC; the Effect
// gizmo adds "Mode", "Slices" and "Stacks").
//
// Ownership and failure: as RotoEffectBaseC; without a source the sphere is untextured.
// The GLU quadric the sphere is drawn with is made at the first draw and kept until the
// effect goes; it is client-side state only (no OpenGL object), so a new device or
// context does not invalidate it.
#include "RotoEffectBaseC.h"

class GLUquadric;

namespace PluginClass {
class ClassDescC;
}

class RotoSphereEffectC : public RotoEffectBaseC {
public:
  // Effect parameter ids after the shared ones.
  enum { MODE = 9, SLICES = 10, STACKS = 11 };
  enum { MODE_FILL = 0, MODE_LINES = 1, MODE_POINTS = 2 };

  RotoSphereEffectC();
  // Snapshot: no gizmos of its own.
  explicit RotoSphereEffectC(DataObjectC* source);
  ~RotoSphereEffectC() override;

  ObjectRootC* create() override;
  DataObjectC* create(DataObjectC* source) override;
  ClassIdentC get_class_id() override;
  const char* get_class_name() override;
  int eval_state(int time, DeviceSetC* device_set, TimeBaseC* time_base) override;

private:
  GLUquadric* m_quadric = nullptr;
};

// The class descriptor "RotoSphere" (a static object; never deleted).
PluginClass::ClassDescC* get_roto_sphere_desc();
