#include "FrameRendererC.h"

#include "Box2C.h"
#include "CompositionC.h"
#include "DemoPlayerC.h"
#include "DeviceSetC.h"
#include "GraphicsDriverC.h"
#include "TimeBaseC.h"
#include "ViewportInterfaceC.h"

#include <GL/gl.h>
#include <png.h>

#include <cstring>

namespace {
const int DEVICE_CHILD_ID = 123;
// The player clears with flags 15: colour, depth and stencil.
const int CLEAR_ALL = 15;
}

FrameRendererC::FrameRendererC() : m_player(nullptr), m_device(nullptr), m_width(0), m_height(0) {}

FrameRendererC::~FrameRendererC() {}

bool FrameRendererC::open(DemoPlayerC& player, int width, int height, std::string& error)
{
  m_player = &player;
  CompositionC* composition = player.get_composition();
  DeviceSetC* devices = player.get_device_set();
  if (!composition || !devices) {
    error = "no document is loaded";
    return false;
  }
  m_device = devices->get_device(SC_GRAPHICS_DEVICE);
  if (!m_device) {
    error = "the document has no graphics device";
    return false;
  }
  const float w = static_cast<float>(composition->get_layout_width());
  const float h = static_cast<float>(composition->get_layout_height());
  if (DeviceFacetC* facet = m_device->get_interface(SC_VIEWPORT)) {
    ViewportInterfaceC* viewport = static_cast<ViewportInterfaceC*>(facet);
    viewport->set_view_box(Box2C(Vec2C(0.0f, 0.0f), Vec2C(w, h)));
    viewport->set_layout_box(Box2C(Vec2C(0.0f, 0.0f), Vec2C(w, h)));
  }
  if (!m_device->init(nullptr, nullptr, DEVICE_CHILD_ID, GRAPHICS_INIT_WINDOWED, width, height, 32, nullptr)) {
    error = "could not initialise the graphics device (" + std::to_string(width) + " x " + std::to_string(height) + ")";
    m_device = nullptr;
    return false;
  }
  m_width = width;
  m_height = height;
  adopt_document();
  return true;
}

void FrameRendererC::adopt_document()
{
  CompositionC* composition = m_player ? m_player->get_composition() : nullptr;
  if (!composition || !m_device)
    return;
  const float w = static_cast<float>(composition->get_layout_width());
  const float h = static_cast<float>(composition->get_layout_height());
  if (DeviceFacetC* facet = m_device->get_interface(SC_VIEWPORT)) {
    ViewportInterfaceC* viewport = static_cast<ViewportInterfaceC*>(facet);
    viewport->set_view_box(Box2C(Vec2C(0.0f, 0.0f), Vec2C(w, h)));
    viewport->set_layout_box(Box2C(Vec2C(0.0f, 0.0f), Vec2C(w, h)));
  }
  // The frame shows the layout as the player's window does: kept in its aspect ratio and
  // centred, with margins where the frame's shape differs.
  if (m_width > 0 && m_height > 0)
    m_device->set_size(0, 0, m_width, m_height);
  m_time_base.reset(new TimeBaseC(composition->get_beats_per_minute(), composition->get_beat_divisions(),
                                  composition->get_time_setting_a() != 0 ? composition->get_time_setting_a() : 2));
  m_device->activate();
  m_player->initialize_document(1);
}

void FrameRendererC::draw(int t, std::vector<uint8_t>* rgba)
{
  CompositionC* composition = m_player ? m_player->get_composition() : nullptr;
  if (!composition || !m_device)
    return;
  m_time_base->set_frame_flag(1);
  m_device->activate();
  m_device->begin_draw();
  m_device->clear(CLEAR_ALL, composition->get_layout_color(), 1.0f, 0);
  m_device->push_render_state();
  composition->eval_layers(t, m_player->get_device_set(), m_time_base.get());
  m_device->pop_render_state();
  if (rgba) {
    rgba->assign(static_cast<size_t>(m_width) * m_height * 4, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, m_width, m_height, GL_RGBA, GL_UNSIGNED_BYTE, rgba->data());
  }
  m_device->end_draw();
  m_device->flip();
}

bool write_png_file(const std::string& path, int width, int height, const uint8_t* bottom_up_rgba)
{
  png_image image;
  std::memset(&image, 0, sizeof(image));
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGBA;
  // A negative stride tells libpng that the rows run from the bottom up.
  const png_int_32 stride = -static_cast<png_int_32>(width * 4);
  int ok = png_image_write_to_file(&image, path.c_str(), 0, bottom_up_rgba, stride, nullptr);
  png_image_free(&image);
  return ok != 0;
}
