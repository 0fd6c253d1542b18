/*
 * The timeline draws a toolbar, then a ruler band with bars, beats and the music's waveform where
 * dragging scrubs the play head, then one row for each layer's own span followed by a row for each
 * of its effects. Spans are drawn as coloured on/off key pairs. m_area maps ticks to pixels and is
 * rebuilt at the start of every draw from the current view start and span, which Ctrl+wheel zooms
 * around the pointer. Pressing near a span edge starts m_drag, which lasts across frames. While
 * the button is held the edge follows the pointer, snapping to labels or beats. On release the new
 * time is written as a deferred JSON edit to the description, applied by the shell after the
 * frame.
 */
#include "app/TimelineViewC.h"

#include "anim/ActiveSpanC.h"
#include "app/DescriptionPaths.h"
#include "app/PlayHeadC.h"
#include "app/StudioContextC.h"
#include "app/UiTrace.h"
#include "composition/CompositionC.h"
#include "composition/LayerTrackC.h"
#include "contracts/EffectBaseC.h"
#include "model/ShowModelC.h"

#include <imgui.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

using nlohmann::json;

namespace {

// Name column width, row height, ruler strip height and waveform band height, all in pixels.
const float NAME_WIDTH = 170.0f;
const float ROW = 18.0f;
const float RULER = 20.0f;
const float WAVE = 40.0f;
// How near (pixels) the pointer must be to grab a span's edge, or to snap to a beat or label.
const float EDGE_GRAB = 5.0f;
const float SNAP = 6.0f;

// An effect index below zero stands for the layer's own span, not one of its effects.
ActiveSpanC* span_of(CompositionC* composition, int layer, int effect)
{
  LayerTrackC* track = composition->get_layer(layer);
  if (!track)
    return nullptr;
  if (effect < 0)
    return track->get_time_segment();
  EffectBaseC* item = track->get_effect(effect);
  return item ? item->get_time_segment() : nullptr;
}

// The ticks added to a span's own times to place them on the show's time.
int base_of(CompositionC* composition, int layer, int effect)
{
  // A layer's own span is on show time, so its base is zero. An effect's keys are relative to its
  // layer's offset, or to zero when the layer has no span.
  if (effect < 0)
    return 0;
  ActiveSpanC* span = composition->get_layer(layer)->get_time_segment();
  return span ? span->get_offset() : 0;
}

} // namespace

// The waveform is only reread when the music file changes, since this can be called every frame.
void TimelineViewC::set_music(const std::string& file)
{
  if (file == m_music)
    return;
  m_music = file;
  m_waveform.read(file);
}

void TimelineViewC::draw_toolbar(StudioContextC& context, const ShowTempo& tempo)
{
  PlayHeadC& head = *context.play_head;
  if (ImGui::Button(head.is_playing() ? "Pause" : "Play"))
    head.toggle();
  ImGui::SameLine();
  const int t = head.get_time();
  ImGui::Text("%s  %.2fs  %d ticks", format_bar_beat(t, tempo).c_str(), t / tempo.ticks_per_second(), t);
  ImGui::SameLine();
  if (ImGui::Button("Loop in"))
    head.set_loop_in(t);
  ImGui::SameLine();
  if (ImGui::Button("Loop out"))
    head.set_loop_out(t);
  ImGui::SameLine();
  if (ImGui::Button("No loop"))
    head.clear_loop();
  if (head.has_loop()) {
    ImGui::SameLine();
    ImGui::Text("loop %s - %s", format_bar_beat(head.get_loop_in(), tempo).c_str(),
                format_bar_beat(head.get_loop_out(), tempo).c_str());
  }
  ImGui::SameLine();
  if (ImGui::Button("Whole show"))
    m_view_span = 0.0;
}

// The span shrinks to 0.8 of itself on wheel up and grows by 1.25 on wheel down. It stays between
// 256 ticks and the show's end, or equals the end when the show is shorter. The start is then set
// so the tick under the pointer keeps its place. For example, with the pointer halfway across, at
// = 5000 and a new span of 8000 give a start of 5000 - 0.5 * 8000 = 1000. The start is then
// clamped to [0, end - span].
void TimelineViewC::zoom_at(float mouse_x, float wheel, int end)
{
  const double at = m_area.t_of(mouse_x);
  const double factor = wheel > 0.0f ? 0.8 : 1.25;
  m_view_span = std::min<double>(end, std::max(256.0, m_view_span * factor));
  m_view_start = at - (mouse_x - m_area.x0) / m_area.width * m_view_span;
  m_view_start = std::max(0.0, std::min(m_view_start, end - m_view_span));
}

// Draws the ruler strip and the waveform band below it, then answers the y where the rows begin.
float TimelineViewC::draw_ruler(StudioContextC& context, CompositionC* composition, const ShowTempo& tempo, float y)
{
  ImDrawList* draw = ImGui::GetWindowDrawList();
  const float y1 = y + RULER + WAVE;
  draw->AddRectFilled(ImVec2(m_area.x0, y), ImVec2(m_area.x0 + m_area.width, y1), IM_COL32(24, 24, 32, 255));
  PlayHeadC& head = *context.play_head;
  if (head.has_loop())
    draw->AddRectFilled(ImVec2(m_area.x_of(head.get_loop_in()), y), ImVec2(m_area.x_of(head.get_loop_out()), y1),
                        IM_COL32(60, 90, 60, 160));
  // Bars, numbered when there is room, and beats when they are far enough apart.
  const int per_beat = std::max(1, tempo.ticks_per_beat());
  const double beat_pixels = m_area.width * per_beat / m_area.span;
  // Starts at the beat at or before the view's start, never below beat zero, and runs until the
  // beat passes the view's end.
  const int first = std::max(0, static_cast<int>(m_area.start / per_beat));
  for (int n = first; n * static_cast<double>(per_beat) <= m_area.start + m_area.span; ++n) {
    const bool bar = n % BEATS_PER_BAR == 0;
    // Bar lines are always drawn. Beat lines are skipped once beats are under 4 pixels apart.
    if (!bar && beat_pixels < 4.0)
      continue;
    const float x = m_area.x_of(static_cast<double>(n) * per_beat);
    draw->AddLine(ImVec2(x, y + (bar ? 0.0f : RULER * 0.6f)), ImVec2(x, y + RULER),
                  bar ? IM_COL32(150, 150, 170, 255) : IM_COL32(80, 80, 96, 255));
    // Bars are numbered from 1 and only when a bar is at least 24 pixels wide: beat n = 2 *
    // BEATS_PER_BAR is labelled "3".
    if (bar && beat_pixels * BEATS_PER_BAR >= 24.0) {
      char number[16];
      std::snprintf(number, sizeof(number), "%d", n / BEATS_PER_BAR + 1);
      draw->AddText(ImVec2(x + 2.0f, y), IM_COL32(170, 170, 190, 255), number);
    }
  }
  // The music's waveform, placed by its own seconds.
  if (!m_waveform.empty()) {
    const float mid = y + RULER + WAVE * 0.5f;
    const double per_second = tempo.ticks_per_second();
    // Each pixel column shows the music's peak over the seconds between its two edges, scaled to
    // half the band less a 2-pixel margin.
    for (int px = 0; px < static_cast<int>(m_area.width); ++px) {
      const double s0 = m_area.t_of(m_area.x0 + px) / per_second;
      const double s1 = m_area.t_of(m_area.x0 + px + 1) / per_second;
      const float peak = m_waveform.peak_between(s0, s1) * (WAVE * 0.5f - 2.0f);
      if (peak > 0.0f)
        draw->AddLine(ImVec2(m_area.x0 + px, mid - peak), ImVec2(m_area.x0 + px, mid + peak),
                      IM_COL32(80, 140, 200, 220));
    }
  }
  // Clicking or dragging here moves the play head, with sound.
  ImGui::SetCursorScreenPos(ImVec2(m_area.x0, y));
  // One invisible button covers the ruler and waveform, so either can be dragged to scrub.
  ImGui::InvisibleButton("##ruler", ImVec2(m_area.width, RULER + WAVE));
  trace_item("timeline-ruler");
  const int end = std::max(1, composition->get_end_time());
  // begin_scrub runs on the first active frame only, and end_scrub on the frame after release. The
  // scrubbed time is rounded and held within [0, end].
  if (ImGui::IsItemActive()) {
    if (!m_scrubbing)
      head.begin_scrub();
    m_scrubbing = true;
    const double t = m_area.t_of(ImGui::GetIO().MousePos.x);
    head.scrub_to(static_cast<int>(std::lround(std::min<double>(end, std::max(0.0, t)))));
  } else if (m_scrubbing) {
    m_scrubbing = false;
    head.end_scrub();
  }
  if (ImGui::BeginPopupContextItem("##ruler menu")) {
    const int at = head.get_time();
    if (ImGui::MenuItem("Loop in at the play head"))
      head.set_loop_in(at);
    if (ImGui::MenuItem("Loop out at the play head"))
      head.set_loop_out(at);
    if (ImGui::MenuItem("Clear the loop"))
      head.clear_loop();
    ImGui::EndPopup();
  }
  return y1;
}

void TimelineViewC::draw_row(StudioContextC& context, CompositionC* composition, int layer, int effect, float y)
{
  ImDrawList* draw = ImGui::GetWindowDrawList();
  ShowSelectionC& selection = context.model->selection();
  LayerTrackC* track = composition->get_layer(layer);
  EffectBaseC* item = effect >= 0 ? track->get_effect(effect) : nullptr;
  const bool selected = selection.layer == layer && selection.effect == effect;
  // A layer row shows the layer's name, or nothing. An effect row is indented by three spaces and
  // shows the effect's name, its class name when the name is empty, or "?" when the effect is
  // missing.
  const std::string name = effect < 0 ? (track->get_name() ? track->get_name() : "")
                                      : std::string("   ") + (item && item->get_name() && *item->get_name()
                                                                   ? item->get_name()
                                                                   : item ? item->get_class_name() : "?");
  // The "layer effect" pair, such as "2 -1" for layer 2's own row, keeps each row's ImGui IDs
  // distinct.
  const std::string id = std::to_string(layer) + " " + std::to_string(effect);
  ImGui::SetCursorScreenPos(ImVec2(m_area.x0 - NAME_WIDTH, y));
  // Choosing a row by name also clears the selected gizmo and parameter.
  if (ImGui::Selectable((name + "##row " + id).c_str(), selected, 0, ImVec2(NAME_WIDTH - 6.0f, ROW - 2.0f))) {
    selection.layer = layer;
    selection.effect = effect;
    selection.gizmo.clear();
    selection.parameter.clear();
  }
  trace_item(effect < 0 ? "timeline-layer " + std::to_string(layer) : "timeline-effect " + id);

  draw->AddRectFilled(ImVec2(m_area.x0, y), ImVec2(m_area.x0 + m_area.width, y + ROW - 1.0f),
                      selected ? IM_COL32(46, 46, 70, 255) : IM_COL32(30, 30, 38, 255));
  ActiveSpanC* span = span_of(composition, layer, effect);
  const int base = base_of(composition, layer, effect);
  const ImU32 colour = effect < 0 ? IM_COL32(220, 170, 60, 255) : IM_COL32(130, 190, 110, 255);
  const int count = span ? span->get_key_count() : 0;
  // Keys are taken in on/off pairs (0,1), (2,3) and so on. A trailing odd key draws nothing.
  for (int i = 0; i + 1 < count; i += 2) {
    int on = base + span->get_key_time(i);
    int off = base + span->get_key_time(i + 1);
    // The key being dragged is drawn at the drag's time, so the bar moves before the edit is
    // applied.
    if (m_drag.active && m_drag.layer == layer && m_drag.effect == effect) {
      on = m_drag.key == i ? m_drag.time : on;
      off = m_drag.key == i + 1 ? m_drag.time : off;
    }
    // Bars are clipped to the visible area and drawn at least one pixel wide.
    const float a = std::max(m_area.x0, m_area.x_of(on));
    const float b = std::min(m_area.x0 + m_area.width, m_area.x_of(off));
    if (b > a)
      draw->AddRectFilled(ImVec2(a, y + 3.0f), ImVec2(std::max(b, a + 1.0f), y + ROW - 4.0f), colour, 2.0f);
  }
  ImGui::SetCursorScreenPos(ImVec2(m_area.x0, y));
  ImGui::InvisibleButton(("##track " + id).c_str(), ImVec2(m_area.width, ROW - 1.0f));
  const float mouse_x = ImGui::GetIO().MousePos.x;
  // Pressing anywhere on the row selects it. begin_edge_drag then decides whether the press was on
  // an edge.
  if (ImGui::IsItemActivated()) {
    selection.layer = layer;
    selection.effect = effect;
    begin_edge_drag(composition, layer, effect, mouse_x);
  }
  if (ImGui::IsItemHovered() && !m_drag.active) {
    // The pointer shows where an edge can be taken.
    for (int i = 0; i < count; ++i) {
      // Checks every key, on and off alike, against the same grab distance used to start a drag.
      if (std::fabs(m_area.x_of(base + span->get_key_time(i)) - mouse_x) <= EDGE_GRAB)
        ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeEW);
    }
  }
}

// Picks the key whose on-screen x is nearest the pointer and within EDGE_GRAB pixels. On a tie the
// earlier key keeps it. With no key in reach m_drag stays inactive.
void TimelineViewC::begin_edge_drag(CompositionC* composition, int layer, int effect, float mouse_x)
{
  m_drag = EdgeDrag();
  ActiveSpanC* span = span_of(composition, layer, effect);
  if (!span)
    return;
  const int base = base_of(composition, layer, effect);
  float nearest = EDGE_GRAB + 1.0f;
  for (int i = 0; i < span->get_key_count(); ++i) {
    const float distance = std::fabs(m_area.x_of(base + span->get_key_time(i)) - mouse_x);
    if (distance <= EDGE_GRAB && distance < nearest) {
      nearest = distance;
      m_drag.key = i;
    }
  }
  if (m_drag.key < 0)
    return;
  m_drag.active = true;
  m_drag.layer = layer;
  m_drag.effect = effect;
  m_drag.base = base;
  // An edge stays between its neighbours, so the on/off pairs keep their order.
  m_drag.low = m_drag.key > 0 ? base + span->get_key_time(m_drag.key - 1) + 1 : INT_MIN / 2;
  m_drag.high = m_drag.key + 1 < span->get_key_count() ? base + span->get_key_time(m_drag.key + 1) - 1 : INT_MAX / 2;
  m_drag.time = base + span->get_key_time(m_drag.key);
}

void TimelineViewC::update_edge_drag(CompositionC* composition, const ShowTempo& tempo, bool snap)
{
  const float mouse_x = ImGui::GetIO().MousePos.x;
  // The pointer's tick, rounded to a whole tick.
  int t = static_cast<int>(std::lround(m_area.t_of(mouse_x)));
  m_drag.label.clear();
  if (snap) {
    // The nearest label within reach wins over the nearest beat.
    const int per_beat = std::max(1, tempo.ticks_per_beat());
    // Rounds to the nearest beat and takes it only if it is within SNAP pixels. With 480 ticks per
    // beat, tick 1000 rounds to 960.
    const int beat = static_cast<int>(std::lround(static_cast<double>(t) / per_beat)) * per_beat;
    if (std::fabs(m_area.x_of(beat) - mouse_x) <= SNAP)
      t = beat;
    float best = SNAP + 1.0f;
    for (int i = 0; i < composition->get_label_count(); ++i) {
      const float distance = std::fabs(m_area.x_of(composition->get_label_time(i)) - mouse_x);
      if (distance <= SNAP && distance < best) {
        best = distance;
        t = composition->get_label_time(i);
        m_drag.label = composition->get_label_name(i);
      }
    }
  }
  // The clamp runs after snapping, so a beat or label beyond a neighbour cannot push the edge past
  // it.
  m_drag.time = std::max(m_drag.low, std::min(m_drag.high, t));
}

void TimelineViewC::commit_edge_drag(StudioContextC& context, CompositionC* composition, const ShowTempo& tempo)
{
  ActiveSpanC* span = span_of(composition, m_drag.layer, m_drag.effect);
  // Releasing the edge at its old time writes nothing.
  if (!span || m_drag.time == m_drag.base + span->get_key_time(m_drag.key))
    return;
  // Written in the span's own time: a label by its name where that is the same time (a
  // layer's span, or an effect's in a layer without offset), else whole beats or ticks.
  auto written = [&](int show_time, bool at_label) -> json {
    // A label's time is show time, so the label's name is only written when the span's own time is
    // also show time. Otherwise the time minus the base is formatted.
    if (at_label && m_drag.base == 0)
      return m_drag.label;
    return format_show_time(show_time - m_drag.base, tempo);
  };
  const std::string span_pointer =
      (m_drag.effect < 0 ? layer_pointer(m_drag.layer) : effect_pointer(m_drag.layer, m_drag.effect)) + "/span";
  ShowModelC* model = context.model;
  // An empty pointer means the description has no key at this index to overwrite. The code then
  // writes the whole span.
  const std::string key_pointer = span_key_pointer(model->get_description(), span_pointer, m_drag.key);
  if (!key_pointer.empty()) {
    const json value = written(m_drag.time, !m_drag.label.empty());
    // The pointer, value and model are captured by value because the edit runs after the frame,
    // once this drag state has been reset.
    context.defer([=](std::string& error) { return model->apply_json(key_pointer, value, error); });
    return;
  }
  // A span the description does not write (on for the whole show): written whole.
  json keys = json::array();
  for (int i = 0; i < span->get_key_count(); ++i)
    keys.push_back(i == m_drag.key ? written(m_drag.time, !m_drag.label.empty())
                                   : written(m_drag.base + span->get_key_time(i), false));
  context.defer([=](std::string& error) { return model->apply_json(span_pointer, keys, error); });
}

void TimelineViewC::draw(StudioContextC& context)
{
  CompositionC* composition = context.model->get_composition();
  if (!composition) {
    ImGui::TextUnformatted("No show is open.");
    return;
  }
  const ShowTempo tempo = composition_tempo(composition);
  const int end = std::max(1, composition->get_end_time());
  draw_toolbar(context, tempo);
  // The view resets to the whole show when it is unset or wider than the show, for example after
  // the show was shortened.
  if (m_view_span <= 0.0 || m_view_span > end) {
    m_view_span = end;
    m_view_start = 0.0;
  }
  ImGui::BeginChild("##timeline rows", ImVec2(0, 0), false);
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  const float width = std::max(1.0f, ImGui::GetContentRegionAvail().x - NAME_WIDTH);
  m_area = Area{origin.x + NAME_WIDTH, width, m_view_start, m_view_span};
  float y = draw_ruler(context, composition, tempo, origin.y);
  const float rows_top = y;
  for (int l = 0; l < composition->get_layer_count(); ++l) {
    LayerTrackC* layer = composition->get_layer(l);
    if (!layer)
      continue;
    draw_row(context, composition, l, -1, y);
    y += ROW;
    for (int e = 0; e < layer->get_effect_count(); ++e) {
      draw_row(context, composition, l, e, y);
      y += ROW;
    }
  }
  // The drag is updated after the rows are drawn, so rows show the time from the previous frame.
  // Holding Shift turns snapping off. Releasing the mouse commits the edit and clears the drag.
  if (m_drag.active) {
    if (ImGui::IsMouseDown(ImGuiMouseButton_Left)) {
      update_edge_drag(composition, tempo, !ImGui::GetIO().KeyShift);
    } else {
      commit_edge_drag(context, composition, tempo);
      m_drag = EdgeDrag();
    }
  }
  ImDrawList* draw = ImGui::GetWindowDrawList();
  // Labels and the play head over everything.
  for (int i = 0; i < composition->get_label_count(); ++i) {
    const float x = m_area.x_of(composition->get_label_time(i));
    if (x < m_area.x0 || x > m_area.x0 + m_area.width)
      continue;
    draw->AddLine(ImVec2(x, origin.y), ImVec2(x, y), IM_COL32(240, 80, 200, 160));
    draw->AddText(ImVec2(x + 2.0f, origin.y + RULER), IM_COL32(240, 80, 200, 255), composition->get_label_name(i));
  }
  if (m_drag.active)
    draw->AddLine(ImVec2(m_area.x_of(m_drag.time), rows_top), ImVec2(m_area.x_of(m_drag.time), y),
                  IM_COL32(255, 255, 120, 255));
  const float head = m_area.x_of(context.play_head->get_time());
  if (head >= m_area.x0 && head <= m_area.x0 + m_area.width)
    draw->AddLine(ImVec2(head, origin.y), ImVec2(head, y), IM_COL32(255, 255, 255, 255), 2.0f);
  const ImGuiIO& io = ImGui::GetIO();
  // Ctrl+wheel zooms only while the pointer is over the timeline and right of the name column.
  if (ImGui::IsWindowHovered() && io.KeyCtrl && io.MouseWheel != 0.0f && io.MousePos.x >= m_area.x0)
    zoom_at(io.MousePos.x, io.MouseWheel, end);
  // A small dummy after the last row sets the child window's content height, so it scrolls to the
  // bottom row.
  ImGui::SetCursorScreenPos(ImVec2(origin.x, y));
  ImGui::Dummy(ImVec2(1.0f, 4.0f));
  ImGui::EndChild();
}
