#include "app/ValueSync.h"

#include "anim/ActiveSpanC.h"
#include "composition/CompositionC.h"
#include "composition/LayerTrackC.h"
#include "contracts/EffectBaseC.h"
#include "contracts/GizmoBaseC.h"
#include "imports/ImportHandleC.h"
#include "imports/ImportListC.h"
#include "params/ParameterC.h"
#include "stream/ChunkWriterC.h"

#include <cstdint>
#include <vector>

namespace {

std::vector<uint8_t> stored(DataObjectC* object)
{
  ChunkWriterC writer;
  writer.open_memory(nullptr, 0);
  object->save(&writer);
  return writer.get_error() == 0 ? writer.get_data() : std::vector<uint8_t>(1, 0xff);
}

bool same_stored(DataObjectC* a, DataObjectC* b)
{
  return stored(a) == stored(b);
}

// A span: copied when its stored form differs.
bool sync_span(ActiveSpanC* built, ActiveSpanC* live, int& changed)
{
  if (!built || !live)
    return built == live;
  if (same_stored(built, live))
    return true;
  live->copy(built);
  ++changed;
  return true;
}

// A gizmo's parameters: same count and kinds; differing ones copied, the gizmo notified.
bool sync_gizmo(GizmoBaseC* built, GizmoBaseC* live, int& changed)
{
  if (!built || !live || built->get_parameter_count() != live->get_parameter_count())
    return false;
  for (int i = 0; i < built->get_parameter_count(); ++i) {
    ParameterC* from = built->get_parameter(i);
    ParameterC* to = live->get_parameter(i);
    if (!from || !to || from->get_type() != to->get_type() || from->get_id() != to->get_id())
      return false;
    if (same_stored(from, to))
      continue;
    if (from->get_type() == PARAM_TYPE_FILE)
      return false;
    // copy takes the other's parent too; the live parameter stays its own gizmo's.
    GizmoBaseC* parent = to->get_parent();
    to->copy(from);
    to->set_parent(parent);
    live->update_notify(to->get_id(), 0);
    ++changed;
  }
  return true;
}

// An effect's gizmos; one whose gizmos do not pair up (a nested scene's effect lists the
// scene's gizmos once it is drawn) is accepted only unchanged.
bool sync_effect(EffectBaseC* built, EffectBaseC* live, int& changed)
{
  if (!built || !live || built->get_class_id() != live->get_class_id())
    return false;
  if (built->get_gizmo_count() != live->get_gizmo_count())
    return same_stored(built, live);
  for (int g = 0; g < built->get_gizmo_count(); ++g) {
    if (!sync_gizmo(built->get_gizmo(g), live->get_gizmo(g), changed))
      return false;
  }
  return sync_span(built->get_time_segment(), live->get_time_segment(), changed);
}

// Stored file references are handle numbers: both lists numbered as the document writer
// numbers them, so that the same entry stores the same on either side.
bool number_handles(ImportListC* built, ImportListC* live)
{
  if (!built || !live || built->get_handle_count() != live->get_handle_count())
    return false;
  for (int i = 0; i < built->get_handle_count(); ++i) {
    built->get_handle(i)->set_id(i);
    live->get_handle(i)->set_id(i);
  }
  return true;
}

} // namespace

bool sync_values(CompositionC* built, ImportListC* built_imports, CompositionC* live, ImportListC* live_imports,
                 int& changed)
{
  changed = 0;
  if (!built || !live || built->get_layer_count() != live->get_layer_count() ||
      !number_handles(built_imports, live_imports))
    return false;
  for (int l = 0; l < built->get_layer_count(); ++l) {
    LayerTrackC* from = built->get_layer(l);
    LayerTrackC* to = live->get_layer(l);
    if (from->get_effect_count() != to->get_effect_count())
      return false;
    for (int e = 0; e < from->get_effect_count(); ++e) {
      if (!sync_effect(from->get_effect(e), to->get_effect(e), changed))
        return false;
    }
    if (!sync_span(from->get_time_segment(), to->get_time_segment(), changed))
      return false;
  }
  return same_stored(built, live);
}
