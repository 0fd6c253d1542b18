#pragma once
// SceneEffectC ("Scene Effect"): draws the composition of a "Scene" import entry in place,
// inside the current picture: the nested layout rectangle, scaled and moved by the
// Transform gizmo, becomes the drawn rectangle, and the nested composition's effects are
// clipped to the part of it inside the parent's layout. Gizmos: 0 "Transform" (Position,
// Scale), 1 "Attributes" (Scene, Clear Layout).
//
// Ownership: owns its two gizmos, unless it is a restore snapshot, which shares its
// source's. The scene is the import list's. Failure: without a scene it places a 50 x 50
// rectangle (bounding box and hit test work) and draws nothing; nothing is drawn either
// without a graphics device and viewport, for a rectangle of no area, or where the nesting
// guard refuses (a cycle or nesting too deep).
#include "contracts/EffectBaseC.h"
#include "math/Affine2C.h"
#include "math/Box2C.h"
#include "math/Vec2C.h"

class CompositionC;
class ParamGizmoC;

namespace PluginClass {
class ClassDescC;
}

class SceneEffectC : public EffectBaseC {
public:
  // Transform parameter ids.
  enum { POSITION = 0, SCALE = 1 };
  // Attributes parameter ids.
  enum { SCENE = 0, CLEAR_LAYOUT = 1 };

  SceneEffectC();
  // Snapshot: no gizmos of its own.
  explicit SceneEffectC(DataObjectC* source);
  ~SceneEffectC() override;

  ObjectRootC* create() override;
  DataObjectC* create(DataObjectC* source) override;
  int copy(DataObjectC* other) override;
  int restore(DataObjectC* other) override;
  // Chunk 0x1000 the effect's base fields, 0x2000 "Transform", 0x3000 "Attributes".
  int save(ChunkWriterC* writer) override;
  int load(ChunkReaderC* reader) override;

  int get_gizmo_count() override;
  GizmoBaseC* get_gizmo(int index) override;
  ClassIdentC get_class_id() override;
  const char* get_class_name() override;
  int set_default_file(int time, ImportHandleC* file) override;
  ParameterC* get_default_param(int role) override;
  // Even-odd test against the drawn rectangle's corners.
  bool hit_test(const Vec2C& point) override;
  int initialize(int reason, DeviceSetC* device_set, TimeBaseC* time_base) override;
  int eval_state(int time, DeviceSetC* device_set, TimeBaseC* time_base) override;
  void get_bbox(Box2C& box) override;
  Affine2C get_transform_matrix() override;

  // The drawn rectangle's corners of the last evaluation.
  const Vec2C* get_corners() const { return m_corners; }

private:
  ParamGizmoC* m_transform;
  ParamGizmoC* m_attributes;
  Affine2C m_matrix;
  Box2C m_bbox;
  Vec2C m_corners[4];
};

// The class descriptor "Scene Effect" (a static object; never deleted).
PluginClass::ClassDescC* get_scene_effect_desc();
