#pragma once
// PreviewOverlayC: what `kvtool play` draws over the show with Dear ImGui when Tab is
// pressed: the time in ticks, seconds and bar:beat, the current label, the notices (the
// last build error, why there is no sound, a scene without camera, ...), and a timeline strip with the beat grid,
// the labels, each layer's and effect's active spans, the loop region, the music's
// waveform and the play head. Clicking or dragging in the strip asks for a seek.
//
// Ownership: owns its ImGui context; draws into the device window's OpenGL context, which
// must be current when draw() is called. Failure: none beyond a missing waveform (no
// music, or music the player's decoder does not read), which leaves that row empty.
#include "preview/WaveformPeaksC.h"
#include "session/ShowTime.h"

#include <SDL.h>

#include <string>
#include <utility>
#include <vector>

class ActiveSpanC;
class CompositionC;
struct ImDrawList;
struct ImGuiContext;

class PreviewOverlayC {
public:
  PreviewOverlayC();
  ~PreviewOverlayC();
  PreviewOverlayC(const PreviewOverlayC&) = delete;
  PreviewOverlayC& operator=(const PreviewOverlayC&) = delete;

  // Reads the music's peaks for the waveform row ("" for none), decoded as the player
  // decodes it.
  void set_music(const std::string& file);
  // Gives the overlay a window event (mouse input for the strip).
  void handle_event(const SDL_Event& event);

  // One line under the time: a build error, or a warning such as why there is no sound.
  struct Notice {
    enum Kind { NOTICE_ERROR, NOTICE_WARNING };
    Kind kind;
    std::string text;
  };
  struct State {
    CompositionC* composition;
    int time;
    bool paused;
    int loop_in;
    int loop_out;
    double fps;
    std::vector<Notice> notices;
  };
  // Draws over the frame in `window` (width x height pixels). Answers the tick a click in
  // the strip asks for, or -1.
  int draw(SDL_Window* window, int width, int height, const State& state);

  // The strip's place in the window and the tick at a window x inside it (for tests).
  float get_strip_left() const { return m_strip_left; }
  float get_strip_width() const { return m_strip_width; }
  float get_strip_top() const { return m_strip_top; }
  static int time_at(float x, float left, float width, int end);
  // The on stretches of a span in show ticks, cut to [0, end]: `base` is the offset of what
  // holds it (a layer's span offset for an effect's span, 0 for a layer's).
  static std::vector<std::pair<int, int>> span_stretches(ActiveSpanC* span, int base, int end);

private:
  // The strip's place and scale for one frame.
  struct Strip {
    float x0;
    float y0;
    float y1;
    float width;
    int end;
    float x_of(double t) const { return x0 + static_cast<float>(width * t / end); }
  };

  bool ensure_context(SDL_Window* window);
  void draw_header(const State& state, const ShowTempo& tempo);
  void draw_grid(ImDrawList* draw, const Strip& strip, const State& state, const ShowTempo& tempo);
  void draw_waveform(ImDrawList* draw, const Strip& strip, const ShowTempo& tempo);
  void draw_spans(ImDrawList* draw, const Strip& strip, CompositionC* composition);
  void draw_labels_and_head(ImDrawList* draw, const Strip& strip, const State& state);

  ImGuiContext* m_context;
  SDL_Window* m_window;
  WaveformPeaksC m_waveform;
  float m_strip_left;
  float m_strip_width;
  float m_strip_top;
  float m_strip_height;
  float m_mouse_x;
  float m_mouse_y;
  bool m_dragging;
};
