#pragma once
// SceneEffectC ("Scene Effect"): draws the composition of a "Scene" import entry in place,
// inside the current picture: the nested layout rectangle, scaled and moved by the
// Transform gizmo, becomes the drawn rectangle, and the nested composition's effects are
// clipped to the part of it inside the parent's layout. Gizmos: 0 "Transform" (Position,
// Scale), 1 "Attributes" (Scene, Clear Layout).
//
// Ownership: owns its two gizmos (GizmoTableEffectC), unless it is a restore snapshot,
// which shares its source's. The scene is the import list's. Failure: without a scene it places a 50 x 50
// rectangle (bounding box and hit test work) and draws nothing; nothing is drawn either
// without a graphics device and viewport, for a rectangle of no area, or where the nesting
// guard refuses (a cycle or nesting too deep).
#include "GizmoTableEffectC.h"
#include "math/Affine2C.h"
#include "math/Box2C.h"
#include "math/Vec2C.h"
#include "params/ParamGizmoC.h"

class CompositionC;

namespace PluginClass {
class ClassDescC;
}

class SceneEffectC : public GizmoTableEffectC {
public:
  // Transform parameter ids.
  enum { POSITION = 0, SCALE = 1 };
  // Attributes parameter ids.
  enum { SCENE = 0, CLEAR_LAYOUT = 1 };

  // Gizmo slots; stored as chunk 0x1000 the effect's base fields, 0x2000 "Transform",
  // 0x3000 "Attributes".
  enum { TRANSFORM_GIZMO = 0, ATTRIBUTES_GIZMO };

  SceneEffectC();
  // Snapshot: no gizmos of its own.
  explicit SceneEffectC(DataObjectC* source);

  ObjectRootC* create() override;
  DataObjectC* create(DataObjectC* source) override;

  ClassIdentC get_class_id() override;
  const char* get_class_name() override;
  int set_default_file(int time, ImportHandleC* file) override;
  ParameterC* get_default_param(int role) override;
  // Even-odd test against the drawn rectangle's corners.
  bool hit_test(const Vec2C& point) override;
  int eval_state(int time, DeviceSetC* device_set, TimeBaseC* time_base) override;

  // The drawn rectangle's corners of the last evaluation.
  const Vec2C* get_corners() const { return m_corners; }

private:
  ParamGizmoC* transform_gizmo() const { return gizmo_at<ParamGizmoC>(TRANSFORM_GIZMO); }
  ParamGizmoC* attributes_gizmo() const { return gizmo_at<ParamGizmoC>(ATTRIBUTES_GIZMO); }

  Vec2C m_corners[4];
};

// The class descriptor "Scene Effect" (a static object; never deleted).
PluginClass::ClassDescC* get_scene_effect_desc();
