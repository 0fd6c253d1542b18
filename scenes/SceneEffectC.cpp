#include "SceneEffectC.h"

#include "composition/CompositionC.h"
#include "DeviceSetC.h"
#include "EffectHelpers.h"
#include "GraphicsDriverC.h"
#include "GuiPainterC.h"
#include "imports/ImportHandleC.h"
#include "NestedDrawScope.h"
#include "params/FileParameterC.h"
#include "params/IntParameterC.h"
#include "params/ParamGizmoC.h"
#include "params/Vector2ParameterC.h"
#include "registry/TableClassDescC.h"
#include "registry/WellKnownIds.h"
#include "SceneImportC.h"
#include "ViewportInterfaceC.h"

#include <algorithm>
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

bool finite_box(const Box2C& box)
{
  return std::isfinite(box.min.x) && std::isfinite(box.min.y) && std::isfinite(box.max.x) && std::isfinite(box.max.y);
}

} // namespace

PluginClass::ClassDescC* get_scene_effect_desc()
{
  return &g_scene_effect_desc;
}

SceneEffectC::SceneEffectC()
{
  const Vec2C zero(0.0f, 0.0f);
  m_transform = new ParamGizmoC(this, "Transform", 0);
  ParamGizmoC* t = m_transform;
  t->add_parameter(new Vector2ParameterC(t, "Position", zero, POSITION, PARAM_STYLE_POSITION, true, zero, zero, 0.1f));
  t->add_parameter(
      new Vector2ParameterC(t, "Scale", Vec2C(1.0f, 1.0f), SCALE, PARAM_STYLE_SCALE, true, zero, zero, 0.01f));

  m_attributes = new ParamGizmoC(this, "Attributes", 1);
  ParamGizmoC* a = m_attributes;
  a->add_parameter(new FileParameterC(a, "Scene", SC_NONE, CID_SCENE_IMPORT, SCENE, 0x8, true));
  IntParameterC* clear = new IntParameterC(a, "Clear Layout", 1, CLEAR_LAYOUT, PARAM_STYLE_LIST, true, 0, 1, 1);
  clear->add_label(0, "Off");
  clear->add_label(1, "On");
  a->add_parameter(clear);
}

SceneEffectC::SceneEffectC(DataObjectC* source)
    : EffectBaseC(source), m_transform(nullptr), m_attributes(nullptr)
{
}

SceneEffectC::~SceneEffectC()
{
  if (is_snapshot())
    return;
  release_object(m_transform);
  release_object(m_attributes);
}

ObjectRootC* SceneEffectC::create()
{
  return new SceneEffectC();
}

DataObjectC* SceneEffectC::create(DataObjectC* source)
{
  return new SceneEffectC(source);
}

int SceneEffectC::copy(DataObjectC* other)
{
  SceneEffectC* source = static_cast<SceneEffectC*>(other);
  if (!source || source == this)
    return 0;
  EffectBaseC::copy(other);
  if (m_transform && source->m_transform)
    m_transform->copy(source->m_transform);
  if (m_attributes && source->m_attributes)
    m_attributes->copy(source->m_attributes);
  return 0;
}

int SceneEffectC::restore(DataObjectC* other)
{
  SceneEffectC* source = static_cast<SceneEffectC*>(other);
  if (!source || source == this)
    return 0;
  EffectBaseC::restore(other);
  // An owner restored from its own snapshot already holds these gizmos.
  if (is_snapshot()) {
    m_transform = source->m_transform;
    m_attributes = source->m_attributes;
  }
  return 0;
}

int SceneEffectC::save(ChunkWriterC* writer)
{
  const StoredGizmo gizmos[] = {{CHUNK_TRANSFORM, m_transform}, {CHUNK_ATTRIBUTES, m_attributes}};
  return save_effect_chunks(this, writer, gizmos, 2);
}

int SceneEffectC::load(ChunkReaderC* reader)
{
  const StoredGizmo gizmos[] = {{CHUNK_TRANSFORM, m_transform}, {CHUNK_ATTRIBUTES, m_attributes}};
  return load_effect_chunks(this, reader, gizmos, 2);
}

int SceneEffectC::get_gizmo_count()
{
  return 2;
}

GizmoBaseC* SceneEffectC::get_gizmo(int index)
{
  switch (index) {
  case 0: return m_transform;
  case 1: return m_attributes;
  default: return nullptr;
  }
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
  FileParameterC* scene = file_param(m_attributes, SCENE);
  if (!scene)
    return 0;
  EditBracket bracket(scene, get_undo());
  return scene->set_file(time, file);
}

ParameterC* SceneEffectC::get_default_param(int role)
{
  switch (role) {
  case DEFAULT_PARAM_POSITION: return find_parameter(m_transform, POSITION, PARAM_TYPE_VECTOR2);
  case DEFAULT_PARAM_SCALE: return find_parameter(m_transform, SCALE, PARAM_TYPE_VECTOR2);
  default: return nullptr;
  }
}

bool SceneEffectC::hit_test(const Vec2C& point)
{
  return point_in_quad(m_corners, point);
}

int SceneEffectC::initialize(int, DeviceSetC*, TimeBaseC*)
{
  return 0;
}

void SceneEffectC::get_bbox(Box2C& box)
{
  box = m_bbox;
}

Affine2C SceneEffectC::get_transform_matrix()
{
  return m_matrix;
}

int SceneEffectC::eval_state(int time, DeviceSetC* device_set, TimeBaseC* time_base)
{
  if (is_snapshot())
    return 0;
  const Vec2C position = vec2_param(m_transform, POSITION, time, Vec2C());
  const Vec2C scale = vec2_param(m_transform, SCALE, time, Vec2C(1.0f, 1.0f));
  const int clear_layout = int_param(m_attributes, CLEAR_LAYOUT, time, 1);
  Affine2C scaling, moving;
  scaling.set_scale(scale);
  moving.set_trans(position);
  m_matrix = scaling * moving;

  // The nested composition; only a "Scene" entry has one, whatever a document stored.
  ImportHandleC* handle = nullptr;
  int nested_time = 0;
  if (FileParameterC* scene = file_param(m_attributes, SCENE))
    scene->get_file_and_time(time, &handle, &nested_time);
  ImportableBaseC* importable = importable_of(handle);
  CompositionC* composition = nullptr;
  if (importable && importable->get_class_id() == CID_SCENE_IMPORT)
    composition = static_cast<SceneImportC*>(importable)->get_composition();

  float hw = 25.0f;
  float hh = 25.0f;
  if (composition) {
    hw = composition->get_layout_width() * 0.5f;
    hh = composition->get_layout_height() * 0.5f;
  }
  const Vec2C base[4] = {Vec2C(-hw, -hh), Vec2C(hw, -hh), Vec2C(hw, hh), Vec2C(-hw, hh)};
  for (int i = 0; i < 4; ++i)
    m_corners[i] = m_matrix.transform(base[i]);
  m_bbox = Box2C(m_corners[0], m_corners[0]);
  for (const Vec2C& c : m_corners) {
    m_bbox.min.x = std::min(m_bbox.min.x, c.x);
    m_bbox.min.y = std::min(m_bbox.min.y, c.y);
    m_bbox.max.x = std::max(m_bbox.max.x, c.x);
    m_bbox.max.y = std::max(m_bbox.max.y, c.y);
  }

  GraphicsDriverC* device = device_set ? device_set->get_device(SC_GRAPHICS_DEVICE) : nullptr;
  DeviceFacetC* facet = device ? device->get_interface(SC_VIEWPORT) : nullptr;
  if (!composition || !facet || facet->get_super_class_id() != SC_VIEWPORT)
    return 0;
  ViewportInterfaceC* viewport = static_cast<ViewportInterfaceC*>(facet);
  // A rectangle of no area (scale 0) or not finite (a damaged document) has no mapping.
  const float bw = std::fabs(m_bbox.width());
  const float bh = std::fabs(m_bbox.height());
  const float w = static_cast<float>(composition->get_layout_width());
  const float h = static_cast<float>(composition->get_layout_height());
  if (!finite_box(m_bbox) || bw <= 0.0f || bh <= 0.0f || w <= 0.0f || h <= 0.0f)
    return 0;
  NestedDrawScope scope(composition);
  if (!scope.entered())
    return 0;

  // Parent layout space to nested layout space: the rectangle B becomes (0, 0)-(w, h).
  const Box2C saved_layout = viewport->get_layout_box();
  const Box2C saved_view = viewport->get_view_box();
  const float fx = w / bw;
  const float fy = h / bh;
  const Vec2C origin = m_bbox.min;
  auto map = [&](const Vec2C& q) { return Vec2C((q.x - origin.x) * fx, (q.y - origin.y) * fy); };
  const Box2C parent_layout(map(saved_layout.min), map(saved_layout.max));
  viewport->set_view_box(Box2C(map(saved_view.min), map(saved_view.max)));
  viewport->set_layout_box(Box2C(Vec2C(0.0f, 0.0f), Vec2C(w, h)).trim(parent_layout));

  if (clear_layout == 1) {
    DeviceFacetC* gui = device->get_interface(SC_GUI_DRAW);
    if (gui && gui->get_super_class_id() == SC_GUI_DRAW) {
      GuiPainterC* painter = static_cast<GuiPainterC*>(gui);
      painter->begin_draw();
      painter->fill_layout(composition->get_layout_color());
      painter->end_draw();
    }
  }
  composition->eval_layers(nested_time, device_set, time_base);

  viewport->set_layout_box(saved_layout);
  viewport->set_view_box(saved_view);
  return 0;
}
