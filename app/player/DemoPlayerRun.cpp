// DemoPlayerC: the show's run. Opens the graphics devices, initialises the document,
// starts the music and draws the composition at the music's play position until the end
// time or the viewer's quit request, then releases the document.
#include "player/DemoPlayerC.h"

#include "composition/CompositionC.h"
#include "CompositionFrame.h"
#include "CompositionWarmUp.h"
#include "DeviceLookup.h"
#include "imports/ImportListC.h"
#include "MessageBox.h"
#include "persist/InitializeReason.h"
#include "registry/WellKnownIds.h"
#include "time/TimeBaseC.h"
#include "WindowMessages.h"

#include <SDL.h>
#include <SDL_opengl.h>

namespace {

// Child id of the player's device window.
const int DEVICE_WINDOW_ID = 123;

int desktop_bits_per_pixel()
{
  SDL_DisplayMode mode;
  if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetDesktopDisplayMode(0, &mode) == 0) {
    int bits = static_cast<int>(SDL_BITSPERPIXEL(mode.format));
    if (bits > 0)
      return bits;
  }
  return 32;
}

} // namespace

int DemoPlayerC::warm_up(GraphicsDriverC* device, TimeBaseC* time_base)
{
  if (!device || !m_composition)
    return 0;
  // The drawing only has to reach the driver, not cover the window: the device's window
  // shrinks to 2 x 2 pixels meanwhile, so that the warm-up builds every shader and
  // texture while filling almost nothing. (The player's device window is a top-level
  // one: its viewport's window always starts at 0, 0.)
  ViewportInterfaceC* viewport = viewport_of(device);
  const int width = viewport ? viewport->get_width() : 0;
  const int height = viewport ? viewport->get_height() : 0;
  if (viewport)
    viewport->set_window(0, 0, 2, 2);
  device->activate();
  device->begin_draw();
  const int frames = warm_up_composition(device, m_composition, m_composition->get_end_time(), m_import_list,
                                         m_device_set, time_base);
  device->end_draw();
  if (viewport)
    viewport->set_window(0, 0, width, height);
  // The device's context again (nested buffers switch contexts) with its whole window,
  // then the driver finishes the drawing now rather than in the first frame.
  device->activate();
  glFinish();
  return frames;
}

int DemoPlayerC::run()
{
  if (!m_composition || !m_import_list || !m_device_set)
    return -1;
  CompositionC* composition = m_composition;
  const int beats_per_minute = composition->get_beats_per_minute();
  const int beat_divisions = composition->get_beat_divisions();
  delete m_time_base;
  m_time_base = new TimeBaseC(beats_per_minute, beat_divisions, composition->get_time_setting_a());
  m_notifier.set_composition(m_composition);
  m_notifier.set_import_list(m_import_list);
  m_notifier.set_device_set(m_device_set);

  // Without a stream the clock runs on the performance counter.
  m_music.open(m_music_data, m_music_size, m_music_file.c_str());

  const int layout_width = composition->get_layout_width();
  const int layout_height = composition->get_layout_height();
  for (int i = 0; i < m_device_set->get_device_count(); ++i) {
    GraphicsDriverC* device = m_device_set->get_device_at(i);
    if (!device || device->get_super_class_id() != SC_GRAPHICS_DEVICE)
      continue;
    const int depth = desktop_bits_per_pixel();
    set_layout_viewport(device, composition);
    if (m_fullscreen) {
      // No chosen resolution means the layout size.
      if (m_width == 0 || m_height == 0) {
        m_width = layout_width;
        m_height = layout_height;
      }
      if (!device->init(m_instance, nullptr, DEVICE_WINDOW_ID, GRAPHICS_INIT_FULLSCREEN, m_width, m_height, depth,
                        &m_notifier)) {
        show_message_box("Error", "Could not initialise graphics device (init fullscreen).", MESSAGE_BOX_ERROR);
        return -1;
      }
    } else {
      // A window always has the layout size; the chosen resolution is for fullscreen only.
      if (!device->init(m_instance, nullptr, DEVICE_WINDOW_ID, GRAPHICS_INIT_WINDOWED, layout_width, layout_height,
                        depth, &m_notifier)) {
        show_message_box("Error", "Could not initialise graphics device (init windowed).", MESSAGE_BOX_ERROR);
        return -1;
      }
    }
  }

  if (m_devices_ready_callback)
    m_devices_ready_callback(m_devices_ready_user);

  initialize_document(INITIALIZE_START);

  GraphicsDriverC* device = graphics_device(m_device_set);
  if (!device)
    return -1;

  if (m_warm_up)
    warm_up(device, m_time_base);

  m_music.start(beats_per_minute, beat_divisions);
  const int end_time = composition->get_end_time();
  for (;;) {
    WindowMessage message;
    if (peek_window_message(device->get_hwnd(), message)) {
      dispatch_window_message(message);
      if (message.posted && message.code == DEVICE_QUIT_REQUEST)
        break;
      continue;
    }
    const long long ticks = TimeBaseC::ticks_from_ms(m_music.time(), beats_per_minute, beat_divisions);
    if (ticks >= end_time)
      break;
    present_composition_frame(device, composition, static_cast<int>(ticks), m_device_set, m_time_base);
    if (m_frame_callback)
      m_frame_callback(m_frame_user, static_cast<int>(ticks));
  }

  m_music.stop();
  // The document goes first, while the devices it drew with still exist.
  release_object(m_composition);
  release_object(m_import_list);
  m_notifier.set_composition(nullptr);
  m_notifier.set_import_list(nullptr);
  m_notifier.set_device_set(nullptr);
  delete m_device_set;
  m_device_set = nullptr;
  delete m_time_base;
  m_time_base = nullptr;
  m_music.close();
  return 0;
}
