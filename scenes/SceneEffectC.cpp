/*
 * An effect that draws another composition, chosen through its Scene file parameter, into a moved
 * and scaled rectangle of the current layout. eval_state computes the transform and the
 * rectangle's corners, which hit_test reads. It then maps the viewport's boxes into the nested
 * layout's space and draws the nested layers at the time the file parameter gives. The drawing
 * runs inside a NestedDrawScope and a ViewportBoxScope, so a refused draw does nothing and the
 * boxes are put back when eval_state returns.
 */
#include "SceneEffectC.h"

#include "composition/CompositionC.h"
#include "DeviceLookup.h"
#include "EffectHelpers.h"
#include "imports/ImportHandleC.h"
#include "NestedDrawScope.h"
#include "params/FileParameterC.h"
#include "params/FileParameterC.h"
#include "params/IntParameterC.h"
#include "params/IntParameterC.h"
#include "params/ParamGizmoC.h"
#include "params/Vector2ParameterC.h"
#include "params/Vector2ParameterC.h"
#include "registry/TableClassDescC.h"
#include "registry/TableClassDescC.h"
#include "registry/WellKnownIds.h"
#include "registry/WellKnownIds.h"
#include "SceneImportC.h"
#include "ViewportBoxScope.h"

#include <cmath>

namespace {

const uint32_t CHUNK_TRANSFORM = 0x2000;
const uint32_t CHUNK_ATTRIBUTES = 0x3000;

TableClassDescC<SceneEffectC> g_scene_effect_desc({
    CLASS_TYPE_EFFECT, CID_SCENE_EFFECT, SC_EFFECT,
    "Scene Effect", "Scene Effect",
    "The Kolvane developers", "Copyright (c) The Kolvane developers", "https://kolvane.example.org",
    "int://SceneEffect.html",
    0, {},
    0, {}});

} // namespace

PluginClass::ClassDescC* get_scene_effect_desc()
{
  return &g_scene_effect_desc;
}

// Two gizmos: Transform with position and scale, and Attributes with the scene file and the Clear
// Layout switch, which is on by default.
SceneEffectC::SceneEffectC() : GizmoTableEffectC({CHUNK_TRANSFORM, CHUNK_ATTRIBUTES})
{
  const Vec2C zero(0.0f, 0.0f);
  ParamGizmoC* t = new ParamGizmoC(this, "Transform", 0);
  set_gizmo(TRANSFORM_GIZMO, t);
  t->add_parameter(new Vector2ParameterC(t, "Position", zero, POSITION, PARAM_STYLE_POSITION, true, zero, zero, 0.1f));
  t->add_parameter(
      new Vector2ParameterC(t, "Scale", Vec2C(1.0f, 1.0f), SCALE, PARAM_STYLE_SCALE, true, zero, zero, 0.01f));

  ParamGizmoC* a = new ParamGizmoC(this, "Attributes", 1);
  set_gizmo(ATTRIBUTES_GIZMO, a);
  a->add_parameter(new FileParameterC(a, "Scene", SC_NONE, CID_SCENE_IMPORT, SCENE, PARAM_STYLE_FILE, true));
  IntParameterC* clear = new IntParameterC(a, "Clear Layout", 1, CLEAR_LAYOUT, PARAM_STYLE_LIST, true, 0, 1, 1);
  clear->add_label(0, "Off");
  clear->add_label(1, "On");
  a->add_parameter(clear);
}

// Builds no gizmos of its own; the base is given the source object and the two chunk ids.
SceneEffectC::SceneEffectC(DataObjectC* source) : GizmoTableEffectC(source, {CHUNK_TRANSFORM, CHUNK_ATTRIBUTES}) {}

ObjectRootC* SceneEffectC::create()
{
  return new SceneEffectC();
}

DataObjectC* SceneEffectC::create(DataObjectC* source)
{
  return new SceneEffectC(source);
}

ClassIdentC SceneEffectC::get_class_id()
{
  return CID_SCENE_EFFECT;
}

const char* SceneEffectC::get_class_name()
{
  return "Scene Effect";
}

int SceneEffectC::set_default_file(int time, ImportHandleC* file)
{
  return set_default_file_of(file_param(attributes_gizmo(), SCENE), time, file);
}

ParameterC* SceneEffectC::get_default_param(int role)
{
  return default_transform_param(transform_gizmo(), role, {POSITION, -1, SCALE, -1});
}

bool SceneEffectC::hit_test(const Vec2C& point)
{
  // Uses the corners from the last eval_state, so it answers for the rectangle as it was last
  // evaluated.
  return point_in_quad(m_corners, point);
}

int SceneEffectC::eval_state(int time, DeviceSetC* device_set, TimeBaseC* time_base)
{
  // A snapshot returns before the corners are updated.
  if (is_snapshot())
    return 0;
  const Vec2C position = vec2_param(transform_gizmo(), POSITION, time, Vec2C());
  const Vec2C scale = vec2_param(transform_gizmo(), SCALE, time, Vec2C(1.0f, 1.0f));
  const int clear_layout = int_param(attributes_gizmo(), CLEAR_LAYOUT, time, 1);
  Affine2C scaling, moving;
  scaling.set_scale(scale);
  moving.set_trans(position);
  m_matrix = scaling * moving;

  // The nested composition; only a "Scene" entry has one, whatever a document stored.
  ImportHandleC* handle = nullptr;
  int nested_time = 0;
  // Without a Scene parameter the handle stays null and the nested time stays 0.
  if (FileParameterC* scene = file_param(attributes_gizmo(), SCENE))
    scene->get_file_and_time(time, &handle, &nested_time);
  ImportableBaseC* importable = importable_of(handle);
  CompositionC* composition = nullptr;
  if (importable && importable->get_class_id() == CID_SCENE_IMPORT)
    composition = static_cast<SceneImportC*>(importable)->get_composition();

  // Half-sizes of 25 give a 50 by 50 rectangle when there is no composition, so hit_test still has
  // an area to test.
  float hw = 25.0f;
  float hh = 25.0f;
  if (composition) {
    hw = composition->get_layout_width() * 0.5f;
    hh = composition->get_layout_height() * 0.5f;
  }
  const Vec2C base[4] = {Vec2C(-hw, -hh), Vec2C(hw, -hh), Vec2C(hw, hh), Vec2C(-hw, hh)};
  for (int i = 0; i < 4; ++i)
    m_corners[i] = m_matrix.transform(base[i]);
  m_bbox = bounding_box(m_corners, 4);

  GraphicsDriverC* device = graphics_device(device_set);
  ViewportInterfaceC* viewport = viewport_of(device);
  // Returning here still leaves m_corners and m_bbox set for hit_test.
  if (!composition || !viewport)
    return 0;
  // A rectangle of no area (scale 0) or not finite (a damaged document) has no mapping.
  const float bw = std::fabs(m_bbox.width());
  const float bh = std::fabs(m_bbox.height());
  const float w = static_cast<float>(composition->get_layout_width());
  const float h = static_cast<float>(composition->get_layout_height());
  if (!is_finite_box(m_bbox) || bw <= 0.0f || bh <= 0.0f || w <= 0.0f || h <= 0.0f)
    return 0;
  // Entered only after every early return, so the draw budget is spent only on draws that go
  // ahead; the scope stays open through eval_layers.
  NestedDrawScope scope(composition);
  if (!scope.entered())
    return 0;

  // Parent layout space to nested layout space: the rectangle B becomes (0, 0)-(w, h).
  ViewportBoxScope boxes(viewport);
  const Box2C& saved_layout = boxes.saved_layout();
  const Box2C& saved_view = boxes.saved_view();
  // Scale from the rectangle to the nested layout: a 320-wide rectangle holding a 640-wide layout
  // gives fx = 2, and a point at bbox.min maps to (0, 0).
  const float fx = w / bw;
  const float fy = h / bh;
  const Vec2C origin = m_bbox.min;
  auto map = [&](const Vec2C& q) { return Vec2C((q.x - origin.x) * fx, (q.y - origin.y) * fy); };
  // The saved layout and view boxes go through the same map; the nested layout box is then trimmed
  // by the mapped parent layout.
  const Box2C parent_layout(map(saved_layout.min), map(saved_layout.max));
  viewport->set_view_box(Box2C(map(saved_view.min), map(saved_view.max)));
  viewport->set_layout_box(Box2C(Vec2C(0.0f, 0.0f), Vec2C(w, h)).trim(parent_layout));

  // With Clear Layout on and a GUI painter available, the layout colour fills the layout before
  // the layers draw.
  GuiPainterC* painter = clear_layout == 1 ? gui_painter_of(device) : nullptr;
  if (painter) {
    painter->begin_draw();
    painter->fill_layout(composition->get_layout_color());
    painter->end_draw();
  }
  composition->eval_layers(nested_time, device_set, time_base);
  return 0;
}
