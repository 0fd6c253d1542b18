#pragma once
// FrameRendererC: draws the player's loaded composition at chosen ticks on the document's
// own graphics device, the way the player draws a frame (clear to the layout colour, save
// the render state, layers from the last to the first, restore, present), and reads the
// picture back. `render` runs it offscreen with the frame number as the clock; `play`
// shows it in a window against the music clock.
//
// Ownership: the device belongs to the player's device set; the renderer owns only its
// time base. Failure: open answers false with a reason (no document, no graphics device,
// the device cannot start).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class DemoPlayerC;
class GraphicsDriverC;
class TimeBaseC;

class FrameRendererC {
public:
  FrameRendererC();
  ~FrameRendererC();
  FrameRendererC(const FrameRendererC&) = delete;
  FrameRendererC& operator=(const FrameRendererC&) = delete;

  // Opens the graphics device in a window of the given size showing the whole layout and
  // initialises every effect and importable (reason 1).
  bool open(DemoPlayerC& player, int width, int height, std::string& error);
  // After the player loaded another document: adopt it (same device and window).
  void adopt_document();
  // Gives the window another size; the layout is fitted into it at the next adopt_document.
  void resize(int width, int height);
  // Draws tick t and presents it; when `rgba` is given it receives the picture first
  // (width x height RGBA, rows from the bottom up; BGRA with `bgra`, the order the
  // framebuffer usually holds, which is read back without converting).
  void draw(int t, std::vector<uint8_t>* rgba, bool bgra = false);
  // Drawn over every frame before it is presented (and read back); empty for none.
  void set_overlay(std::function<void()> overlay) { m_overlay = std::move(overlay); }

  GraphicsDriverC* get_device() const { return m_device; }
  int get_width() const { return m_width; }
  int get_height() const { return m_height; }

private:
  DemoPlayerC* m_player;
  GraphicsDriverC* m_device;
  std::unique_ptr<TimeBaseC> m_time_base;
  int m_width;
  int m_height;
  std::function<void()> m_overlay;
};

// Writes an RGBA picture whose rows run from the bottom up as a PNG file.
bool write_png_file(const std::string& path, int width, int height, const uint8_t* bottom_up_rgba);
