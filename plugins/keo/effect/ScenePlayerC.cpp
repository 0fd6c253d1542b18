/*
 * Holds the scene player's five own gizmos in fixed slots, lists the scene's light and
 * custom-attribute gizmos after them, and turns the settings into per-frame state. eval_state is
 * the frame path: it first replays a scene change that load left pending, then evaluate_settings
 * places the rectangle, computes the scene tick and caches camera, mode, wire colour, border and
 * fog, and only with an OpenGL viewport and a finite box does it draw the border and then the
 * scene. The listener callbacks keep the gizmo lists, the camera labels and the "Scene" time scale
 * in step with the "Attributes" gizmo. The cached members are what the drawing methods read.
 */
#include "effect/ScenePlayerC.h"

#include "DynamicLibrary.h"
#include "effect/GLCapabilitiesC.h"
#include "gizmos/CAGizmoC.h"
#include "gizmos/LightGizmoC.h"
#include "importer/SceneImporterC.h"
#include "importer/SceneTreeWalk.h"
#include "math/Saturate.h"
#include "model/SceneCameraC.h"
#include "model/SceneLightC.h"
#include "params/FileParameterC.h"
#include "params/IntParameterC.h"
#include "time/TimeBaseC.h"
#include "tracks/SceneTimeBase.h"
#include "ViewportInterfaceC.h"

#include <GL/gl.h>
#include <algorithm>
#include <cmath>

namespace {

const uint32_t CHUNK_TRANSFORM = 0x2000;
const uint32_t CHUNK_ATTRIBUTES = 0x3000;
const uint32_t CHUNK_RENDER = 0x4000;
const uint32_t CHUNK_FOG = 0x5000;
const uint32_t CHUNK_BORDER = 0x6000;

} // namespace

ScenePlayerC::ScenePlayerC()
    : GizmoTableEffectC({CHUNK_TRANSFORM, CHUNK_ATTRIBUTES, CHUNK_RENDER, CHUNK_FOG, CHUNK_BORDER})
{
  // Each gizmo's id equals its slot, so the scene's gizmos, numbered from OWN_GIZMO_COUNT on,
  // follow without overlap.
  set_gizmo(TRANSFORM_GIZMO, new PlayerTransformGizmoC(this, TRANSFORM_GIZMO));
  // The player passes itself as listener, so "Scene" and "FPS" edits call scene_changed and
  // fps_changed below.
  set_gizmo(ATTRIBUTES_GIZMO, new PlayerAttributesGizmoC(this, ATTRIBUTES_GIZMO, this));
  // Render and Border are built from the parent only; their id is set afterwards to match their
  // slot.
  RenderGizmoC* render = new RenderGizmoC(static_cast<EffectBaseC*>(this));
  render->set_id(RENDER_GIZMO);
  set_gizmo(RENDER_GIZMO, render);
  set_gizmo(FOG_GIZMO, new FogGizmoC(this, FOG_GIZMO));
  BorderGizmoC* border = new BorderGizmoC(static_cast<EffectBaseC*>(this));
  border->set_id(BORDER_GIZMO);
  set_gizmo(BORDER_GIZMO, border);
  // Objects draw from vertex arrays; a context may not exist yet (tools build documents
  // without one, and without the OpenGL library loaded).
  if (opengl_library_is_loaded() && glGetString(GL_VERSION))
    glEnableClientState(GL_VERTEX_ARRAY);
}

ScenePlayerC::ScenePlayerC(DataObjectC* source)
    : GizmoTableEffectC(source, {CHUNK_TRANSFORM, CHUNK_ATTRIBUTES, CHUNK_RENDER, CHUNK_FOG, CHUNK_BORDER})
{
}

ObjectRootC* ScenePlayerC::create()
{
  return new ScenePlayerC();
}

DataObjectC* ScenePlayerC::create(DataObjectC* source)
{
  return new ScenePlayerC(source);
}

int ScenePlayerC::copy(DataObjectC* other)
{
  // The other object is taken to be a ScenePlayerC; null or this object copies nothing. The lists
  // hold pointers, so both players then list the same item-owned gizmos.
  ScenePlayerC* source = static_cast<ScenePlayerC*>(other);
  if (!source || source == this)
    return 0;
  GizmoTableEffectC::copy(other);
  m_light_gizmos = source->m_light_gizmos;
  m_ca_gizmos = source->m_ca_gizmos;
  return 0;
}

int ScenePlayerC::restore(DataObjectC* other)
{
  // Same rule as copy: null or this object restores nothing, and the lists are shared by pointer.
  ScenePlayerC* source = static_cast<ScenePlayerC*>(other);
  if (!source || source == this)
    return 0;
  GizmoTableEffectC::restore(other);
  m_light_gizmos = source->m_light_gizmos;
  m_ca_gizmos = source->m_ca_gizmos;
  return 0;
}

int ScenePlayerC::load(ChunkReaderC* reader)
{
  const int result = GizmoTableEffectC::load(reader);
  // The scene's handle is known only once the whole document is read.
  m_scene_changed = 1;
  return result;
}

int ScenePlayerC::get_gizmo_count()
{
  // e.g. 3 lights and 2 items with custom attributes give 5 + 3 + 2 = 10 gizmos.
  return OWN_GIZMO_COUNT + static_cast<int>(m_light_gizmos.size() + m_ca_gizmos.size());
}

GizmoBaseC* ScenePlayerC::get_gizmo(int index)
{
  if (index < OWN_GIZMO_COUNT)
    return GizmoTableEffectC::get_gizmo(index);
  // Indices past the own slots run through the lights first, then the custom attributes: with 3
  // lights, index 9 gives i = 4, then 4 - 3 = 1, so m_ca_gizmos[1]; past the end answers null.
  size_t i = static_cast<size_t>(index - OWN_GIZMO_COUNT);
  if (i < m_light_gizmos.size())
    return m_light_gizmos[i];
  i -= m_light_gizmos.size();
  return i < m_ca_gizmos.size() ? m_ca_gizmos[i] : nullptr;
}

ClassIdentC ScenePlayerC::get_class_id()
{
  return CID_KEO_PLAYER;
}

const char* ScenePlayerC::get_class_name()
{
  return "KEO Player";
}

int ScenePlayerC::set_default_file(int time, ImportHandleC* file)
{
  // A file given to the player becomes the "Scene" parameter of "Attributes", which in turn
  // notifies scene_changed.
  return set_default_file_of(file_param(get_attributes_gizmo(), PlayerAttributesGizmoC::SCENE), time, file);
}

ParameterC* ScenePlayerC::get_default_param(int role)
{
  return default_transform_param(get_transform_gizmo(), role,
                                 {PlayerTransformGizmoC::POSITION, -1, PlayerTransformGizmoC::SCALE, -1});
}

bool ScenePlayerC::hit_test(const Vec2C& point)
{
  // A negative scale swaps the corners; the rectangle is the same.
  const float x0 = std::min(m_bbox.min.x, m_bbox.max.x);
  const float x1 = std::max(m_bbox.min.x, m_bbox.max.x);
  const float y0 = std::min(m_bbox.min.y, m_bbox.max.y);
  const float y1 = std::max(m_bbox.min.y, m_bbox.max.y);
  return point.x >= x0 && point.x <= x1 && point.y >= y0 && point.y <= y1;
}

int ScenePlayerC::initialize(int, DeviceSetC*, TimeBaseC* time_base)
{
  if (time_base)
    set_scene_time_base(time_base);
  // Capabilities are module-wide: only the first initialisation loads them and answers the
  // loader's failure flag (0 when loaded); every later call answers 1.
  if (!gl_capabilities_loaded()) {
    load_gl_capabilities();
    return gl_capabilities().failed;
  }
  return 1;
}

void ScenePlayerC::scene_changed(int time)
{
  if (is_snapshot())
    return;
  // The old lists are dropped first, so a removed or replaced scene leaves none of its gizmos
  // listed.
  m_light_gizmos.clear();
  m_ca_gizmos.clear();
  SceneImporterC* importer = get_attributes_gizmo()->get_file(time);
  // Ids continue across both lists: with 2 lights they get 5 and 6 and the first custom-attribute
  // gizmo gets 7, the order get_gizmo reads them in.
  int next_id = OWN_GIZMO_COUNT;
  IntParameterC* camera = int_parameter(get_attributes_gizmo(), PlayerAttributesGizmoC::CAMERA);
  if (camera)
    camera->clear_labels();
  // Without a scene, "Camera" is left with no labels and range 0 ... 0, and no gizmos are listed.
  if (!importer) {
    if (camera)
      camera->set_min_max(0, 0);
    return;
  }
  for (int i = 0; i < importer->get_light_count(); ++i) {
    SceneLightC* light = importer->get_light(i);
    LightGizmoC* gizmo = light ? light->get_light_gizmo() : nullptr;
    if (!gizmo)
      continue;
    gizmo->set_id(next_id++);
    gizmo->set_parent(this);
    m_light_gizmos.push_back(gizmo);
  }
  // Every item's custom attributes, roots in order, each subtree in pre-order.
  for (SceneItemC* root : importer->get_scenegraph()) {
    for_each_in_tree(root, [&](SceneItemC* item) {
      if (CAGizmoC* gizmo = item->get_ca_gizmo()) {
        gizmo->set_id(next_id++);
        gizmo->set_parent(this);
        m_ca_gizmos.push_back(gizmo);
      }
    });
  }
  if (camera) {
    for (int i = 0; i < importer->get_camera_count(); ++i) {
      SceneCameraC* scene_camera = importer->get_camera(i);
      // A null camera slot still gets an empty label, so label i keeps matching camera i.
      camera->add_label(i, scene_camera ? scene_camera->get_name() : "");
    }
    camera->set_min_max(0, importer->get_camera_count());
  }
}

void ScenePlayerC::fps_changed(int time)
{
  if (is_snapshot())
    return;
  FileParameterC* scene = file_param(get_attributes_gizmo(), PlayerAttributesGizmoC::SCENE);
  SceneImporterC* importer = get_attributes_gizmo()->get_file(time);
  // Both are needed: the scale is stored on the parameter but derived from the scene's timing.
  if (!scene || !importer)
    return;
  int frame_speed = 0, ticks_per_frame = 0, first_frame = 0, last_frame = 0;
  importer->get_time_parameters(frame_speed, ticks_per_frame, first_frame, last_frame);
  const int fps = get_attributes_gizmo()->get_fps(time);
  // e.g. frame speed 30 and "FPS" 10 give scale 3; an "FPS" below 1 keeps scale 1, which also
  // avoids a division by zero.
  const float scale = fps < 1 ? 1.0f : static_cast<float>(frame_speed) / static_cast<float>(fps);
  scene->set_time_scale(time, scale);
}

int ScenePlayerC::scene_tick(TimeBaseC* time_base, int time, int fps, int ticks_per_frame, int first_frame)
{
  // Document time becomes frames at fps, whole ticks are kept, then the first frame's offset is
  // added: 2.5 frames at 160 ticks per frame give 400, and first frame 10 adds 1600. Without a
  // time base only the offset remains.
  const double frames = time_base ? time_base->convert_from_ticks(time, fps) : 0.0;
  const double tick = std::trunc(frames * ticks_per_frame) + static_cast<double>(ticks_per_frame) * first_frame;
  return saturate_to_int(tick);
}

int ScenePlayerC::eval_state(int time, DeviceSetC* device_set, TimeBaseC* time_base)
{
  if (is_snapshot())
    return 0;
  // A change left by load is replayed here, once the document and its imports are read; "FPS"
  // follows "Scene" so the time scale uses the new scene's timing.
  if (m_scene_changed) {
    scene_changed(time);
    fps_changed(time);
    m_scene_changed = 0;
  }
  // These stay set for the SceneDrawHostC getters the scene's objects call while drawing.
  m_time = time;
  m_device_set = device_set;
  m_time_base = time_base;
  // Settings are evaluated before any drawing check, so scene tick, aspect and border quad stay
  // current even when nothing is drawn.
  SceneImporterC* importer = evaluate_settings(time, time_base);

  ViewportInterfaceC* viewport = nullptr;
  // Fills m_device with the driver of the OpenGL viewport found in the device set.
  if (!find_opengl_viewport(device_set, m_device, viewport))
    return 0;
  // A box with NaN or infinite corners stops the frame before any projection is set.
  if (!is_finite_box(m_bbox))
    return 0;
  viewport->set_ortho(m_bbox, m_bbox.min.x, m_bbox.max.x, m_bbox.max.y, m_bbox.min.y, -1.0f, 1.0f);
  if (get_border_gizmo()->is_enabled())
    draw_border();
  // The border is drawn before this check, so it still shows without a camera or a scene.
  if (!m_camera || !importer)
    return 0;
  draw_scene(importer, viewport, time);
  return 0;
}

SceneImporterC* ScenePlayerC::evaluate_settings(int time, TimeBaseC* time_base)
{
  PlayerAttributesGizmoC* attributes = get_attributes_gizmo();
  // Placement comes first: it sets m_matrix, m_bbox and m_aspect, which the border and the drawing
  // use.
  const Vec2C size = place_rectangle(time);
  SceneImporterC* importer = attributes->get_file(time);
  // Reset so that a frame without a scene reports tick 0.
  m_scene_tick = 0;
  if (importer) {
    int frame_speed = 0, ticks_per_frame = 0, first_frame = 0, last_frame = 0;
    importer->get_time_parameters(frame_speed, ticks_per_frame, first_frame, last_frame);
    m_scene_tick = scene_tick(time_base, time, attributes->get_fps(time), ticks_per_frame, first_frame);
  }
  m_camera = attributes->get_camera(time);
  m_mode = attributes->get_mode(time);
  m_wire_color = attributes->get_wire_color(time);
  get_render_gizmo()->evaluate(time);
  evaluate_border(time, size.x, size.y);
  FogGizmoC* fog = get_fog_gizmo();
  m_fog_mode = fog->get_FogMode(time);
  m_fog_color = fog->get_FogColor(time);
  m_fog_density = fog->get_FogDensity(time);
  m_fog_start = fog->get_FogStart(time);
  m_fog_end = fog->get_FogEnd(time);
  return importer;
}

Vec2C ScenePlayerC::place_rectangle(int time)
{
  // Placement: scale, then move; the rectangle is +-Size/2 around the origin.
  const Vec2C position = get_transform_gizmo()->get_pos(time);
  const Vec2C scale = get_transform_gizmo()->get_scale(time);
  Affine2C scaling, moving;
  scaling.set_scale(scale);
  moving.set_trans(position);
  m_matrix = scaling * moving;
  const Vec2C size = get_attributes_gizmo()->get_size(time);
  const float w = size.x;
  const float h = size.y;
  // e.g. Size 320 x 200, scale (2, 1), position (100, 50): corners (-160, -100) and (160, 100)
  // scale to (-320, -100) and (320, 100), then move to (-220, -50) and (420, 150).
  m_bbox = Box2C(m_matrix.transform(Vec2C(-w * 0.5f, -h * 0.5f)), m_matrix.transform(Vec2C(w * 0.5f, h * 0.5f)));
  // Aspect is |sx / sy|, e.g. scale (2, 1) gives 2; a zero factor gives 1 instead of 0 or a
  // division by zero.
  m_aspect = (scale.x == 0.0f || scale.y == 0.0f) ? 1.0f : std::fabs(scale.x / scale.y);
  return size;
}

void ScenePlayerC::evaluate_border(int time, float w, float h)
{
  BorderGizmoC* border = get_border_gizmo();
  border->evaluate(time);
  // A disabled border leaves m_border_quad as last computed.
  if (!border->is_enabled())
    return;
  const Vec2C corners[4] = {Vec2C(-w * 0.5f, -h * 0.5f), Vec2C(w * 0.5f, -h * 0.5f), Vec2C(w * 0.5f, h * 0.5f),
                            Vec2C(-w * 0.5f, h * 0.5f)};
  // The signs push each corner outward by the border size: with size 10, bottom-left (-160, -100)
  // becomes (-170, -110) before its shift, and the result follows the player's placement through
  // m_matrix.
  const float sx[4] = {-1.0f, 1.0f, 1.0f, -1.0f};
  const float sy[4] = {-1.0f, -1.0f, 1.0f, 1.0f};
  const float border_size = static_cast<float>(border->get_size());
  for (int i = 0; i < 4; ++i) {
    // Corner i moves by its shift: bottom-left, bottom-right, top-right, top-left.
    const Vec2C& shift = border->get_shift(i);
    const Vec2C corner(corners[i].x + shift.x + border_size * sx[i], corners[i].y + shift.y + border_size * sy[i]);
    m_border_quad[i] = m_matrix.transform(corner);
  }
}
