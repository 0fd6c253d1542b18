/*
 * Draws frames of the player's loaded document on its graphics device, can read each frame back as
 * RGBA pixels, and writes such pixels to a PNG file. open has to succeed before draw does
 * anything. It finds the graphics device, initialises it at the requested size and then calls
 * adopt_document. adopt_document must run again whenever the player holds a new document, because
 * it rebuilds the time base from that composition's tempo and restarts the document. draw passes
 * the frame to present_composition_frame together with a callback that runs the overlay and copies
 * the back buffer.
 */
#include "FrameRendererC.h"

#include "CompositionC.h"
#include "CompositionFrame.h"
#include "DemoPlayerC.h"
#include "DeviceSetC.h"
#include "GraphicsDriverC.h"
#include "InitializeReason.h"
#include "TimeBaseC.h"

#include <GL/gl.h>
#include <png.h>

#include <cstring>

namespace {
const int DEVICE_CHILD_ID = 123;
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
  set_layout_viewport(m_device, composition);
  if (!m_device->init(nullptr, nullptr, DEVICE_CHILD_ID, GRAPHICS_INIT_WINDOWED, width, height, 32, nullptr)) {
    error = "could not initialise the graphics device (" + std::to_string(width) + " x " + std::to_string(height) + ")";
    // Cleared so that draw and adopt_document return at once after a failed init.
    m_device = nullptr;
    return false;
  }
  // The size is kept only after a successful init. adopt_document sizes the device with it, and
  // draw sizes the read-back buffer with it.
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
  set_layout_viewport(m_device, composition);
  // The frame shows the layout as the player's window does: kept in its aspect ratio and
  // centred, with margins where the frame's shape differs.
  if (m_width > 0 && m_height > 0)
    m_device->set_size(0, 0, m_width, m_height);
  // A fresh time base replaces the old one, so a reloaded document with a different tempo is timed
  // by its own settings.
  m_time_base.reset(new TimeBaseC(composition->get_beats_per_minute(), composition->get_beat_divisions(),
                                  composition->get_time_setting_a()));
  // The device is made current before the player initialises the document, so the initialisation
  // runs against this device.
  m_device->activate();
  m_player->initialize_document(INITIALIZE_START);
}

void FrameRendererC::draw(int t, std::vector<uint8_t>* rgba)
{
  CompositionC* composition = m_player ? m_player->get_composition() : nullptr;
  if (!composition || !m_device)
    return;
  // Left empty when neither pixels nor an overlay are wanted, so no callback is passed.
  std::function<void()> read_back;
  if (rgba || m_overlay) {
    // The callback runs inside present_composition_frame, after the frame is drawn, so the overlay
    // draws on top and the back buffer is read with both.
    read_back = [this, rgba]() {
      if (m_overlay)
        m_overlay();
      if (!rgba)
        return;
      // Sized and zeroed to width * height * 4 bytes before reading: 640 x 360 gives 921600 bytes.
      // glReadPixels fills it bottom row first, the order write_png_file expects.
      rgba->assign(static_cast<size_t>(m_width) * m_height * 4, 0);
      // An alignment of 1 keeps the rows tightly packed for any width, matching the buffer size
      // computed above.
      glPixelStorei(GL_PACK_ALIGNMENT, 1);
      glReadBuffer(GL_BACK);
      glReadPixels(0, 0, m_width, m_height, GL_RGBA, GL_UNSIGNED_BYTE, rgba->data());
    };
  }
  present_composition_frame(m_device, composition, t, m_player->get_device_set(), m_time_base.get(), read_back);
}

// Takes tightly packed 8-bit RGBA rows from the bottom up, as draw reads them. It returns true
// only when libpng reports that the write succeeded.
bool write_png_file(const std::string& path, int width, int height, const uint8_t* bottom_up_rgba)
{
  png_image image;
  // The simplified libpng API needs a zeroed png_image with only version, size and format set.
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
