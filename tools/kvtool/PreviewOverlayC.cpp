/*
 * Draws an ImGui panel over the bottom of the preview window and returns the tick a mouse click or
 * drag on it asks to seek to. The panel shows a status line, the error and note lines, and a
 * timeline strip. The strip holds the loop region, a beat and bar grid, a waveform of the music,
 * one row for each layer and effect span, the labels and the play head. set_music decodes an MP3
 * once into peak bins, and draw reads those bins each frame. handle_event records the mouse and
 * whether a left-button drag began inside the strip, using the strip bounds that the previous draw
 * stored. The overlay keeps its own ImGui context and swaps it in around each call, so any other
 * ImGui context current in the program is left as it was.
 */
#include "PreviewOverlayC.h"

#include "anim/ActiveSpanC.h"
#include "composition/CompositionC.h"
#include "composition/LayerTrackC.h"
#include "contracts/EffectBaseC.h"

#include <SDL_opengl.h>
#include <imgui.h>
#include <imgui_impl_opengl2.h>
#include <imgui_impl_sdl.h>
#include <mpg123.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Number of peak bins the whole track is folded into, whatever its length.
const int WAVEFORM_BINS = 4096;

// The on stretches of a span: keys switch it on and off in turn, starting off.
void draw_span(ImDrawList* draw, ActiveSpanC* span, float x0, float width, int end, float y0, float y1, ImU32 colour)
{
  if (!span || end <= 0)
    return;
  const int count = span->get_key_count();
  const int offset = span->get_offset();
  // Keys pair up as (on, off). With an odd count, the last on stretch runs to the end of the
  // strip.
  for (int i = 0; i < count; i += 2) {
    const int on = span->get_key_time(i) + offset;
    const int off = i + 1 < count ? span->get_key_time(i + 1) + offset : end;
    // Times are clamped to [0, end] before mapping to pixels. For example, keys 100 and 300 with
    // offset 50, end 1000 and width 500 give x0+75 to x0+175.
    const float a = x0 + width * std::min(std::max(on, 0), end) / end;
    const float b = x0 + width * std::min(std::max(off, 0), end) / end;
    if (b > a)
      draw->AddRectFilled(ImVec2(a, y0), ImVec2(std::max(b, a + 1.0f), y1), colour);
  }
}

} // namespace

PreviewOverlayC::PreviewOverlayC()
    : m_context(nullptr), m_window(nullptr), m_music_seconds(0.0), m_strip_left(0.0f), m_strip_width(0.0f),
      m_strip_top(0.0f), m_strip_height(0.0f), m_mouse_x(0.0f), m_mouse_y(0.0f), m_dragging(false)
{
}

// The context is made current for the backend shutdowns, since they act on the current context.
PreviewOverlayC::~PreviewOverlayC()
{
  if (m_context) {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(m_context);
    ImGui_ImplOpenGL2_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext(m_context);
    // The previous context is restored unless it was this one, which has just been destroyed, so
    // the current context is then left null.
    ImGui::SetCurrentContext(previous != m_context ? previous : nullptr);
  }
}

// Resets the peaks and length first, so a failed or empty load leaves draw with no waveform to
// show.
void PreviewOverlayC::set_music(const std::string& file)
{
  m_peaks.clear();
  m_music_seconds = 0.0;
  if (file.empty() || mpg123_init() != MPG123_OK)
    return;
  int error = MPG123_OK;
  mpg123_handle* decoder = mpg123_new(nullptr, &error);
  if (!decoder)
    return;
  mpg123_param(decoder, MPG123_ADD_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0.0);
  // The decoder accepts only signed 16-bit output, at any supported rate and in mono or stereo.
  // This is what lets the buffer below be read as int16_t and its byte count be halved into
  // samples.
  mpg123_format_none(decoder);
  const long* rates = nullptr;
  size_t rate_count = 0;
  mpg123_rates(&rates, &rate_count);
  for (size_t i = 0; i < rate_count; ++i)
    mpg123_format(decoder, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
  long rate = 0;
  int channels = 0;
  int encoding = 0;
  if (mpg123_open(decoder, file.c_str()) == MPG123_OK && mpg123_scan(decoder) == MPG123_OK &&
      mpg123_getformat(decoder, &rate, &channels, &encoding) == MPG123_OK && rate > 0 && channels > 0) {
    // mpg123_length is counted in sample frames, so dividing by the rate gives seconds. For
    // example, 441000 frames at 44100 Hz gives 10 s.
    const off_t length = mpg123_length(decoder);
    if (length > 0) {
      m_music_seconds = static_cast<double>(length) / rate;
      m_peaks.assign(WAVEFORM_BINS, 0.0f);
      std::vector<int16_t> buffer(8192);
      long long frame = 0;
      size_t done = 0;
      // The loop keeps going while reads succeed or still return data, so the bytes delivered with
      // a final status are still binned.
      while (mpg123_read(decoder, reinterpret_cast<unsigned char*>(buffer.data()), buffer.size() * 2, &done) ==
                 MPG123_OK ||
             done > 0) {
        const size_t samples = done / 2;
        for (size_t i = 0; i < samples; ++i) {
          // Samples are interleaved, so sample i belongs to frame frame + i / channels. Its bin is
          // that frame's share of the length times WAVEFORM_BINS. For example, frame 220500 of
          // 441000 lands in bin 2048. The min guards against frames counted past the scanned
          // length.
          const long long bin = std::min<long long>(WAVEFORM_BINS - 1, (frame + static_cast<long long>(i) / channels) *
                                                                           WAVEFORM_BINS / length);
          m_peaks[static_cast<size_t>(bin)] =
              std::max(m_peaks[static_cast<size_t>(bin)], std::abs(buffer[i] / 32768.0f));
        }
        frame += static_cast<long long>(samples) / channels;
        // A read that delivers nothing ends the loop even when it reports success.
        if (done == 0)
          break;
      }
    }
  }
  mpg123_close(decoder);
  mpg123_delete(decoder);
}

// Creates the context once, bound to the first window passed in. Later calls return true only for
// that same window, so draw refuses any other window.
bool PreviewOverlayC::ensure_context(SDL_Window* window)
{
  if (m_context)
    return m_window == window;
  ImGuiContext* previous = ImGui::GetCurrentContext();
  m_context = ImGui::CreateContext();
  ImGui::SetCurrentContext(m_context);
  // Setting IniFilename to null stops ImGui from reading or writing a layout file.
  ImGui::GetIO().IniFilename = nullptr;
  ImGui::StyleColorsDark();
  ImGui_ImplSDL2_InitForOpenGL(window, SDL_GL_GetCurrentContext());
  ImGui_ImplOpenGL2_Init();
  m_window = window;
  // The caller's current context is put back, so creating the overlay does not take over another
  // ImGui user.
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
    // The bounds come from the last draw. Before any draw, m_strip_width is 0, so no click counts
    // as inside.
    const bool inside = m_strip_width > 0.0f && m_mouse_x >= m_strip_left &&
                        m_mouse_x <= m_strip_left + m_strip_width && m_mouse_y >= m_strip_top &&
                        m_mouse_y <= m_strip_top + m_strip_height;
    // A drag starts only with a left press inside the strip. Any left release, or a press outside,
    // ends it, but moving out of the strip while holding does not.
    m_dragging = event.type == SDL_MOUSEBUTTONDOWN && inside;
  }
  // Events that arrive before the first draw only update the mouse state; ImGui never sees them.
  if (!m_context)
    return;
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(m_context);
  ImGui_ImplSDL2_ProcessEvent(&event);
  ImGui::SetCurrentContext(previous);
}

// Maps an x position to a tick. The position is clamped to the strip and rounded to the nearest
// tick. For example, left 0, width 800, x 200 and end 9600 give 0.25 × 9600 = 2400. A zero width
// or end gives 0.
int PreviewOverlayC::time_at(float x, float left, float width, int end)
{
  if (width <= 0.0f || end <= 0)
    return 0;
  const double fraction = std::min(1.0, std::max(0.0, static_cast<double>(x - left) / width));
  return static_cast<int>(std::lround(fraction * end));
}

// Returns -1 when nothing is drawn or no drag is active. Otherwise it returns the tick under the
// mouse, recomputed every frame for as long as the button is held.
int PreviewOverlayC::draw(SDL_Window* window, int width, int height, const State& state)
{
  CompositionC* composition = state.composition;
  if (!window || !composition || !ensure_context(window))
    return -1;
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(m_context);
  ImGui_ImplOpenGL2_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
  ImGui::NewFrame();

  const ShowTempo tempo = composition_tempo(composition);
  // The end time is at least 1, so every division by end below is safe.
  const int end = std::max(1, composition->get_end_time());
  std::string label = "-";
  int label_time = -1;
  // Picks the latest label at or before the current time. When several share that time, the first
  // of them wins. "-" stands when none qualifies.
  for (int i = 0; i < composition->get_label_count(); ++i) {
    if (composition->get_label_time(i) <= state.time && composition->get_label_time(i) > label_time) {
      label_time = composition->get_label_time(i);
      label = composition->get_label_name(i);
    }
  }

  // Rows: the header, one thin row per layer and effect, the waveform.
  int rows = 0;
  for (int l = 0; l < composition->get_layer_count(); ++l)
    rows += 1 + (composition->get_layer(l) ? composition->get_layer(l)->get_effect_count() : 0);
  const float row = 5.0f;
  // The strip has 18 px of header, 5 px per row and 40 px of waveform, capped at 60% of the window
  // height. For example, 3 layers with 2 effects each make 9 rows and 103 px.
  const float strip_height = std::min(height * 0.6f, 18.0f + rows * row + 40.0f);
  const int text_lines = 1 + (state.error.empty() ? 0 : 1) + static_cast<int>(state.notes.size());
  // The panel height adds one text line for the status, one for the error if any, one per note,
  // and some padding. The panel is then pinned to the bottom edge at full width.
  const float panel_height = strip_height + ImGui::GetTextLineHeightWithSpacing() * text_lines + 16;
  ImGui::SetNextWindowPos(ImVec2(0, height - panel_height));
  ImGui::SetNextWindowSize(ImVec2(static_cast<float>(width), panel_height));
  ImGui::SetNextWindowBgAlpha(0.7f);
  ImGui::Begin("##overlay", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav);
  char line[256];
  std::snprintf(line, sizeof(line), "%d ticks  %.3fs  %s  label %s%s  %.0f fps", state.time,
                state.time / tempo.ticks_per_second(), format_bar_beat(state.time, tempo).c_str(), label.c_str(),
                state.paused ? "  [paused]" : "", state.fps);
  ImGui::TextUnformatted(line);
  if (!state.error.empty())
    ImGui::TextColored(ImVec4(1.0f, 0.4f, 0.4f, 1.0f), "%s", state.error.c_str());
  for (const std::string& note : state.notes)
    ImGui::TextColored(ImVec4(1.0f, 0.8f, 0.3f, 1.0f), "%s", note.c_str());

  // The strip geometry is stored for handle_event and reserved with a Dummy, so ImGui lays out
  // nothing over it.
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  const float strip_width = std::max(1.0f, ImGui::GetContentRegionAvail().x);
  m_strip_left = origin.x;
  m_strip_width = strip_width;
  m_strip_top = origin.y;
  m_strip_height = strip_height;
  ImGui::Dummy(ImVec2(strip_width, strip_height));
  // Clicking seeks; holding the button and moving scrubs.
  const int seek = m_dragging ? time_at(m_mouse_x, origin.x, strip_width, end) : -1;

  ImDrawList* draw = ImGui::GetWindowDrawList();
  const float x0 = origin.x;
  const float y0 = origin.y;
  const float y1 = origin.y + strip_height;
  auto x_of = [&](double t) { return x0 + static_cast<float>(strip_width * t / end); };
  draw->AddRectFilled(ImVec2(x0, y0), ImVec2(x0 + strip_width, y1), IM_COL32(20, 20, 28, 220));
  // Loop region.
  if (state.loop_in >= 0 && state.loop_out > state.loop_in)
    draw->AddRectFilled(ImVec2(x_of(state.loop_in), y0), ImVec2(x_of(state.loop_out), y1), IM_COL32(60, 90, 60, 160));
  // Beat grid, bars brighter; beats only when they are far enough apart.
  const int per_beat = std::max(1, tempo.ticks_per_beat());
  // Beat lines are drawn only when they are at least 4 px apart. For example, width 800, 480 ticks
  // a beat and end 96000 give exactly 4 px. Bar lines are always drawn.
  const bool beats = strip_width * per_beat / end >= 4.0f;
  // Bars are counted from tick 0, every BEATS_PER_BAR beats.
  for (int t = 0, n = 0; t <= end; t += per_beat, ++n) {
    const bool bar = n % BEATS_PER_BAR == 0;
    if (!bar && !beats)
      continue;
    draw->AddLine(ImVec2(x_of(t), y0), ImVec2(x_of(t), y1), bar ? IM_COL32(90, 90, 110, 255) : IM_COL32(50, 50, 64, 255));
  }
  // Waveform along the bottom, placed by the music's own seconds.
  const float wave_mid = y1 - 20.0f;
  if (!m_peaks.empty() && m_music_seconds > 0.0) {
    // The waveform is scaled by the music's own length in ticks rather than the show's end, so it
    // stops where the music ends even if the show runs longer.
    const double music_ticks = m_music_seconds * tempo.ticks_per_second();
    for (int px = 0; px < static_cast<int>(strip_width); ++px) {
      const double t0 = static_cast<double>(px) / strip_width * end;
      const double t1 = static_cast<double>(px + 1) / strip_width * end;
      if (t0 >= music_ticks)
        break;
      // Each pixel covers the ticks [t0, t1). These are turned into bin indices as fractions of
      // the music length.
      const int b0 = static_cast<int>(t0 / music_ticks * m_peaks.size());
      // Each pixel shows at least one bin, so when there are fewer bins than pixels, neighbouring
      // pixels repeat a bin instead of drawing nothing.
      const int b1 = std::max(b0 + 1, static_cast<int>(std::min(t1, music_ticks) / music_ticks * m_peaks.size()));
      float peak = 0.0f;
      for (int b = b0; b < b1 && b < static_cast<int>(m_peaks.size()); ++b)
        peak = std::max(peak, m_peaks[static_cast<size_t>(b)]);
      draw->AddLine(ImVec2(x0 + px, wave_mid - peak * 18.0f), ImVec2(x0 + px, wave_mid + peak * 18.0f),
                    IM_COL32(80, 140, 200, 200));
    }
  }
  // Spans: each layer, then its effects, top down.
  float y = y0 + 16.0f;
  for (int l = 0; l < composition->get_layer_count(); ++l) {
    LayerTrackC* layer = composition->get_layer(l);
    if (!layer)
      continue;
    // Rows start 16 px below the top to leave room for the label names. A null layer is skipped
    // without taking a row.
    draw_span(draw, layer->get_time_segment(), x0, strip_width, end, y, y + row - 1.0f, IM_COL32(220, 170, 60, 255));
    y += row;
    for (int e = 0; e < layer->get_effect_count(); ++e) {
      EffectBaseC* effect = layer->get_effect(e);
      if (effect)
        draw_span(draw, effect->get_time_segment(), x0, strip_width, end, y + 1.0f, y + row - 2.0f,
                  IM_COL32(150, 200, 120, 255));
      // The row advances even for a null effect, so later effects stay in their own rows.
      y += row;
    }
  }
  // Labels on top, with their names.
  for (int i = 0; i < composition->get_label_count(); ++i) {
    const float x = x_of(composition->get_label_time(i));
    draw->AddLine(ImVec2(x, y0), ImVec2(x, y1), IM_COL32(240, 80, 200, 255));
    draw->AddText(ImVec2(x + 2.0f, y0), IM_COL32(240, 80, 200, 255), composition->get_label_name(i));
  }
  // The play head.
  const float head = x_of(std::min(std::max(state.time, 0), end));
  // The play head's time is clamped to [0, end], so the head stays on the strip.
  draw->AddLine(ImVec2(head, y0), ImVec2(head, y1), IM_COL32(255, 255, 255, 255), 2.0f);
  ImGui::End();
  ImGui::Render();
  // The viewport is reset to the whole window because the ImGui draw data covers the full display.
  glViewport(0, 0, width, height);
  ImGui_ImplOpenGL2_RenderDrawData(ImGui::GetDrawData());
  ImGui::SetCurrentContext(previous);
  return seek;
}
