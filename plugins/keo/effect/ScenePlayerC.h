#pragma once
// ScenePlayerC ("KEO Player"): shows a scene of a "KEO 3D Scene" import inside a rectangle
// of the layout, through one of the scene's cameras, at its own frame rate, in one of nine
// drawing modes, with the scene's lights, an optional fog and an optional border.
// Gizmos: 0 "Transform", 1 "Attributes", 2 "Render", 3 "Fog", 4 "Border", then the light
// gizmos of the scene's lights and the custom-attribute gizmos of its items (ids from 5 on),
// collected whenever the scene changes.
// Stored form: 0x1000 the effect's base record, then 0x2000 ... 0x6000 the five gizmos, all
// version 1. Light and custom-attribute gizmos are stored by their items.
//
// Ownership: owns its five gizmos (GizmoTableEffectC; a restore snapshot shares its
// source's); the light and custom-attribute gizmos belong to the scene's items and are only
// listed. Failure: without an OpenGL device and viewport nothing is drawn; without a scene
// or a camera only the border is drawn; lights beyond what the OpenGL implementation offers
// are left out; load answers the stream's result codes.
#include "BorderGizmoC.h"
#include "effect/PlayerAttributesGizmoC.h"
#include "effect/PlayerAttributesListenerC.h"
#include "effect/PlayerTransformGizmoC.h"
#include "gizmos/FogGizmoC.h"
#include "GizmoTableEffectC.h"
#include "math/RgbaC.h"
#include "math/Vec2C.h"
#include "objects/SceneDrawHostC.h"
#include "RenderGizmoC.h"

#include <vector>

class GizmoBaseC;
class GraphicsDriverC;
class ImageImportableC;
class SceneCameraC;
class SceneImporterC;
class SceneItemC;
class ViewportInterfaceC;
class SceneMaterialC;
class SceneMeshC;
class SceneObjectC;

class ScenePlayerC : public GizmoTableEffectC, public SceneDrawHostC, public PlayerAttributesListenerC {
public:
  // Drawing modes ("Mode").
  enum {
    MODE_WIRE_COLORED = 0,
    MODE_WIRE_WIRECOLOR = 1,
    MODE_WIRE_FILL = 2,
    MODE_MATERIAL = 3,
    MODE_CARTOON = 4,
    MODE_FLAT = 5,
    MODE_MATERIAL_VERTEX_COLOR = 6,
    MODE_VERTEX_COLOR = 7,
    MODE_DIFFUSE_OPACITY = 8,
  };
  // The player's own gizmo slots, stored in chunks 0x2000 ... 0x6000; the light and
  // custom-attribute gizmos follow them.
  enum { TRANSFORM_GIZMO = 0, ATTRIBUTES_GIZMO, RENDER_GIZMO, FOG_GIZMO, BORDER_GIZMO, OWN_GIZMO_COUNT };

  ScenePlayerC();
  // Snapshot: no gizmos of its own.
  explicit ScenePlayerC(DataObjectC* source);

  ObjectRootC* create() override;
  DataObjectC* create(DataObjectC* source) override;
  // The own gizmos as GizmoTableEffectC; both also take over the gizmo lists.
  int copy(DataObjectC* other) override;
  int restore(DataObjectC* other) override;
  // As GizmoTableEffectC; the next eval_state handles the scene as changed.
  int load(ChunkReaderC* reader) override;

  int get_gizmo_count() override;
  GizmoBaseC* get_gizmo(int index) override;
  ClassIdentC get_class_id() override;
  const char* get_class_name() override;
  int set_default_file(int time, ImportHandleC* file) override;
  ParameterC* get_default_param(int role) override;
  bool hit_test(const Vec2C& point) override;
  // Copies the time base into the module's scene time base; loads the OpenGL capability
  // flags the first time (answering the loader's failure flag), then answers 1.
  int initialize(int reason, DeviceSetC* device_set, TimeBaseC* time_base) override;
  int eval_state(int time, DeviceSetC* device_set, TimeBaseC* time_base) override;

  // SceneDrawHostC: what the scene's objects draw with during eval_state.
  GraphicsDriverC* get_graphics_driver() override { return m_device; }
  DeviceSetC* get_device_set() override { return m_device_set; }
  TimeBaseC* get_time_base() override { return m_time_base; }

  // PlayerAttributesListenerC.
  // "Scene" changed: the light and custom-attribute gizmos of the new scene are listed
  // (ids from 5 on, this player as their parent) and "Camera" offers its cameras.
  void scene_changed(int time) override;
  // "FPS" changed: the time scale of "Scene" becomes the scene's frame speed / "FPS".
  void fps_changed(int time) override;

  // What the last eval_state computed.
  int get_scene_tick() const { return m_scene_tick; }
  float get_aspect() const { return m_aspect; }
  const Vec2C* get_border_quad() const { return m_border_quad; }
  // The number of scene lights the last frame could use (at most the implementation's).
  int get_lights_used() const { return m_lights_used; }
  // The scene tick of a document time for a scene timing and an "FPS" value.
  static int scene_tick(TimeBaseC* time_base, int time, int fps, int ticks_per_frame, int first_frame);

  PlayerTransformGizmoC* get_transform_gizmo() const { return gizmo_at<PlayerTransformGizmoC>(TRANSFORM_GIZMO); }
  PlayerAttributesGizmoC* get_attributes_gizmo() const { return gizmo_at<PlayerAttributesGizmoC>(ATTRIBUTES_GIZMO); }
  RenderGizmoC* get_render_gizmo() const { return gizmo_at<RenderGizmoC>(RENDER_GIZMO); }
  FogGizmoC* get_fog_gizmo() const { return gizmo_at<FogGizmoC>(FOG_GIZMO); }
  BorderGizmoC* get_border_gizmo() const { return gizmo_at<BorderGizmoC>(BORDER_GIZMO); }

private:
  // eval_state in steps: the settings at a time, then the scene through the camera.
  SceneImporterC* evaluate_settings(int time, TimeBaseC* time_base);
  Vec2C place_rectangle(int time);
  void evaluate_border(int time, float w, float h);
  void draw_scene(SceneImporterC* importer, ViewportInterfaceC* viewport, int time);
  void draw_border();
  void place_camera(SceneCameraC* camera, SceneImporterC* importer, int time);
  void set_fog();
  // Answers whether lighting was handled (the lights used are switched off afterwards).
  bool set_lights(SceneImporterC* importer, int time);
  void render_item(SceneItemC* item, int time, int depth);
  void draw_object(SceneObjectC* object);
  // Material colours (modes 3 to 6) and the texture; answers whether texturing is on.
  bool set_up_material(SceneMaterialC* material, SceneMeshC* mesh, float alpha);
  ImageImportableC* material_image(SceneMaterialC* material);
  void draw_triangles(SceneMeshC* mesh, SceneMaterialC* material, bool flat, bool textured, float alpha);

  std::vector<GizmoBaseC*> m_light_gizmos;
  std::vector<GizmoBaseC*> m_ca_gizmos;

  uint8_t m_scene_changed = 0;
  int m_time = 0;
  int m_scene_tick = 0;
  float m_aspect = 1.0f;
  SceneCameraC* m_camera = nullptr;
  int m_mode = 0;
  RgbaC m_wire_color{1.0f, 1.0f, 1.0f, 1.0f};
  Vec2C m_border_quad[4];
  int m_fog_mode = 0;
  RgbaC m_fog_color{1.0f, 1.0f, 1.0f, 1.0f};
  float m_fog_density = 0.05f;
  float m_fog_start = 100.0f;
  float m_fog_end = 1000.0f;
  int m_lights_used = 0;

  // Valid during eval_state.
  GraphicsDriverC* m_device = nullptr;
  DeviceSetC* m_device_set = nullptr;
  TimeBaseC* m_time_base = nullptr;
  // Modelview stack room left for render_item (deeper levels save the matrix themselves).
  int m_stack_room = 0;
};
