#pragma once
// RotoEffectBaseC: what the RotoSphere and RotoBox effects share. Four gizmos: 0
// "Transform", 1 "Attributes" (made by the concrete effect), 2 "Render", 3 "Effect" (the
// spin angles, speeds, field of view, size and distance; concrete effects may add to it).
// It places the drawing rectangle in layout space, sets a perspective projection into it,
// applies the Render gizmo and turns the modelview matrix by angles that grow with time;
// the concrete effect draws its solid. It adds no virtual operation to EffectBaseC.
//
// Ownership: owns its four gizmos (GizmoTableEffectC), unless it is a restore snapshot,
// which shares its source's. Failure: without an OpenGL device or viewport, or with a rectangle that has no
// area, nothing is drawn (corners, matrix and bounding box are still updated); load answers
// the stream's result codes and skips unknown chunks.
#include "GizmoTableEffectC.h"
#include "math/Affine2C.h"
#include "math/Box2C.h"
#include "math/RgbaC.h"
#include "math/Vec2C.h"
#include "params/ParamGizmoC.h"
#include "RenderGizmoC.h"

class GraphicsDriverC;
class ImageImportableC;

class RotoEffectBaseC : public GizmoTableEffectC {
public:
  // Transform parameter ids.
  enum { POSITION = 0, PIVOT = 1, ROTATION = 2, SCALE = 3 };
  // Attributes parameter ids shared by both effects.
  enum { FILL_COLOR = 0, SOURCE = 1 };
  // Effect parameter ids shared by both effects.
  enum { X_ANGLE = 0, Y_ANGLE, Z_ANGLE, X_SPEED, Y_SPEED, Z_SPEED, FOV, SIZE, DISTANCE };

  // Gizmo slots (stored in chunks 0x2000 ... 0x5000).
  enum { TRANSFORM_GIZMO = 0, ATTRIBUTES_GIZMO, RENDER_GIZMO, EFFECT_GIZMO };

  int set_default_file(int time, ImportHandleC* file) override;
  ParameterC* get_default_param(int role) override;
  bool hit_test(const Vec2C& point) override;

  // The rectangle's corners of the last render, after transformation.
  const Vec2C* get_corners() const { return m_corners; }
  int get_last_time() const { return m_time; }

protected:
  // Creates Transform, Render and Effect (with the shared parameters; size_label and
  // distance_label name ids 7 and 8). The concrete constructor creates "Attributes".
  RotoEffectBaseC(const char* size_label, const char* distance_label);
  // Snapshot: no gizmos of its own.
  explicit RotoEffectBaseC(DataObjectC* source);

  // What the placement found and evaluated for the concrete drawing.
  struct Placement {
    GraphicsDriverC* device = nullptr;
    ImageImportableC* image = nullptr;
    float rotation = 0.0f;
    float angle[3] = {0.0f, 0.0f, 0.0f};
    float speed[3] = {0.0f, 0.0f, 0.0f};
    float fov = 45.0f;
    float size = 1.0f;
    float distance = -5.0f;
  };
  // Evaluates the placement at the time, rebuilds corners, matrix and bounding box, and
  // when a device and viewport exist sets the perspective projection and the Render
  // gizmo's state. Answers whether the concrete effect should draw.
  bool place(int time, DeviceSetC* device_set, TimeBaseC* time_base, Placement& placement);
  // Moves away from the eye and turns by angle + speed x time / 4096 about x, y and z, then
  // scales by 5.
  void spin(const Placement& placement, int time);

  ParamGizmoC* transform_gizmo() const { return gizmo_at<ParamGizmoC>(TRANSFORM_GIZMO); }
  ParamGizmoC* attributes_gizmo() const { return gizmo_at<ParamGizmoC>(ATTRIBUTES_GIZMO); }
  RenderGizmoC* render_gizmo() const { return gizmo_at<RenderGizmoC>(RENDER_GIZMO); }
  ParamGizmoC* effect_gizmo() const { return gizmo_at<ParamGizmoC>(EFFECT_GIZMO); }

  Vec2C m_corners[4];
  RgbaC m_colour;
  int m_time;
};
