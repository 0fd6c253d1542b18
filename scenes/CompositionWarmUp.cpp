#include "CompositionWarmUp.h"

#include "anim/ActiveSpanC.h"
#include "anim/AnimKeyC.h"
#include "composition/CompositionC.h"
#include "composition/LayerTrackC.h"
#include "composition/LayerTrackC.h"
#include "CompositionFrame.h"
#include "contracts/EffectBaseC.h"
#include "DeviceLookup.h"
#include "imports/ImportHandleC.h"
#include "imports/ImportListC.h"
#include "math/Box2C.h"
#include "NestedDrawScope.h"
#include "registry/WellKnownIds.h"
#include "registry/WellKnownIds.h"
#include "SceneImportC.h"
#include "SceneToImageImportC.h"
#include "ViewportBoxScope.h"

#include <algorithm>
#include <climits>
#include <utility>

namespace {

typedef std::pair<long long, long long> Interval;   // [first, end) in the composition's ticks

// The on-intervals of a span, in the time of what contains it, shifted by `shift`.
std::vector<Interval> on_intervals(ActiveSpanC* span, long long shift)
{
  std::vector<Interval> intervals;
  if (!span)
    return intervals;
  const long long offset = span->get_offset();
  const int count = span->get_key_count();
  for (int i = 0; i + 1 < count; i += 2) {
    AnimKeyC* on = span->get_key(i);
    AnimKeyC* off = span->get_key(i + 1);
    if (!on || !off)
      continue;
    const long long first = on->get_time() + offset + shift;
    const long long end = off->get_time() + offset + shift;
    if (first < end)
      intervals.push_back(Interval(first, end));
  }
  return intervals;
}

// The earliest time both the layer and the effect are on, within [0, end), or -1.
long long first_time(LayerTrackC* layer, EffectBaseC* effect, long long end)
{
  ActiveSpanC* layer_span = layer->get_time_segment();
  if (!layer_span)
    return -1;
  const std::vector<Interval> layer_on = on_intervals(layer_span, 0);
  const std::vector<Interval> effect_on = on_intervals(effect->get_time_segment(), layer_span->get_offset());
  long long best = -1;
  for (const Interval& a : layer_on) {
    for (const Interval& b : effect_on) {
      const long long first = std::max({a.first, b.first, 0LL});
      const long long stop = std::min({a.second, b.second, end, static_cast<long long>(INT_MAX)});
      if (first < stop && (best < 0 || first < best))
        best = first;
    }
  }
  // The spans answer for themselves: a time they do not call on is not used.
  if (best >= 0) {
    const int t = static_cast<int>(best);
    if (!layer_span->is_active(t) || !effect->get_time_segment() ||
        !effect->get_time_segment()->is_active(t - layer_span->get_offset()))
      return -1;
  }
  return best;
}

} // namespace

std::vector<int> first_appearance_times(CompositionC* composition, int end_time)
{
  std::vector<int> times;
  if (!composition)
    return times;
  const long long end = end_time < 0 ? static_cast<long long>(INT_MAX) : end_time;
  for (int i = 0; i < composition->get_layer_count(); ++i) {
    LayerTrackC* layer = composition->get_layer(i);
    if (!layer)
      continue;
    for (int j = 0; j < layer->get_effect_count(); ++j) {
      EffectBaseC* effect = layer->get_effect(j);
      if (!effect)
        continue;
      const long long t = first_time(layer, effect, end);
      if (t >= 0)
        times.push_back(static_cast<int>(t));
    }
  }
  std::sort(times.begin(), times.end());
  times.erase(std::unique(times.begin(), times.end()), times.end());
  return times;
}

std::vector<int> warm_up_times(CompositionC* composition, int end_time)
{
  std::vector<int> times = first_appearance_times(composition, end_time);
  if (!composition)
    return times;
  const long long end = end_time < 0 ? composition->get_end_time() : end_time;
  // Every half bar: keys often sit on bar starts, so a fade between two of them (a colour
  // whose alpha is neither 0 nor 1, with its own blending) is only seen between them.
  const long long step = 2LL * std::max(composition->get_beat_divisions(), 1) * 256;
  // A bounded number of steps, whatever a document says its end is.
  const long long count = std::min(end / step + 1, 4096LL);
  for (long long i = 0; i < count; ++i) {
    if (i * step < end)
      times.push_back(static_cast<int>(i * step));
  }
  std::sort(times.begin(), times.end());
  times.erase(std::unique(times.begin(), times.end()), times.end());
  return times;
}

int warm_up_composition(GraphicsDriverC* device, CompositionC* composition, int end_time, ImportListC* import_list,
                        DeviceSetC* device_set, TimeBaseC* time_base)
{
  if (!device || !composition)
    return 0;
  int frames = 0;
  for (int t : warm_up_times(composition, end_time)) {
    draw_composition_frame(device, composition, t, device_set, time_base);
    ++frames;
  }
  if (!import_list)
    return frames;

  // Nested compositions, at their own times: in place on the device, with the viewport's
  // boxes set to the nested layout and put back afterwards.
  ViewportInterfaceC* viewport = viewport_of(device);
  const int count = import_list->get_handle_count();
  for (int i = 0; i < count; ++i) {
    ImportHandleC* handle = import_list->get_handle(i);
    ImportableBaseC* importable = handle ? handle->get_importable() : nullptr;
    if (!importable || importable->get_class_id() != CID_SCENE_IMPORT || !viewport)
      continue;
    CompositionC* nested = static_cast<SceneImportC*>(importable)->get_composition();
    if (!nested || nested == composition)
      continue;
    ViewportBoxScope boxes(viewport);
    set_layout_viewport(device, nested);
    for (int t : warm_up_times(nested, -1)) {
      draw_composition_frame(device, nested, t, device_set, time_base);
      ++frames;
    }
  }
  // "Scene to Image" draws its composition into a buffer of its own, with a context of its
  // own: the same times once more through the entry itself.
  for (int i = 0; i < count; ++i) {
    ImportHandleC* handle = import_list->get_handle(i);
    ImportableBaseC* importable = handle ? handle->get_importable() : nullptr;
    if (!importable || importable->get_class_id() != CID_SCENE_TO_IMAGE)
      continue;
    ImportHandleC* source = static_cast<SceneToImageImportC*>(importable)->get_source_scene();
    ImportableBaseC* source_importable = source ? source->get_importable() : nullptr;
    if (!source_importable || source_importable->get_class_id() != CID_SCENE_IMPORT)
      continue;
    CompositionC* nested = static_cast<SceneImportC*>(source_importable)->get_composition();
    for (int t : warm_up_times(nested, -1)) {
      // Each one is a top-level draw with a frame's budget of nested draws.
      NestedDrawScope::begin_frame();
      importable->eval_state(t, device_set, time_base);
      ++frames;
    }
  }
  return frames;
}
