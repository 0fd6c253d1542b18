/*
 * Fixtures shared by the nested-scene tests. SceneBench opens an OpenGL device through SDL's
 * offscreen driver and adds it to a device set. It draws frames without a swap, and pixel_at then
 * reads the back buffer. The free functions build compositions, layers that are active over a span
 * or always, X-Image quads, RotoSpheres, Scene Effects and Scene import entries. The bench's two
 * view-box settings, the first before init and the second after it succeeds, are what make layout
 * point (x, y) land on window pixel (x + 50, y + 50).
 */
#include "SceneTestSupport.h"

#include "anim/ActiveSpanC.h"
#include "composition/LayerTrackC.h"
#include "CompositionFrame.h"
#include "contracts/GizmoBaseC.h"
#include "EffectHelpers.h"
#include "imports/ImportHandleC.h"
#include "OpenGLViewportC.h"
#include "params/ColorParameterC.h"
#include "params/FileParameterC.h"
#include "params/IntParameterC.h"
#include "params/ParamGizmoC.h"
#include "params/Vector2ParameterC.h"
#include "RotoSphereEffectC.h"
#include "SceneEffectC.h"
#include "SceneImportC.h"
#include "XImageEffectC.h"

#include <GL/gl.h>
#include <SDL.h>
#include <cstdlib>

// The device set is created even when init fails. In that case m_device stays null and m_error
// holds SDL's message, which is why every test checks device() before drawing.
SceneBench::SceneBench() : m_devices(new DeviceSetC()), m_device(nullptr)
{
  // The last argument 0 keeps a driver already named in the environment. Otherwise the offscreen
  // driver is used, so no display is needed.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  OpenGLDeviceC* device = new OpenGLDeviceC();
  OpenGLViewportC* viewport = device->get_viewport();
  const Box2C layout(Vec2C(0.0f, 0.0f), Vec2C(300.0f, 200.0f));
  viewport->set_layout_box(layout);
  viewport->set_view_box(layout);
  if (!device->init(nullptr, nullptr, 0, GRAPHICS_INIT_WINDOWED, 400, 300, 32, nullptr)) {
    m_error = std::string("cannot create an OpenGL window: ") + SDL_GetError();
    device->release();
    return;
  }
  // 400 x 400 layout units across a 400 x 300 window gives one unit per pixel with a 50-unit
  // margin. pixel_at's +50 offset depends on exactly this box.
  viewport->set_view_box(Box2C(Vec2C(-50.0f, -50.0f), Vec2C(350.0f, 250.0f)));
  m_device = device;
  // From here the set holds the device, and close() deletes the set.
  m_devices->add_device(device);
}

SceneBench::~SceneBench()
{
  close();
}

// Deleting a null set does nothing, so calling close() again, or the destructor running after
// close(), is harmless. m_device is cleared as well because the set held it.
void SceneBench::close()
{
  delete m_devices;
  m_devices = nullptr;
  m_device = nullptr;
}

void SceneBench::frame(CompositionC* composition, int t)
{
  // The player's frame without the swap, so the picture stays in the back buffer.
  m_device->activate();
  // activate() comes first so that begin_draw and the draw calls go to this device's context.
  m_device->begin_draw();
  draw_composition_frame(m_device, composition, t, m_devices, nullptr);
  m_device->end_draw();
}

ScenePixel SceneBench::pixel_at(int x, int y)
{
  // glFinish makes every queued draw complete before the read.
  glFinish();
  unsigned char p[4] = {0, 0, 0, 0};
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // The layout-to-window offset of 50 comes from the view box. If the read fails, the zeros set
  // above are returned.
  glReadPixels(x + 50, y + 50, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
  return ScenePixel{p[0], p[1], p[2], p[3]};
}

bool near_colour(const ScenePixel& p, int r, int g, int b, int tolerance)
{
  // Alpha is not compared. With the default tolerance of 4, the pixel (252, 3, 0) counts as (255,
  // 0, 0).
  return std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance && std::abs(p.b - b) <= tolerance;
}

std::string describe(const ScenePixel& p)
{
  return std::to_string(p.r) + " " + std::to_string(p.g) + " " + std::to_string(p.b);
}

CompositionC* make_composition(int width, int height, const RgbaC& background, bool nested)
{
  CompositionC* composition = new CompositionC(nested);
  composition->set_layout(width, height);
  composition->set_layout_color(background);
  return composition;
}

LayerTrackC* add_layer(CompositionC* composition, int from, int to)
{
  LayerTrackC* layer = new LayerTrackC(composition);
  ActiveSpanC* span = layer->get_time_segment();
  // Example: add_layer(nested, 0, 100) is active at tick 50 but not at tick 200. The default (0,
  // 0) falls to the keys at -1000000 and 1000000.
  if (from < to) {
    span->add_key(from);
    span->add_key(to);
  } else {
    span->add_key(-1000000);
    span->add_key(1000000);
  }
  composition->add_layer(layer);
  return layer;
}

static void always_active(EffectBaseC* effect)
{
  effect->get_time_segment()->add_key(-1000000);
  effect->get_time_segment()->add_key(1000000);
}

XImageEffectC* add_quad(LayerTrackC* layer, float x, float y, const RgbaC& colour, float scale)
{
  XImageEffectC* quad = new XImageEffectC();
  always_active(quad);
  static_cast<Vector2ParameterC*>(find_parameter(quad->get_gizmo(0), XImageEffectC::POSITION, PARAM_TYPE_VECTOR2))
      ->set_val(0, Vec2C(x, y));
  static_cast<Vector2ParameterC*>(find_parameter(quad->get_gizmo(0), XImageEffectC::SCALE, PARAM_TYPE_VECTOR2))
      ->set_val(0, Vec2C(scale, scale));
  static_cast<ColorParameterC*>(find_parameter(quad->get_gizmo(1), XImageEffectC::FILL_COLOR, PARAM_TYPE_COLOR))
      ->set_val(0, colour);
  // Flat quads: no face culling (on by default, culling front faces), no depth test, and
  // clipped to the viewport's layout box (the scissor test is off by default).
  GizmoBaseC* render = quad->get_gizmo(2);
  // Only INT parameters with these exact names are changed. If a name is absent, that setting
  // keeps its default.
  for (int i = 0; i < render->get_parameter_count(); ++i) {
    ParameterC* parameter = render->get_parameter(i);
    const std::string name = parameter->get_name();
    if ((name == "CullFace" || name == "Depth Test") && parameter->get_type() == PARAM_TYPE_INT)
      static_cast<IntParameterC*>(parameter)->set_val(0, 0);
    if (name == "Scissor Test" && parameter->get_type() == PARAM_TYPE_INT)
      static_cast<IntParameterC*>(parameter)->set_val(0, 1);
  }
  layer->add_effect(quad);
  return quad;
}

RotoSphereEffectC* add_default_sphere(LayerTrackC* layer)
{
  RotoSphereEffectC* sphere = new RotoSphereEffectC();
  always_active(sphere);
  layer->add_effect(sphere);
  return sphere;
}

SceneEffectC* add_scene_effect(LayerTrackC* layer, ImportHandleC* scene, float x, float y, float sx, float sy,
                               int clear_layout)
{
  SceneEffectC* effect = new SceneEffectC();
  always_active(effect);
  static_cast<Vector2ParameterC*>(effect->get_default_param(DEFAULT_PARAM_POSITION))->set_val(0, Vec2C(x, y));
  static_cast<Vector2ParameterC*>(effect->get_default_param(DEFAULT_PARAM_SCALE))->set_val(0, Vec2C(sx, sy));
  int_parameter(effect->get_gizmo(1), SceneEffectC::CLEAR_LAYOUT)->set_val(0, clear_layout);
  // With a null scene the file parameter is left unset. The effect then draws nothing but still
  // has a 50 x 50 box.
  if (scene)
    effect->set_default_file(0, scene);
  layer->add_effect(effect);
  return effect;
}

ImportHandleC* add_scene(ImportListC* imports, CompositionC* composition, const char* name)
{
  SceneImportC* scene = new SceneImportC();
  // The layout size and end time are set again after copy(). The passed composition is released,
  // so callers must not use it afterwards. They reach the scene's own copy through the import
  // instead.
  scene->get_composition()->copy(composition);
  scene->get_composition()->set_layout(composition->get_layout_width(), composition->get_layout_height());
  scene->get_composition()->set_end_time(composition->get_end_time());
  composition->release();
  ImportHandleC* handle = imports->add_importable(scene, 0);
  handle->set_name(name);
  return handle;
}
