#pragma once
// Test helpers for the built-in effects and gizmos: a real OpenGL device in a device set
// (SDL's offscreen driver under ctest) with a layout where one unit is one pixel, pixel
// read-back, documents cut from a one-chunk document (OneChunkDocument.h), a PNG written with libpng,
// and small importables of the tests' own for tests that are about geometry only.
#include "contracts/EffectBaseC.h"
#include "DeviceSetC.h"
#include "ImageMapImportableC.h"
#include "imports/ImageImportableC.h"
#include "OneChunkDocument.h"
#include "OpenGLDeviceC.h"
#include "TestImportableC.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class DataObjectC;
class GizmoBaseC;

typedef std::vector<uint8_t> FxBytes;

struct FxPixel {
  int r, g, b, a;
};

// A device set holding one real OpenGL device with a 400 x 200 window whose layout and view
// box are (-200, -100)-(200, 100): layout point (x, y) is window pixel (x + 200, y + 100).
class GLScene {
public:
  GLScene();
  ~GLScene();
  GLScene(const GLScene&) = delete;
  GLScene& operator=(const GLScene&) = delete;

  // Null (and the reason in error()) when no window or context can be made.
  OpenGLDeviceC* device() const { return m_device; }
  DeviceSetC* devices() { return &m_set; }
  const std::string& error() const { return m_error; }
  // Activates the device and clears the window to the colour, depth 1, stencil 0, with
  // the GL state a fresh frame of the player starts from.
  void begin_frame(float r = 0.0f, float g = 0.0f, float b = 0.0f);
  // The colour of the window pixel at layout point (x, y) after glFinish.
  FxPixel pixel_at(float x, float y);
  float depth_at(float x, float y);

private:
  DeviceSetC m_set;
  OpenGLDeviceC* m_device;
  std::string m_error;
};

bool near_colour(const FxPixel& p, int r, int g, int b, int tolerance = 4);
std::string describe(const FxPixel& p);

// A test that draws effects into a GLScene; it fails at the start without a device.
class GLSceneTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_NE(scene.device(), nullptr) << scene.error(); }
  // Draws one frame with the effect at the time on a black background.
  void draw(EffectBaseC& effect, int time = 0)
  {
    scene.begin_frame();
    effect.eval_state(time, scene.devices(), nullptr);
  }
  void expect_colour(float x, float y, int r, int g, int b)
  {
    const FxPixel p = scene.pixel_at(x, y);
    EXPECT_TRUE(near_colour(p, r, g, b)) << "at (" << x << ", " << y << "): " << describe(p) << ", expected " << r
                                         << " " << g << " " << b;
  }

  GLScene scene;
};

// A document whose one chunk holds the payload of the child chunk `id` of the document's
// outer chunk (empty when there is none).
FxBytes child_document(const FxBytes& document, uint32_t id);

// An 8-bit RGBA PNG file from top-down rows; false when it cannot be written.
bool write_png_rgba(const std::string& path, int width, int height, const FxBytes& rgba);

// An image importable of the tests' own: only a size; bind_texture binds no texture (so
// the quad shows the fill colour). For tests about geometry, not about textures.
class SizeOnlyImageC : public TestImportableC<ImageImportableC> {
public:
  SizeOnlyImageC(float width, float height) : m_width(width), m_height(height) {}
  ObjectRootC* create() override { return new SizeOnlyImageC(m_width, m_height); }
  DataObjectC* create(DataObjectC*) override { return new SizeOnlyImageC(m_width, m_height); }
  const char* get_filename() override { return "size-only"; }
  ClassIdentC get_class_id() override { return ClassIdentC(0x7E57, 1); }
  const char* get_class_name() override { return "size only"; }
  int eval_state(int time, DeviceSetC*, TimeBaseC*) override
  {
    last_time = time;
    ++eval_count;
    return 0;
  }
  float get_width() override { return m_width; }
  float get_height() override { return m_height; }
  int get_texture_width() override { return 0; }
  int get_texture_height() override { return 0; }
  int get_pitch() override { return 0; }
  int get_bits_per_pixel() override { return 0; }
  void* get_pixels() override { return nullptr; }
  void bind_texture(GraphicsDriverC*, int flags) override { last_flags = flags; }

  int last_time = -12345;
  int eval_count = 0;
  int last_flags = 0;

private:
  float m_width;
  float m_height;
};

// An image-map importable of the tests' own with named rectangles.
class TestImageMapC : public TestImportableC<ImageMapImportableC> {
public:
  struct Map {
    std::string name;
    uint16_t rect[8];
  };
  explicit TestImageMapC(std::vector<Map> maps) : m_maps(std::move(maps)) {}
  ObjectRootC* create() override { return new TestImageMapC(m_maps); }
  DataObjectC* create(DataObjectC*) override { return new TestImageMapC(m_maps); }
  const char* get_filename() override { return "maps"; }
  ClassIdentC get_class_id() override { return ClassIdentC(0x7E57, 2); }
  const char* get_class_name() override { return "test maps"; }
  uint16_t get_map_count() override { return static_cast<uint16_t>(m_maps.size()); }
  const char* get_map_name(int index) override
  {
    return index >= 0 && index < static_cast<int>(m_maps.size()) ? m_maps[index].name.c_str() : nullptr;
  }
  void get_map_rect(int index, uint16_t rect[8]) override
  {
    for (int i = 0; i < 8; ++i)
      rect[i] = index >= 0 && index < static_cast<int>(m_maps.size()) ? m_maps[index].rect[i] : 0;
  }

private:
  std::vector<Map> m_maps;
};

// Sets an integer, float, 2D vector or colour parameter of the gizmo by id (static value).
void set_int(GizmoBaseC* gizmo, int id, int value);
void set_float(GizmoBaseC* gizmo, int id, float value);
void set_vec2(GizmoBaseC* gizmo, int id, float x, float y);
void set_color(GizmoBaseC* gizmo, int id, float r, float g, float b, float a);
