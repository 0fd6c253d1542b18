#pragma once
// Fixtures for the nested-scene tests: a real OpenGL device in a device set, 400 x 300
// window pixels showing the view box (-50, -50)-(350, 250) around a parent layout of
// (0, 0)-(300, 200), so layout point (x, y) is window pixel (x + 50, y + 50); compositions
// with a background colour, X-Image quads of a fill colour, and frames drawn through the
// program's one frame routine.
#include "composition/CompositionC.h"
#include "DeviceSetC.h"
#include "imports/ImportListC.h"
#include "math/RgbaC.h"
#include "OpenGLDeviceC.h"

#include <string>

class EffectBaseC;
class ImportHandleC;
class LayerTrackC;
class RotoSphereEffectC;
class SceneEffectC;
class SceneImportC;
class XImageEffectC;

struct ScenePixel {
  int r, g, b, a;
};

class SceneBench {
public:
  SceneBench();
  ~SceneBench();
  SceneBench(const SceneBench&) = delete;
  SceneBench& operator=(const SceneBench&) = delete;

  OpenGLDeviceC* device() const { return m_device; }
  DeviceSetC* devices() { return m_devices; }
  const std::string& error() const { return m_error; }

  // Draws the composition at t into the window as the player does.
  void frame(CompositionC* composition, int t);
  // The window pixel under the parent layout point (x, y).
  ScenePixel pixel_at(int x, int y);

  // Releases the devices (and with them every offscreen buffer's surface).
  void close();

private:
  DeviceSetC* m_devices;
  OpenGLDeviceC* m_device;
  std::string m_error;
};

bool near_colour(const ScenePixel& p, int r, int g, int b, int tolerance = 4);
std::string describe(const ScenePixel& p);

#define EXPECT_COLOUR(bench, x, y, r, g, b)                                                                   \
  do {                                                                                                        \
    const ScenePixel px_ = (bench).pixel_at(x, y);                                                            \
    EXPECT_TRUE(near_colour(px_, r, g, b)) << "at (" << (x) << ", " << (y) << "): " << describe(px_)          \
                                           << ", expected " << (r) << " " << (g) << " " << (b);               \
  } while (0)

// A composition of the given layout size and background colour (nested: time setting A 8).
CompositionC* make_composition(int width, int height, const RgbaC& background, bool nested = true);
// Appends a layer (active over the given span; always when from >= to) and answers it.
LayerTrackC* add_layer(CompositionC* composition, int from = 0, int to = 0);
// An untextured X-Image quad (50 x 50 scaled by `scale`) of the colour centred at (x, y),
// clipped to the layout box.
XImageEffectC* add_quad(LayerTrackC* layer, float x, float y, const RgbaC& colour, float scale = 1.0f);
// A RotoSphere with every gizmo at its defaults (its Render gizmo leaves front faces
// culled), always active.
RotoSphereEffectC* add_default_sphere(LayerTrackC* layer);
// A "Scene Effect" showing the scene at the position and scale.
SceneEffectC* add_scene_effect(LayerTrackC* layer, ImportHandleC* scene, float x, float y, float sx, float sy,
                               int clear_layout = 1);
// A "Scene" import entry whose composition replaces the importable's own.
ImportHandleC* add_scene(ImportListC* imports, CompositionC* composition, const char* name);
