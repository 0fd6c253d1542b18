/*
 * Keeps its own drawing session and graphics device, and draws the loaded composition into an
 * offscreen texture that an ImGui panel shows. open loads the first document and starts the
 * device's window; load replaces the document later, and take_values copies changed values in
 * place of a reload. Both open and load end in adopt, which fits the buffer to the layout,
 * rebuilds the time base and initializes the document; render and draw_panel do nothing until a
 * buffer exists.
 */
#include "app/ViewportViewC.h"

#include "app/ValueSync.h"
#include "BufferInterfaceC.h"
#include "composition/CompositionC.h"
#include "CompositionFrame.h"
#include "DeviceLookup.h"
#include "DeviceSetC.h"
#include "GraphicsDriverC.h"
#include "OpenGLBufferC.h"
#include "persist/InitializeReason.h"
#include "time/TimeBaseC.h"
#include "ViewportBoxScope.h"

#include <SDL.h>
#include <imgui.h>

#include <algorithm>

namespace {
const int DEVICE_CHILD_ID = 124;
}

ViewportViewC::ViewportViewC(const std::string& plugin_directory) : m_session(plugin_directory) {}

ViewportViewC::~ViewportViewC()
{
  if (m_device)
    m_device->activate();
  release_object(m_buffer);
}

SDL_Window* ViewportViewC::get_window() const
{
  return m_device ? static_cast<SDL_Window*>(m_device->get_hwnd()) : nullptr;
}

std::string ViewportViewC::get_music_name() const
{
  return const_cast<ToolSessionC&>(m_session).get_player().get_music_file();
}

bool ViewportViewC::open(const std::vector<uint8_t>& document, int width, int height, std::string& error)
{
  std::vector<std::string> load_errors;
  // Counted before loading, so a failed load still counts.
  ++m_load_count;
  if (m_session.load(document, load_errors) != 0) {
    // Only the first loader message is kept, after a colon; with none, the reason stands alone.
    error = "the document does not load" + (load_errors.empty() ? std::string() : ": " + load_errors[0]);
    return false;
  }
  DeviceSetC* devices = m_session.get_player().get_device_set();
  m_device = devices ? devices->get_device(SC_GRAPHICS_DEVICE) : nullptr;
  if (!m_device) {
    error = "the document has no graphics device";
    return false;
  }
  // On failure the device pointer is cleared, so load, take_values and render refuse to work until
  // an open succeeds.
  if (!m_device->init(nullptr, nullptr, DEVICE_CHILD_ID, GRAPHICS_INIT_WINDOWED, width, height, 32, nullptr)) {
    m_device = nullptr;
    error = "could not open the studio's window (" + std::to_string(width) + " x " + std::to_string(height) + ")";
    return false;
  }
  return adopt(error);
}

bool ViewportViewC::load(const std::vector<uint8_t>& document, std::string& error)
{
  // Needs a successful open first; without a device it answers false and leaves error untouched.
  if (!m_device)
    return false;
  m_device->activate();
  std::vector<std::string> load_errors;
  ++m_load_count;
  // On failure adopt is not reached, so the buffer, its size and the time base stay those of the
  // document before.
  if (m_session.load(document, load_errors) != 0) {
    error = "the viewport could not load the rebuilt document" +
            (load_errors.empty() ? std::string() : ": " + load_errors[0]);
    return false;
  }
  return adopt(error);
}

bool ViewportViewC::take_values(CompositionC* built, ImportListC* built_imports)
{
  CompositionC* live = m_session.get_player().get_composition();
  if (!m_device || !live || !built)
    return false;
  m_device->activate();
  int changed = 0;
  // The count of copied values is not used; only whether the live composition now stores as the
  // built one matters.
  return sync_values(built, built_imports, live, m_session.get_player().get_import_list(), changed);
}

bool ViewportViewC::adopt(std::string& error)
{
  CompositionC* composition = m_session.get_player().get_composition();
  if (!composition) {
    error = "no document is loaded";
    return false;
  }
  // Layout sizes below 1 become 1, so the buffer is never requested empty: a 0 x 720 layout gets a
  // 1 x 720 buffer.
  const int width = std::max(1, composition->get_layout_width());
  const int height = std::max(1, composition->get_layout_height());
  // The buffer is recreated only when missing or resized; a rebuild with the same layout keeps its
  // texture.
  if (!m_buffer || width != m_width || height != m_height) {
    m_device->activate();
    release_object(m_buffer);
    m_buffer = m_device->create_buffer();
    if (!m_buffer || !m_buffer->init(BUFFER_MODE_TEXTURE, width, height)) {
      // The stored width and height keep their old values here, but the buffer is now null, so the
      // next adopt creates one again even at the same size.
      release_object(m_buffer);
      error = "the viewport's offscreen buffer could not start (" + std::to_string(width) + " x " +
              std::to_string(height) + ")";
      return false;
    }
    m_width = width;
    m_height = height;
  }
  // Rebuilt on every adopt from the composition's tempo settings, since each new document may
  // carry others.
  m_time_base.reset(new TimeBaseC(composition->get_beats_per_minute(), composition->get_beat_divisions(),
                                  composition->get_time_setting_a()));
  m_device->activate();
  m_session.get_player().initialize_document(INITIALIZE_START);
  return true;
}

void ViewportViewC::render(int t)
{
  CompositionC* composition = m_session.get_player().get_composition();
  if (!composition || !m_device || !m_buffer)
    return;
  m_time_base->set_frame_flag(1);
  // The end time itself is past every span: the last moment shows instead.
  const int shown = std::max(0, std::min(t, composition->get_end_time() - 1));
  // The previous target is kept and set back after the flip.
  BufferInterfaceC* previous = m_device->set_render_target(m_buffer);
  {
    ViewportBoxScope boxes(viewport_of(m_device));
    m_device->begin_draw();
    set_layout_viewport(m_device, composition);
    draw_composition_frame(m_device, composition, shown, m_session.get_player().get_device_set(),
                           m_time_base.get());
    m_device->end_draw();
  }
  m_device->flip();
  m_device->set_render_target(previous);
  // With no previous target, the window's context is made current again for the caller.
  if (!previous)
    m_device->activate();
}

void ViewportViewC::draw_panel()
{
  // The texture number is read through the OpenGL buffer class, so any other buffer leaves the
  // panel empty.
  if (!m_buffer || m_buffer->get_class_id() != CID_OPENGL_BUFFER)
    return;
  const ImVec2 room = ImGui::GetContentRegionAvail();
  if (room.x < 2.0f || room.y < 2.0f)
    return;
  // The layout's aspect inside the room, centred; the rest stays the panel's background.
  const float scale = std::min(room.x / m_width, room.y / m_height);
  // A 1920 x 1080 layout in a 960 x 800 room scales by 0.5 to 960 x 540, leaving 130 pixels above
  // and below.
  const ImVec2 size(m_width * scale, m_height * scale);
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::SetCursorScreenPos(ImVec2(at.x + (room.x - size.x) * 0.5f, at.y + (room.y - size.y) * 0.5f));
  const unsigned int texture = static_cast<OpenGLBufferC*>(m_buffer)->get_texture();
  // The picture's rows run from the bottom up.
  ImGui::Image(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(texture)), size, ImVec2(0, 1), ImVec2(1, 0));
}

bool ViewportViewC::read_pixels(std::vector<uint8_t>& rgba)
{
  if (!m_buffer)
    return false;
  // Four bytes per pixel, multiplied as size_t: 1280 x 720 gives 3,686,400 bytes.
  rgba.resize(static_cast<size_t>(m_width) * m_height * 4);
  return m_buffer->read_pixels(BUFFER_PIXELS_RGBA, rgba.data());
}
