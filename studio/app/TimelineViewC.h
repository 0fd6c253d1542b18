#pragma once
// TimelineViewC: the show along time. A ruler with bars, beats and labels, the music's
// waveform, the loop and the play head; below, one row per layer with the stretches its
// span switches on, and its effects nested under it with theirs. Clicking a row's name
// selects the layer or effect; clicking or dragging in the ruler or the waveform moves the
// play head, with sound; dragging a span's edge moves that on or off time (snapping to
// beats and labels, Shift for none) and writes it into the description when released,
// as one edit. The mouse wheel over the rows zooms around the pointer.
//
// Ownership: holds only view state (zoom, scroll, the drag in progress) and the waveform.
#include "preview/WaveformPeaksC.h"
#include "session/ShowTime.h"

#include <string>

class CompositionC;
struct ImDrawList;
struct StudioContextC;

class TimelineViewC {
public:
  void draw(StudioContextC& context);

  // The music whose waveform is drawn ("" for none); read again only when it changes.
  void set_music(const std::string& file);

private:
  struct Area {
    float x0;
    float width;
    double start;
    double span;
    float x_of(double t) const { return x0 + static_cast<float>((t - start) / span * width); }
    double t_of(float x) const { return start + (x - x0) / width * span; }
  };
  struct EdgeDrag {
    bool active = false;
    int layer = -1;
    int effect = -1;
    int key = -1;
    // Ticks added to the span's own times to place them on the show's time (an effect's
    // layer offset).
    int base = 0;
    int low = 0;
    int high = 0;
    int time = 0;
    std::string label;
  };

  void draw_toolbar(StudioContextC& context, const ShowTempo& tempo);
  float draw_ruler(StudioContextC& context, CompositionC* composition, const ShowTempo& tempo, float y);
  void draw_row(StudioContextC& context, CompositionC* composition, int layer, int effect, float y);
  void begin_edge_drag(CompositionC* composition, int layer, int effect, float mouse_x);
  void update_edge_drag(CompositionC* composition, const ShowTempo& tempo, bool snap);
  void commit_edge_drag(StudioContextC& context, CompositionC* composition, const ShowTempo& tempo);
  void zoom_at(float mouse_x, float wheel, int end);

  WaveformPeaksC m_waveform;
  std::string m_music;
  Area m_area{0.0f, 1.0f, 0.0, 1.0};
  double m_view_start = 0.0;
  double m_view_span = 0.0;
  EdgeDrag m_drag;
  bool m_scrubbing = false;
};
