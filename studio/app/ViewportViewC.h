#pragma once
// ViewportViewC: the show at the play head. It keeps a drawing session of its own (the
// player's classes and loader, as kvtool's preview uses them) loaded with the document the
// edit model built, and draws it with the one frame routine into an offscreen buffer of
// the layout's size; the panel shows that picture letterboxed at the layout's aspect.
// The graphics device's window is the studio's window: open creates it.
//
// Ownership: owns the drawing session (registry, plug-in modules, document, device set),
// the offscreen buffer and the time base. Failure: open answers false with a reason (the
// document does not load, the device or the buffer cannot start); a later document that
// does not load keeps the picture of the one before and answers false with the reason.
#include "session/ToolSessionC.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class BufferInterfaceC;
class CompositionC;
class ImportListC;
class GraphicsDriverC;
class TimeBaseC;
struct SDL_Window;

class ViewportViewC {
public:
  explicit ViewportViewC(const std::string& plugin_directory);
  ~ViewportViewC();
  ViewportViewC(const ViewportViewC&) = delete;
  ViewportViewC& operator=(const ViewportViewC&) = delete;

  // Loads the first document and opens the device's window at the given size.
  bool open(const std::vector<uint8_t>& document, int width, int height, std::string& error);
  // Loads another document into the drawing session (a rebuild of the model).
  bool load(const std::vector<uint8_t>& document, std::string& error);
  // A rebuild that changed only values (see ValueSync): copies them from the model's built
  // composition onto the session's. False when the shapes differ or anything else changed;
  // the session is then to be loaded with the rebuilt document.
  bool take_values(CompositionC* built, ImportListC* built_imports);
  // Draws the show at t into the offscreen buffer; the window's context is current after.
  void render(int t);
  // The picture inside an ImGui window's remaining area, letterboxed.
  void draw_panel();
  // The picture's pixels (RGBA rows bottom up), for tests and measurements.
  bool read_pixels(std::vector<uint8_t>& rgba);

  // Documents loaded into the session (open and load; values taken do not count).
  int get_load_count() const { return m_load_count; }
  SDL_Window* get_window() const;
  GraphicsDriverC* get_device() const { return m_device; }
  ToolSessionC& get_session() { return m_session; }
  int get_layout_width() const { return m_width; }
  int get_layout_height() const { return m_height; }
  // The music file the document names, beside the description's folder ("" for none).
  std::string get_music_name() const;

private:
  bool adopt(std::string& error);

  ToolSessionC m_session;
  GraphicsDriverC* m_device = nullptr;
  BufferInterfaceC* m_buffer = nullptr;
  std::unique_ptr<TimeBaseC> m_time_base;
  int m_width = 0;
  int m_height = 0;
  int m_load_count = 0;
};
