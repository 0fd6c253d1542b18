/*
 * Holds what the rotating effects share: the constructors build the Transform, Render and Effect
 * gizmos and leave Attributes to the derived class. place evaluates the parameters, builds the
 * layout matrix and the rectangle's corners and bounding box, and sets a perspective view on the
 * OpenGL viewport. spin then applies the distance and the time-driven rotations. hit_test uses the
 * corners stored by the latest place.
 */
#include "RotoEffectBaseC.h"

#include "EffectHelpers.h"
#include "imports/ImageImportableC.h"
#include "imports/ImportHandleC.h"
#include "params/FileParameterC.h"
#include "params/FloatParameterC.h"
#include "params/ParamGizmoC.h"
#include "params/Vector2ParameterC.h"
#include "RenderGizmoC.h"
#include "stream/ChunkReaderC.h"
#include "stream/ChunkWriterC.h"
#include "ViewportInterfaceC.h"

#include <GL/gl.h>
#include <cmath>

namespace {

// One chunk id per gizmo, in gizmo order: Transform, Attributes, Render, Effect.
const uint32_t CHUNK_TRANSFORM = 0x2000;
const uint32_t CHUNK_ATTRIBUTES = 0x3000;
const uint32_t CHUNK_RENDER = 0x4000;
const uint32_t CHUNK_EFFECT = 0x5000;

} // namespace

// The size and distance labels come from the derived effect; gizmo 1 is left for it to set.
RotoEffectBaseC::RotoEffectBaseC(const char* size_label, const char* distance_label)
    : GizmoTableEffectC({CHUNK_TRANSFORM, CHUNK_ATTRIBUTES, CHUNK_RENDER, CHUNK_EFFECT}), m_time(0)
{
  const Vec2C zero(0.0f, 0.0f);
  ParamGizmoC* t = new ParamGizmoC(this, "Transform", 0);
  set_gizmo(TRANSFORM_GIZMO, t);
  t->add_parameter(new Vector2ParameterC(t, "Position", zero, POSITION, PARAM_STYLE_POSITION, true, zero, zero, 0.1f));
  t->add_parameter(new Vector2ParameterC(t, "Pivot", zero, PIVOT, PARAM_STYLE_PIVOT, true, zero, zero, 0.1f));
  t->add_parameter(new FloatParameterC(t, "Rotation", 180.0f, ROTATION, PARAM_STYLE_ANGLE, true, 0.0f, 0.0f, 1.0f));
  t->add_parameter(
      new Vector2ParameterC(t, "Scale", Vec2C(1.0f, 1.0f), SCALE, PARAM_STYLE_SCALE, true, zero, zero, 0.01f));

  set_gizmo(RENDER_GIZMO, new RenderGizmoC(static_cast<EffectBaseC*>(this)));

  ParamGizmoC* e = new ParamGizmoC(this, "Effect", 3);
  set_gizmo(EFFECT_GIZMO, e);
  // Every Effect parameter is a float with zero limits and a step of 1.
  auto real = [e](int id, const char* name, float value, uint32_t style) {
    e->add_parameter(new FloatParameterC(e, name, value, id, style, true, 0.0f, 0.0f, 1.0f));
  };
  real(X_ANGLE, "X Angle", 0.0f, PARAM_STYLE_ANGLE);
  real(Y_ANGLE, "Y Angle", 0.0f, PARAM_STYLE_ANGLE);
  real(Z_ANGLE, "Z Angle", 0.0f, PARAM_STYLE_ANGLE);
  real(X_SPEED, "X Speed", 45.0f, PARAM_STYLE_ANGLE);
  real(Y_SPEED, "Y Speed", 30.0f, PARAM_STYLE_ANGLE);
  real(Z_SPEED, "Z Speed", 0.0f, PARAM_STYLE_ANGLE);
  real(FOV, "FOV", 45.0f, PARAM_STYLE_NUMBER);
  real(SIZE, size_label, 1.0f, PARAM_STYLE_NUMBER);
  real(DISTANCE, distance_label, -5.0f, PARAM_STYLE_NUMBER);
}

RotoEffectBaseC::RotoEffectBaseC(DataObjectC* source)
    : GizmoTableEffectC(source, {CHUNK_TRANSFORM, CHUNK_ATTRIBUTES, CHUNK_RENDER, CHUNK_EFFECT}), m_time(0)
{
}

// A file dropped on the effect becomes the Attributes "Source" parameter.
int RotoEffectBaseC::set_default_file(int time, ImportHandleC* file)
{
  return set_default_file_of(file_param(attributes_gizmo(), SOURCE), time, file);
}

ParameterC* RotoEffectBaseC::get_default_param(int role)
{
  return default_transform_param(transform_gizmo(), role, {POSITION, ROTATION, SCALE, PIVOT});
}

// This uses the corners from the latest place call, which are stored even when place later finds
// no viewport.
bool RotoEffectBaseC::hit_test(const Vec2C& point)
{
  return point_in_quad(m_corners, point);
}

// Snapshots never draw.
bool RotoEffectBaseC::place(int time, DeviceSetC* device_set, TimeBaseC* time_base, Placement& placement)
{
  if (is_snapshot())
    return false;
  const Vec2C position = vec2_param(transform_gizmo(), POSITION, time, Vec2C());
  const Vec2C pivot = vec2_param(transform_gizmo(), PIVOT, time, Vec2C());
  placement.rotation = float_param(transform_gizmo(), ROTATION, time, 180.0f);
  const Vec2C scale = vec2_param(transform_gizmo(), SCALE, time, Vec2C(1.0f, 1.0f));
  // Offset by the pivot, scale by 128 per unit, move to the position ("Rotation" turns
  // the view, not the rectangle).
  Affine2C to_pivot, scaling, to_position;
  to_pivot.set_trans(pivot);
  scaling.set_scale(Vec2C(128.0f * scale.x, 128.0f * scale.y));
  to_position.set_trans(position);
  m_matrix = to_pivot * scaling * to_position;

  // Evaluated here; its buffers are cleared and its state applied only once the viewport checks
  // pass.
  render_gizmo()->evaluate(time);
  for (int axis = 0; axis < 3; ++axis) {
    placement.angle[axis] = float_param(effect_gizmo(), X_ANGLE + axis, time, 0.0f);
    placement.speed[axis] = float_param(effect_gizmo(), X_SPEED + axis, time, 0.0f);
  }
  placement.fov = float_param(effect_gizmo(), FOV, time, 45.0f);
  placement.size = float_param(effect_gizmo(), SIZE, time, 1.0f);
  placement.distance = float_param(effect_gizmo(), DISTANCE, time, -5.0f);

  // With an image the rectangle is ±1 unit, so scale 1 makes it 256 by 256 layout units; without
  // one it is ±25, that is 6400 by 6400.
  float half = 25.0f;
  placement.image = nullptr;
  if (FileParameterC* source = file_param(attributes_gizmo(), SOURCE)) {
    ImportHandleC* handle = nullptr;
    int file_time = 0;
    source->get_file_and_time(time, &handle, &file_time);
    placement.image = as_image(importable_of(handle));
    if (placement.image) {
      // The image is evaluated at the time the file parameter maps to, which may differ from the
      // effect's time.
      placement.image->eval_state(file_time, device_set, time_base);
      half = 1.0f;
    }
  }
  const Vec2C corners[4] = {Vec2C(-half, -half), Vec2C(half, -half), Vec2C(half, half), Vec2C(-half, half)};
  // Stored for eval_state, which sets it as the current colour.
  m_colour = color_param(attributes_gizmo(), FILL_COLOR, time, RgbaC(1.0f, 1.0f, 1.0f, 1.0f));

  // Corners, box and time are stored before the viewport checks, so hit testing follows the latest
  // parameters even on frames that draw nothing.
  for (int i = 0; i < 4; ++i)
    m_corners[i] = m_matrix.transform(corners[i]);
  m_bbox = bounding_box(m_corners, 4);
  m_time = time;

  ViewportInterfaceC* viewport = nullptr;
  if (!find_opengl_viewport(device_set, placement.device, viewport))
    return false;
  const float width = std::fabs(m_bbox.max.x - m_bbox.min.x);
  const float height = std::fabs(m_bbox.max.y - m_bbox.min.y);
  // A rectangle without area (a zero scale) has no aspect ratio and shows nothing.
  if (!is_finite_box(m_bbox) || width <= 0.0f || height <= 0.0f)
    return false;
  // The aspect ratio is width over height, so a 256 by 128 box gives 2; the near and far planes
  // are 1 and 100.
  viewport->set_perspective(m_bbox, placement.fov, width / height, 1.0f, 100.0f);
  render_gizmo()->clear_buffers();
  render_gizmo()->apply_state();
  return true;
}

// The angle grows linearly with time: at time 4096, u is 1, so an X speed of 45 adds 45 degrees to
// the X angle. OpenGL applies the last call to the vertices first, so they are scaled by 5 and
// turned about Z, then Y, then X before being moved by the distance.
void RotoEffectBaseC::spin(const Placement& placement, int time)
{
  const float u = static_cast<float>(time) * 0.000244140625f;
  glTranslatef(0.0f, 0.0f, placement.distance);
  glRotatef(u * placement.speed[0] + placement.angle[0], 1.0f, 0.0f, 0.0f);
  glRotatef(u * placement.speed[1] + placement.angle[1], 0.0f, 1.0f, 0.0f);
  glRotatef(u * placement.speed[2] + placement.angle[2], 0.0f, 0.0f, 1.0f);
  glScalef(5.0f, 5.0f, 5.0f);
}
