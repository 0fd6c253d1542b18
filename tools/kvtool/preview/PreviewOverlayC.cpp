/*
 * Draws the preview's bottom panel with Dear ImGui in a context of its own, and turns mouse input
 * on the timeline strip into a seek tick. handle_event records the mouse position and whether a
 * left press began inside the strip, using the strip rectangle the last draw stored. draw lays out
 * the header and the strip for the given State. It draws grid, waveform, spans, labels and play
 * head in that order, so later ones lie on top, and answers the tick under the mouse while
 * dragging. Each entry point that touches ImGui swaps its context in and puts the caller's back
 * afterwards.
 */
#include "preview/PreviewOverlayC.h"

#include "anim/ActiveSpanC.h"
#include "composition/CompositionC.h"
#include "composition/LayerTrackC.h"
#include "contracts/EffectBaseC.h"
#include "music/MusicStreamC.h"
#include "session/ToolSessionC.h"

#include <SDL_opengl.h>
#include <imgui.h>
#include <imgui_impl_opengl2.h>
#include <imgui_impl_sdl.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

namespace {

// Height of one layer's or effect's row in the strip, in pixels.
const float SPAN_ROW = 5.0f;

// The on stretches of a span drawn between x0 and x0 + width.
void draw_span(ImDrawList* draw, ActiveSpanC* span, int base, float x0, float width, int end, float y0, float y1,
               ImU32 colour)
{
  // Each stretch is scaled from ticks to pixels by width / end and drawn at least one pixel wide,
  // so a stretch shorter than a pixel stays visible.
  for (const std::pair<int, int>& stretch : PreviewOverlayC::span_stretches(span, base, end)) {
    const float a = x0 + width * stretch.first / end;
    const float b = x0 + width * stretch.second / end;
    draw->AddRectFilled(ImVec2(a, y0), ImVec2(std::max(b, a + 1.0f), y1), colour);
  }
}

} // namespace

std::vector<std::pair<int, int>> PreviewOverlayC::span_stretches(ActiveSpanC* span, int base, int end)
{
  // Keys switch the span on and off in turn, starting off. A key's time already holds the
  // span's own offset; `base` places it in the show (a layer's offset for its effects).
  std::vector<std::pair<int, int>> stretches;
  // A null span or a non-positive end gives no stretches.
  if (!span || end <= 0)
    return stretches;
  const int count = span->get_key_count();
  for (int i = 0; i < count; i += 2) {
    const int on = base + span->get_key_time(i);
    // With an odd key count, the last stretch stays on until `end`.
    const int off = i + 1 < count ? base + span->get_key_time(i + 1) : end;
    const int a = std::min(std::max(on, 0), end);
    const int b = std::min(std::max(off, 0), end);
    // Stretches cut to zero length are dropped: with base 1000 and end 1400, keys 100, 300 and 500
    // give (1100, 1300). The next key turns on at 1500, which is clamped to 1400, so its stretch
    // is dropped.
    if (b > a)
      stretches.push_back(std::make_pair(a, b));
  }
  return stretches;
}

PreviewOverlayC::PreviewOverlayC()
    : m_context(nullptr), m_window(nullptr), m_strip_left(0.0f), m_strip_width(0.0f),
      m_strip_top(0.0f), m_strip_height(0.0f), m_mouse_x(0.0f), m_mouse_y(0.0f), m_dragging(false)
{
}

PreviewOverlayC::~PreviewOverlayC()
{
  if (m_context) {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(m_context);
    ImGui_ImplOpenGL2_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext(m_context);
    // If the caller's context was this one, nothing is left current rather than a destroyed
    // context.
    ImGui::SetCurrentContext(previous != m_context ? previous : nullptr);
  }
}

void PreviewOverlayC::set_music(const std::string& file)
{
  m_waveform.read(file);
}

bool PreviewOverlayC::ensure_context(SDL_Window* window)
{
  // The context is made once, for the first window. Later calls only report whether they get that
  // same window, and draw() answers -1 for any other.
  if (m_context)
    return m_window == window;
  ImGuiContext* previous = ImGui::GetCurrentContext();
  m_context = ImGui::CreateContext();
  ImGui::SetCurrentContext(m_context);
  // No ini file is read or written for window settings.
  ImGui::GetIO().IniFilename = nullptr;
  ImGui::StyleColorsDark();
  ImGui_ImplSDL2_InitForOpenGL(window, SDL_GL_GetCurrentContext());
  ImGui_ImplOpenGL2_Init();
  m_window = window;
  ImGui::SetCurrentContext(previous);
  return true;
}

void PreviewOverlayC::handle_event(const SDL_Event& event)
{
  // The strip reads the mouse from the window's own events: the ImGui backend asks SDL for
  // the pointer, which not every video driver keeps.
  if (event.type == SDL_MOUSEMOTION) {
    m_mouse_x = static_cast<float>(event.motion.x);
    m_mouse_y = static_cast<float>(event.motion.y);
  } else if ((event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP) &&
             event.button.button == SDL_BUTTON_LEFT) {
    m_mouse_x = static_cast<float>(event.button.x);
    m_mouse_y = static_cast<float>(event.button.y);
    // Before the first draw the strip width is 0, so no press counts as inside.
    const bool inside = m_strip_width > 0.0f && m_mouse_x >= m_strip_left &&
                        m_mouse_x <= m_strip_left + m_strip_width && m_mouse_y >= m_strip_top &&
                        m_mouse_y <= m_strip_top + m_strip_height;
    // A left press inside the strip starts a drag and any left release ends it. Motion never
    // changes it, so a drag goes on outside the strip until the release.
    m_dragging = event.type == SDL_MOUSEBUTTONDOWN && inside;
  }
  // Mouse state above is kept even without a context; ImGui only gets events once draw() has made
  // one.
  if (!m_context)
    return;
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(m_context);
  ImGui_ImplSDL2_ProcessEvent(&event);
  ImGui::SetCurrentContext(previous);
}

int PreviewOverlayC::time_at(float x, float left, float width, int end)
{
  if (width <= 0.0f || end <= 0)
    return 0;
  // The fraction is clamped, so a drag past either edge seeks to 0 or end: x 150 with left 100,
  // width 200 and end 1000 gives 0.25, tick 250.
  const double fraction = std::min(1.0, std::max(0.0, static_cast<double>(x - left) / width));
  return static_cast<int>(std::lround(fraction * end));
}

void PreviewOverlayC::draw_header(const State& state, const ShowTempo& tempo)
{
  CompositionC* composition = state.composition;
  // The label the play head has passed last.
  std::string label = "-";
  // The label with the latest time at or before the current time wins, and the first in list order
  // wins a tie. "-" remains when no label has passed.
  int label_time = -1;
  for (int i = 0; i < composition->get_label_count(); ++i) {
    if (composition->get_label_time(i) <= state.time && composition->get_label_time(i) > label_time) {
      label_time = composition->get_label_time(i);
      label = composition->get_label_name(i);
    }
  }
  char line[256];
  // snprintf cuts the line to 255 characters.
  std::snprintf(line, sizeof(line), "%d ticks  %.3fs  %s  label %s%s  %.0f fps", state.time,
                state.time / tempo.ticks_per_second(), format_bar_beat(state.time, tempo).c_str(), label.c_str(),
                state.paused ? "  [paused]" : "", state.fps);
  ImGui::TextUnformatted(line);
  for (const Notice& notice : state.notices) {
    const ImVec4 colour =
        notice.kind == Notice::NOTICE_ERROR ? ImVec4(1.0f, 0.4f, 0.4f, 1.0f) : ImVec4(1.0f, 0.8f, 0.3f, 1.0f);
    ImGui::TextColored(colour, "%s", notice.text.c_str());
  }
}

void PreviewOverlayC::draw_grid(ImDrawList* draw, const Strip& strip, const State& state, const ShowTempo& tempo)
{
  draw->AddRectFilled(ImVec2(strip.x0, strip.y0), ImVec2(strip.x0 + strip.width, strip.y1), IM_COL32(20, 20, 28, 220));
  // Loop region.
  if (state.loop_in >= 0 && state.loop_out > state.loop_in)
    draw->AddRectFilled(ImVec2(strip.x_of(state.loop_in), strip.y0), ImVec2(strip.x_of(state.loop_out), strip.y1),
                        IM_COL32(60, 90, 60, 160));
  // Beat grid, bars brighter; beats only when they are far enough apart.
  const int per_beat = std::max(1, tempo.ticks_per_beat());
  // Beat lines show only when at least 4 pixels apart: 480 ticks per beat on an 800-pixel strip of
  // 9600 ticks gives 40. Bar lines are always drawn, and per_beat is at least 1 so the loop
  // advances.
  const bool beats = strip.width * per_beat / strip.end >= 4.0f;
  for (int t = 0, n = 0; t <= strip.end; t += per_beat, ++n) {
    const bool bar = n % BEATS_PER_BAR == 0;
    if (!bar && !beats)
      continue;
    draw->AddLine(ImVec2(strip.x_of(t), strip.y0), ImVec2(strip.x_of(t), strip.y1),
                  bar ? IM_COL32(90, 90, 110, 255) : IM_COL32(50, 50, 64, 255));
  }
}

void PreviewOverlayC::draw_waveform(ImDrawList* draw, const Strip& strip, const ShowTempo& tempo)
{
  // Along the bottom, placed by the music's own seconds.
  if (m_waveform.empty())
    return;
  const float wave_mid = strip.y1 - 20.0f;
  const double per_second = tempo.ticks_per_second();
  for (int px = 0; px < static_cast<int>(strip.width); ++px) {
    // Pixel columns map to ticks by end / width and then to seconds through the tempo; the first
    // column past the music's length ends the row.
    const double s0 = static_cast<double>(px) / strip.width * strip.end / per_second;
    const double s1 = static_cast<double>(px + 1) / strip.width * strip.end / per_second;
    if (s0 >= m_waveform.get_seconds())
      break;
    const float peak = m_waveform.peak_between(s0, s1);
    draw->AddLine(ImVec2(strip.x0 + px, wave_mid - peak * 18.0f), ImVec2(strip.x0 + px, wave_mid + peak * 18.0f),
                  IM_COL32(80, 140, 200, 200));
  }
}

void PreviewOverlayC::draw_spans(ImDrawList* draw, const Strip& strip, CompositionC* composition)
{
  // Each layer, then its effects, top down.
  float y = strip.y0 + 16.0f;
  for (int l = 0; l < composition->get_layer_count(); ++l) {
    LayerTrackC* layer = composition->get_layer(l);
    if (!layer)
      continue;
    ActiveSpanC* layer_span = layer->get_time_segment();
    draw_span(draw, layer_span, 0, strip.x0, strip.width, strip.end, y, y + SPAN_ROW - 1.0f,
              IM_COL32(220, 170, 60, 255));
    // An effect's keys are placed by its layer span's offset, and at show time when the layer has
    // no span.
    const int base = layer_span ? layer_span->get_offset() : 0;
    y += SPAN_ROW;
    for (int e = 0; e < layer->get_effect_count(); ++e) {
      EffectBaseC* effect = layer->get_effect(e);
      if (effect)
        draw_span(draw, effect->get_time_segment(), base, strip.x0, strip.width, strip.end, y + 1.0f,
                  y + SPAN_ROW - 2.0f, IM_COL32(150, 200, 120, 255));
      // The row advances for a null effect too, leaving that row empty.
      y += SPAN_ROW;
    }
  }
}

void PreviewOverlayC::draw_labels_and_head(ImDrawList* draw, const Strip& strip, const State& state)
{
  CompositionC* composition = state.composition;
  for (int i = 0; i < composition->get_label_count(); ++i) {
    const float x = strip.x_of(composition->get_label_time(i));
    draw->AddLine(ImVec2(x, strip.y0), ImVec2(x, strip.y1), IM_COL32(240, 80, 200, 255));
    draw->AddText(ImVec2(x + 2.0f, strip.y0), IM_COL32(240, 80, 200, 255), composition->get_label_name(i));
  }
  // The play head is clamped into [0, end], so it stays on the strip when the time runs before
  // zero or past the show's end.
  const float head = strip.x_of(std::min(std::max(state.time, 0), strip.end));
  draw->AddLine(ImVec2(head, strip.y0), ImVec2(head, strip.y1), IM_COL32(255, 255, 255, 255), 2.0f);
}

int PreviewOverlayC::draw(SDL_Window* window, int width, int height, const State& state)
{
  CompositionC* composition = state.composition;
  // -1 means no seek. It is also the answer when there is no window or composition, or the window
  // is not the one the context was made for.
  if (!window || !composition || !ensure_context(window))
    return -1;
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(m_context);
  ImGui_ImplOpenGL2_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGui::GetIO().DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
  ImGui::NewFrame();

  // A panel along the bottom: the header line, the notices, then the strip with a row for
  // the labels, one thin row per layer and effect, and the waveform.
  int rows = 0;
  for (int l = 0; l < composition->get_layer_count(); ++l)
    rows += 1 + (composition->get_layer(l) ? composition->get_layer(l)->get_effect_count() : 0);
  // The strip holds a label row, one SPAN_ROW per layer and effect, and room for the waveform, but
  // never more than 60% of the window height.
  const float strip_height = std::min(height * 0.6f, 18.0f + rows * SPAN_ROW + 40.0f);
  const float panel_height =
      strip_height + ImGui::GetTextLineHeightWithSpacing() * static_cast<float>(1 + state.notices.size()) + 16;
  ImGui::SetNextWindowPos(ImVec2(0, height - panel_height));
  ImGui::SetNextWindowSize(ImVec2(static_cast<float>(width), panel_height));
  ImGui::SetNextWindowBgAlpha(0.7f);
  ImGui::Begin("##overlay", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav);
  const ShowTempo tempo = composition_tempo(composition);
  draw_header(state, tempo);

  const ImVec2 origin = ImGui::GetCursorScreenPos();
  const Strip strip{origin.x, origin.y, origin.y + strip_height, std::max(1.0f, ImGui::GetContentRegionAvail().x),
                    std::max(1, composition->get_end_time())};
  // Kept for handle_event, which tests presses against the strip drawn last.
  m_strip_left = strip.x0;
  m_strip_width = strip.width;
  m_strip_top = strip.y0;
  m_strip_height = strip_height;
  // The dummy item reserves the strip's space in the window layout; the strip itself goes straight
  // into the draw list.
  ImGui::Dummy(ImVec2(strip.width, strip_height));
  // Clicking seeks; holding the button and moving scrubs.
  const int seek = m_dragging ? time_at(m_mouse_x, strip.x0, strip.width, strip.end) : -1;

  ImDrawList* draw = ImGui::GetWindowDrawList();
  draw_grid(draw, strip, state, tempo);
  draw_waveform(draw, strip, tempo);
  draw_spans(draw, strip, composition);
  // Labels and the play head on top.
  draw_labels_and_head(draw, strip, state);
  ImGui::End();
  ImGui::Render();
  // The viewport is set to the whole window before the draw data is rendered.
  glViewport(0, 0, width, height);
  ImGui_ImplOpenGL2_RenderDrawData(ImGui::GetDrawData());
  ImGui::SetCurrentContext(previous);
  return seek;
}
