#include "render/FrameRendererC.h"

#include "composition/CompositionC.h"
#include "CompositionFrame.h"
#include "DeviceSetC.h"
#include "GraphicsDriverC.h"
#include "persist/InitializeReason.h"
#include "player/DemoPlayerC.h"
#include "time/TimeBaseC.h"

#include <GL/gl.h>
#include <SDL.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>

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
  set_layout_viewport(m_device, composition);
  // The frame shows the layout as the player's window does: kept in its aspect ratio and
  // centred, with margins where the frame's shape differs.
  if (m_width > 0 && m_height > 0)
    m_device->set_size(0, 0, m_width, m_height);
  m_time_base.reset(new TimeBaseC(composition->get_beats_per_minute(), composition->get_beat_divisions(),
                                  composition->get_time_setting_a()));
  m_device->activate();
  m_player->initialize_document(INITIALIZE_START);
}

void FrameRendererC::resize(int width, int height)
{
  if (!m_device || width < 1 || height < 1 || (width == m_width && height == m_height))
    return;
  SDL_SetWindowSize(static_cast<SDL_Window*>(m_device->get_hwnd()), width, height);
  m_width = width;
  m_height = height;
}

void FrameRendererC::draw(int t, std::vector<uint8_t>* rgba, bool bgra)
{
  CompositionC* composition = m_player ? m_player->get_composition() : nullptr;
  if (!composition || !m_device)
    return;
  std::function<void()> read_back;
  if (rgba || m_overlay) {
    read_back = [this, rgba, bgra]() {
      if (m_overlay)
        m_overlay();
      if (!rgba)
        return;
      // Every byte is overwritten by the read-back: no clearing first.
      rgba->resize(static_cast<size_t>(m_width) * m_height * 4);
      glPixelStorei(GL_PACK_ALIGNMENT, 1);
      glReadBuffer(GL_BACK);
      glReadPixels(0, 0, m_width, m_height, bgra ? GL_BGRA : GL_RGBA, GL_UNSIGNED_BYTE, rgba->data());
    };
  } else {
    // Nothing reads the frame back: it is finished here all the same, as a read-back
    // finishes it, so that drawing alone is measured like the outputs that read back.
    read_back = [] { glFinish(); };
  }
  present_composition_frame(m_device, composition, t, m_player->get_device_set(), m_time_base.get(), read_back);
}

namespace {

// libpng reports errors through longjmp; the writer state lives outside the setjmp frame.
bool write_png_rows(FILE* file, int width, int height, const uint8_t* bottom_up_rgba)
{
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png)
    return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  std::vector<png_const_bytep> rows(static_cast<size_t>(height));
  const size_t stride = static_cast<size_t>(width) * 4;
  for (int y = 0; y < height; ++y)
    rows[static_cast<size_t>(y)] = bottom_up_rgba + stride * static_cast<size_t>(height - 1 - y);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  // Rendered frames are written for speed: the fastest zlib level and one cheap filter
  // (some seven times faster than libpng's defaults, files about a third larger).
  png_set_compression_level(png, 1);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
  png_write_info(png, info);
  png_write_rows(png, const_cast<png_bytepp>(rows.data()), static_cast<png_uint_32>(height));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

} // namespace

bool write_png_file(const std::string& path, int width, int height, const uint8_t* bottom_up_rgba)
{
  // Written beside the target and renamed, so a failed write never leaves half a picture.
  const std::string temporary = path + ".part";
  FILE* file = std::fopen(temporary.c_str(), "wb");
  if (!file)
    return false;
  bool ok = write_png_rows(file, width, height, bottom_up_rgba);
  ok = (std::fclose(file) == 0) && ok;
  if (ok)
    ok = std::rename(temporary.c_str(), path.c_str()) == 0;
  if (!ok)
    std::remove(temporary.c_str());
  return ok;
}
