/*
 * Supplies the GL scene and helpers declared in FxTestSupport.h: GLScene makes one offscreen
 * OpenGL device whose layout maps one unit to one window pixel and reads colour and depth back
 * from it, small helpers compare and print pixels, write an RGBA PNG with libpng, set gizmo
 * parameters by id, and cut a child chunk out of a saved document into a document of its own. A
 * scene must be built successfully, leaving a non-null device, before frames are begun or pixels
 * read; begin_frame quietly does nothing otherwise.
 */
#include "FxTestSupport.h"

#include "contracts/GizmoBaseC.h"
#include "OpenGLViewportC.h"
#include "params/ColorParameterC.h"
#include "params/FloatParameterC.h"
#include "params/IntParameterC.h"
#include "params/Vector2ParameterC.h"
#include "persist/DataObjectC.h"
#include "registry/WellKnownIds.h"
#include "stream/ChunkReaderC.h"
#include "stream/ChunkWriterC.h"

#include <GL/gl.h>
#include <SDL.h>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <png.h>

GLScene::GLScene() : m_device(nullptr)
{
  // The last argument 0 keeps any SDL_VIDEODRIVER already set in the environment, so a run can
  // still choose a real display.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  OpenGLDeviceC* device = new OpenGLDeviceC();
  OpenGLViewportC* viewport = device->get_viewport();
  const Box2C layout(Vec2C(-200.0f, -100.0f), Vec2C(200.0f, 100.0f));
  viewport->set_layout_box(layout);
  viewport->set_view_box(layout);
  // On failure the device is released, m_device stays null and m_error keeps SDL's reason, which
  // GLSceneTest::SetUp reports.
  if (!device->init(nullptr, nullptr, 0, GRAPHICS_INIT_WINDOWED, 400, 200, 32, nullptr)) {
    m_error = std::string("cannot create an OpenGL window: ") + SDL_GetError();
    device->release();
    return;
  }
  // The window's aspect fit places the view box at the origin; this layout is centred on it.
  viewport->set_view_box(layout);
  m_device = device;
  m_set.add_device(device);
}

GLScene::~GLScene() {}

void GLScene::begin_frame(float r, float g, float b)
{
  // With no device (construction failed) there is no context to clear or set state on.
  if (!m_device)
    return;
  m_device->activate();
  m_device->clear(CLEAR_COLOR | CLEAR_DEPTH | CLEAR_STENCIL, RgbaC(r, g, b, 1.0f), 1.0f, 0);
  // The GL state a frame starts from in these tests: the context's defaults.
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_TEXTURE_2D);
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

FxPixel GLScene::pixel_at(float x, float y)
{
  glFinish();
  unsigned char p[4] = {0, 0, 0, 0};
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // Layout point (x, y) maps to window pixel (x + 200, y + 100), truncated toward zero: (0, 0)
  // reads pixel (200, 100), and (-199.5, 0) reads pixel (0, 100).
  glReadPixels(static_cast<int>(x + 200.0f), static_cast<int>(y + 100.0f), 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
  return FxPixel{p[0], p[1], p[2], p[3]};
}

float GLScene::depth_at(float x, float y)
{
  glFinish();
  // The depth starts at -1, outside GL's 0 to 1 depth range, so a read that writes nothing is
  // visible to the caller.
  float depth = -1.0f;
  glReadPixels(static_cast<int>(x + 200.0f), static_cast<int>(y + 100.0f), 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
  return depth;
}

bool near_colour(const FxPixel& p, int r, int g, int b, int tolerance)
{
  // Alpha is ignored and each channel must lie within the tolerance: (250, 4, 0) against (255, 0,
  // 0) with tolerance 4 fails on red, which is off by 5.
  return std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance && std::abs(p.b - b) <= tolerance;
}

std::string describe(const FxPixel& p)
{
  char text[64];
  std::snprintf(text, sizeof(text), "(%d, %d, %d, %d)", p.r, p.g, p.b, p.a);
  return text;
}

bool write_png_rgba(const std::string& path, int width, int height, const FxBytes& rgba)
{
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file)
    return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool ok = png && info;
  // A libpng error longjmps back here with a nonzero result, so the else branch marks the write as
  // failed; the same branch covers failed struct creation.
  if (ok && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
      png_write_row(png, const_cast<png_bytep>(rgba.data() + static_cast<size_t>(y) * width * 4));
    png_write_end(png, nullptr);
  } else {
    ok = false;
  }
  png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
  // The file is closed on every path after fopen succeeds, and a failed close, where buffered data
  // may be lost, also counts as failure.
  return std::fclose(file) == 0 && ok;
}

static ParameterC* find_by_id(GizmoBaseC* gizmo, int id)
{
  // A linear scan that skips null parameter slots and returns the first parameter with the id, or
  // null when none has it.
  for (int i = 0; i < gizmo->get_parameter_count(); ++i) {
    if (gizmo->get_parameter(i) && gizmo->get_parameter(i)->get_id() == id)
      return gizmo->get_parameter(i);
  }
  return nullptr;
}

void set_int(GizmoBaseC* gizmo, int id, int value)
{
  ParameterC* p = find_by_id(gizmo, id);
  // A fatal gtest assertion only returns from this helper, so the calling test records the failure
  // but keeps running.
  ASSERT_TRUE(p && p->get_type() == PARAM_TYPE_INT) << "int parameter " << id;
  static_cast<IntParameterC*>(p)->set_val(0, value);
}

void set_float(GizmoBaseC* gizmo, int id, float value)
{
  ParameterC* p = find_by_id(gizmo, id);
  ASSERT_TRUE(p && p->get_type() == PARAM_TYPE_FLOAT) << "float parameter " << id;
  static_cast<FloatParameterC*>(p)->set_val(0, value);
}

void set_vec2(GizmoBaseC* gizmo, int id, float x, float y)
{
  ParameterC* p = find_by_id(gizmo, id);
  ASSERT_TRUE(p && p->get_type() == PARAM_TYPE_VECTOR2) << "vector parameter " << id;
  static_cast<Vector2ParameterC*>(p)->set_val(0, Vec2C(x, y));
}

void set_color(GizmoBaseC* gizmo, int id, float r, float g, float b, float a)
{
  ParameterC* p = find_by_id(gizmo, id);
  ASSERT_TRUE(p && p->get_type() == PARAM_TYPE_COLOR) << "colour parameter " << id;
  static_cast<ColorParameterC*>(p)->set_val(0, RgbaC(r, g, b, a));
}

FxBytes child_document(const FxBytes& document, uint32_t id)
{
  ChunkReaderC reader(nullptr);
  // After the document header the outer chunk is opened; each further open_chunk then enters one
  // of its direct children in order.
  if (reader.open_memory(document.data(), static_cast<int>(document.size()), DOCUMENT_SIGNATURE,
                         DOCUMENT_SIGNATURE_LENGTH) != 0 ||
      reader.open_chunk() != 0)
    return FxBytes();
  while (reader.open_chunk() == 0) {
    if (reader.get_chunk_id() == id) {
      // The whole payload of the first child with the id is copied, nested chunks included; an
      // empty payload skips the read.
      FxBytes payload(static_cast<size_t>(reader.get_chunk_size()));
      if (!payload.empty() && reader.read(payload.data(), static_cast<int>(payload.size())) != 0)
        return FxBytes();
      ChunkWriterC writer;
      writer.open_memory(DOCUMENT_SIGNATURE, DOCUMENT_SIGNATURE_LENGTH);
      writer.begin_chunk(0x1000, 1);
      writer.write(payload.data(), static_cast<int>(payload.size()));
      writer.end_chunk();
      writer.close();
      return writer.get_data();
    }
    // A child with another id is skipped whole before the next one is opened.
    reader.close_chunk();
  }
  return FxBytes();
}
