/*
 * Draws the inspector: the composition's settings when no valid layer is selected, otherwise the
 * selected layer's name or the selected effect's gizmos and parameters. Each parameter is read at
 * the effect's own time into up to four floats, shown with a widget for its type and turned back
 * into JSON as descriptions write it. Edits reach the model through deferred closures, write for
 * parameter values at a tick and write_json for description pointers. m_active and m_values hold
 * the number or colour field being dragged, m_text_active and m_text the text being typed, so the
 * model's value does not replace them until the edit ends.
 */
#include "app/InspectorViewC.h"

#include "anim/ActiveSpanC.h"
#include "anim/AnimControllerC.h"
#include "app/DescriptionPaths.h"
#include "app/PlayHeadC.h"
#include "app/StudioContextC.h"
#include "app/UiTrace.h"
#include "composition/CompositionC.h"
#include "composition/LayerTrackC.h"
#include "contracts/EffectBaseC.h"
#include "contracts/GizmoBaseC.h"
#include "description/DescriptionNames.h"
#include "imports/ImportableBaseC.h"
#include "imports/ImportHandleC.h"
#include "imports/ImportListC.h"
#include "model/ShowModelC.h"
#include "params/ColorParameterC.h"
#include "params/FileParameterC.h"
#include "params/FloatParameterC.h"
#include "params/IntParameterC.h"
#include "params/TextParameterC.h"
#include "params/Vector2ParameterC.h"
#include "params/Vector3ParameterC.h"
#include "registry/WellKnownIds.h"
#include "session/ShowTime.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <cmath>

using nlohmann::json;

namespace {

// Numbers as descriptions write them: whole values without a fraction.
json number(float value)
{
  // Rounds to four decimals. Example: 2.0000001 becomes 2 and is written as the integer 2, while
  // 0.5 stays a double; values of 1e9 or more stay doubles.
  const double rounded = std::round(static_cast<double>(value) * 10000.0) / 10000.0;
  if (rounded == std::floor(rounded) && std::fabs(rounded) < 1e9)
    return static_cast<long long>(rounded);
  return rounded;
}

json numbers(const float* values, int count)
{
  json list = json::array();
  for (int i = 0; i < count; ++i)
    list.push_back(number(values[i]));
  return list;
}

// The parameter's value at a time as floats; answers the component count.
int read_numbers(ParameterC* parameter, int time, float* out)
{
  // Text, file and any other types answer 0, so callers handle them apart.
  switch (parameter->get_type()) {
  case PARAM_TYPE_INT:
    out[0] = static_cast<float>(static_cast<IntParameterC*>(parameter)->get_value(time));
    return 1;
  case PARAM_TYPE_FLOAT:
    out[0] = static_cast<FloatParameterC*>(parameter)->get_value(time);
    return 1;
  case PARAM_TYPE_VECTOR2: {
    const Vec2C v = static_cast<Vector2ParameterC*>(parameter)->get_value(time);
    out[0] = v.x;
    out[1] = v.y;
    return 2;
  }
  case PARAM_TYPE_VECTOR3: {
    const Vec3C v = static_cast<Vector3ParameterC*>(parameter)->get_value(time);
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
    return 3;
  }
  case PARAM_TYPE_COLOR: {
    const RgbaC c = static_cast<ColorParameterC*>(parameter)->get_value(time);
    out[0] = c.r;
    out[1] = c.g;
    out[2] = c.b;
    out[3] = c.a;
    return 4;
  }
  default:
    return 0;
  }
}

bool has_key_at(ParameterC* parameter, int time)
{
  AnimControllerC* controller = parameter->get_controller();
  // A key only counts when the parameter is animated and has a controller.
  return parameter->is_animated() && controller && controller->find_key(time) != nullptr;
}

bool file_passes(FileParameterC* parameter, ImportableBaseC* importable)
{
  const ClassIdentC class_filter = parameter->get_class_filter();
  const SuperClassIdent super_filter = parameter->get_super_class_filter();
  // CID_NONE and SC_NONE mean no filter; a handle without an importable, such as a folder, never
  // passes.
  return importable && (class_filter == CID_NONE || class_filter == importable->get_class_id()) &&
         (super_filter == SC_NONE || super_filter == importable->get_super_class_id());
}

} // namespace

json InspectorViewC::current_value(ParameterC* parameter, int local_time)
{
  float values[4] = {0, 0, 0, 0};
  const int count = read_numbers(parameter, local_time, values);
  // Non-numeric parameters give null JSON.
  if (count == 0)
    return json();
  if (count == 1)
    return parameter->get_type() == PARAM_TYPE_INT ? json(static_cast<int>(std::lround(values[0]))) : number(values[0]);
  return numbers(values, count);
}

void InspectorViewC::write(StudioContextC& context, const std::string& pointer, const json& value, int at_tick)
{
  ShowModelC* model = context.model;
  // The parameter's local time travels with the value to set_value.
  context.defer([=](std::string& error) { return model->set_value(pointer, value, at_tick, error); });
}

void InspectorViewC::write_json(StudioContextC& context, const std::string& pointer, const json& value)
{
  ShowModelC* model = context.model;
  context.defer([=](std::string& error) { return model->apply_json(pointer, value, error); });
}

bool InspectorViewC::edit_text(const char* label, const std::string& current, std::string& edited)
{
  // Text state is keyed by the label string, so the typed text is kept only for the field with
  // that label.
  const bool active = m_text_active == label;
  std::string text = active ? m_text : current;
  ImGui::InputText(label, &text);
  if (ImGui::IsItemActive()) {
    m_text_active = label;
    m_text = text;
  }
  // The edit is reported once the field loses focus, and only if the text differs from the current
  // value.
  if (ImGui::IsItemDeactivated() && active) {
    m_text_active.clear();
    if (text != current) {
      edited = text;
      return true;
    }
  }
  return false;
}

bool InspectorViewC::edit_numbers(const std::string& pointer, ParameterC* parameter, float* values, int count)
{
  float min[4] = {0, 0, 0, 0};
  float max[4] = {0, 0, 0, 0};
  // get_min_max fills per-component bounds and answers whether the parameter is clamped.
  const bool clamped = parameter->get_min_max(min, max);
  // The drag speed is the parameter's increment, but at least 0.001.
  const float speed = std::max(0.001f, parameter->get_increment());
  // While this pointer's drag is active, the dragged numbers replace the model's so the widget
  // does not jump back.
  if (m_active == pointer)
    std::copy(m_values, m_values + count, values);
  const char* format = parameter->get_type() == PARAM_TYPE_INT ? "%.0f" : "%.3f";
  const std::string label = "##" + pointer;
  // One range for every component: the widest the parameter declares.
  const float low = clamped ? *std::min_element(min, min + count) : 0.0f;
  const float high = clamped ? *std::max_element(max, max + count) : 0.0f;
  // Null bounds leave the drag unclamped.
  ImGui::DragScalarN(label.c_str(), ImGuiDataType_Float, values, count, speed, clamped ? &low : nullptr,
                     clamped ? &high : nullptr, format);
  if (ImGui::IsItemActive()) {
    m_active = pointer;
    std::copy(values, values + count, m_values);
  }
  // A release after a change reports the edit; values then hold the dragged numbers.
  if (ImGui::IsItemDeactivatedAfterEdit()) {
    m_active.clear();
    return true;
  }
  // A release without a change clears the drag state and writes nothing.
  if (!ImGui::IsItemActive() && m_active == pointer)
    m_active.clear();
  return false;
}

bool InspectorViewC::edit_file(StudioContextC& context, ParameterC* parameter, int local_time, json& value)
{
  FileParameterC* file = static_cast<FileParameterC*>(parameter);
  ImportListC* imports = context.model->get_import_list();
  if (!imports)
    return false;
  const std::vector<std::string> names = import_reference_names(imports);
  ImportHandleC* current = file->get_file(local_time);
  std::string shown = "(none)";
  for (int i = 0; i < imports->get_handle_count(); ++i) {
    if (imports->get_handle(i) == current && i < static_cast<int>(names.size()))
      shown = names[static_cast<size_t>(i)];
  }
  bool chosen = false;
  // The parameter's address makes the combo's ID unique among several file parameters.
  if (ImGui::BeginCombo(("##file" + std::to_string(reinterpret_cast<uintptr_t>(parameter))).c_str(), shown.c_str())) {
    // Only the imports the parameter's class filter lets through.
    for (int i = 0; i < imports->get_handle_count() && i < static_cast<int>(names.size()); ++i) {
      ImportHandleC* handle = imports->get_handle(i);
      if (!handle || !file_passes(file, handle->get_importable()))
        continue;
      if (ImGui::Selectable(names[static_cast<size_t>(i)].c_str(), handle == current)) {
        // The chosen import is written by its reference name.
        value = names[static_cast<size_t>(i)];
        chosen = true;
      }
    }
    ImGui::EndCombo();
  }
  return chosen;
}

bool InspectorViewC::edit_value(StudioContextC& context, const std::string& pointer, ParameterC* parameter,
                                int local_time, json& value)
{
  float values[4] = {0, 0, 0, 0};
  const int count = read_numbers(parameter, local_time, values);
  const int type = parameter->get_type();
  // An integer parameter with labels is edited as a choice among its label names.
  if (type == PARAM_TYPE_INT && static_cast<IntParameterC*>(parameter)->get_label_count() > 0) {
    IntParameterC* choice = static_cast<IntParameterC*>(parameter);
    // values[0] holds the integer read by read_numbers.
    const int current = static_cast<int>(values[0]);
    std::string shown = std::to_string(current);
    for (int i = 0; i < choice->get_label_count(); ++i) {
      if (choice->get_label_value(i) == current)
        shown = choice->get_label_name(i);
    }
    bool chosen = false;
    if (ImGui::BeginCombo(("##" + pointer).c_str(), shown.c_str())) {
      for (int i = 0; i < choice->get_label_count(); ++i) {
        if (ImGui::Selectable(choice->get_label_name(i), choice->get_label_value(i) == current)) {
          // A choice written by its name stays written by name.
          const json* written = value_at(context.model->get_description(), pointer);
          // Example: if the description holds the name of a label at this pointer, the chosen
          // label's name is written; if it holds a number or nothing, its value is.
          value = written && written->is_string() ? json(choice->get_label_name(i)) : json(choice->get_label_value(i));
          chosen = true;
        }
      }
      ImGui::EndCombo();
    }
    return chosen;
  }
  if (type == PARAM_TYPE_COLOR) {
    if (m_active == pointer)
      std::copy(m_values, m_values + 4, values);
    const bool changed = ImGui::ColorEdit4(("##" + pointer).c_str(), values, ImGuiColorEditFlags_Float);
    // Dragging or any change starts tracking, so later frames show the edited colour rather than
    // the model's.
    if (ImGui::IsItemActive() || changed) {
      m_active = pointer;
      std::copy(values, values + 4, m_values);
    }
    // The picker's drags end with a release; the text fields with Enter or leaving them.
    if (m_active == pointer && !ImGui::IsItemActive() && !ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId)) {
      m_active.clear();
      value = numbers(values, 4);
      return true;
    }
    return false;
  }
  if (type == PARAM_TYPE_TEXT) {
    TextParameterC* text = static_cast<TextParameterC*>(parameter);
    std::string edited;
    const char* current = text->get_val(local_time, nullptr, 0);
    if (!edit_text(("##" + pointer).c_str(), current ? current : "", edited))
      return false;
    value = edited;
    return true;
  }
  if (type == PARAM_TYPE_FILE)
    return edit_file(context, parameter, local_time, value);
  // Types with no numbers that were not handled above show no value widget.
  if (count == 0 || !edit_numbers(pointer, parameter, values, count))
    return false;
  // One component gives a single number (rounded for integers); more give a list.
  value = count == 1 ? (type == PARAM_TYPE_INT ? json(static_cast<int>(std::lround(values[0]))) : number(values[0]))
                     : numbers(values, count);
  return true;
}

void InspectorViewC::draw_parameter(StudioContextC& context, const std::string& pointer, ParameterC* parameter,
                                    int local_time, int offset)
{
  ImGui::PushID(pointer.c_str());
  // keyed decides both the style push and its pop, so the two stay paired.
  const bool keyed = has_key_at(parameter, local_time);
  // The key under the play head is marked; an animated parameter without one shows its
  // interpolated value.
  if (keyed)
    ImGui::PushStyleColor(ImGuiCol_FrameBg, ImVec4(0.55f, 0.42f, 0.1f, 0.8f));
  if (parameter->get_flags() & PARAM_ANIMATABLE) {
    bool animated = parameter->is_animated();
    // Toggling is deferred to set_animated with the current local time.
    if (ImGui::Checkbox("##animated", &animated)) {
      ShowModelC* model = context.model;
      context.defer([=](std::string& error) { return model->set_animated(pointer, animated, local_time, error); });
    }
    if (ImGui::IsItemHovered())
      ImGui::SetTooltip("animated: setting a value writes a key at the play head");
    ImGui::SameLine();
  } else {
    // The dummy takes the checkbox's place so value widgets line up with animatable ones.
    ImGui::Dummy(ImVec2(ImGui::GetFrameHeight(), ImGui::GetFrameHeight()));
    ImGui::SameLine();
  }
  ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x * 0.62f);
  json value;
  const bool edited = edit_value(context, pointer, parameter, local_time, value);
  trace_item("inspector " + pointer);
  if (keyed)
    ImGui::PopStyleColor();
  ImGui::SameLine();
  ImGui::TextUnformatted(parameter->get_name() ? parameter->get_name() : "");
  if (keyed) {
    ImGui::SameLine();
    ImGui::TextColored(ImVec4(1.0f, 0.8f, 0.3f, 1.0f), "key");
  }
  // The value is written with the local time, the tick at which the effect sees it.
  if (edited)
    write(context, pointer, value, local_time);
  // Key controls appear only for animated parameters.
  if (parameter->is_animated())
    draw_keys(context, pointer, parameter, local_time, offset);
  ImGui::PopID();
}

void InspectorViewC::draw_effect(StudioContextC& context, int layer, int effect)
{
  CompositionC* composition = context.model->get_composition();
  LayerTrackC* track = composition->get_layer(layer);
  EffectBaseC* item = track ? track->get_effect(effect) : nullptr;
  if (!item) {
    ImGui::TextUnformatted("The selected effect is gone.");
    return;
  }
  ImGui::Text("%s", item->get_class_name());
  std::string renamed;
  if (edit_text("Name", item->get_name() ? item->get_name() : "", renamed))
    write_json(context, effect_pointer(layer, effect) + "/name", renamed);
  // The effect's parameters live in its own time: the show's minus the layer's and the
  // effect's span offsets.
  const int t = context.play_head->get_time();
  // Example: play head at 960 ticks, layer offset 480, effect offset 96 give offset 576 and local
  // time 384.
  const int offset = track->get_time_segment()->get_offset() + item->get_time_segment()->get_offset();
  const int local = t - offset;
  const ShowTempo tempo = composition_tempo(composition);
  ImGui::TextDisabled("effect time %s (%d ticks)", format_bar_beat(local, tempo).c_str(), local);
  const json& description = context.model->get_description();
  for (int g = 0; g < item->get_gizmo_count(); ++g) {
    GizmoBaseC* gizmo = item->get_gizmo(g);
    if (!gizmo || gizmo->get_parameter_count() == 0)
      continue;
    // "##gizmo" with the index keeps header IDs unique when gizmo names repeat.
    const std::string title = std::string(gizmo->get_name() ? gizmo->get_name() : "?") + "##gizmo" + std::to_string(g);
    if (!ImGui::CollapsingHeader(title.c_str(), ImGuiTreeNodeFlags_DefaultOpen))
      continue;
    for (int p = 0; p < gizmo->get_parameter_count(); ++p) {
      // Each pointer comes from parameter_pointer, which uses the key already written in the
      // description or names a new one.
      ParameterC* parameter = gizmo->get_parameter(p);
      if (parameter)
        draw_parameter(context, parameter_pointer(description, layer, effect, gizmo, p), parameter, local, offset);
    }
  }
}

void InspectorViewC::draw_layer(StudioContextC& context, int layer)
{
  LayerTrackC* track = context.model->get_composition()->get_layer(layer);
  if (!track) {
    ImGui::TextUnformatted("The selected layer is gone.");
    return;
  }
  ImGui::TextUnformatted("Layer");
  std::string renamed;
  if (edit_text("Name", track->get_name() ? track->get_name() : "", renamed))
    write_json(context, layer_pointer(layer) + "/name", renamed);
  ImGui::Text("%d effects", track->get_effect_count());
  ImGui::TextDisabled("Drag the ends of its stretches in the timeline to move them.");
}

void InspectorViewC::draw(StudioContextC& context)
{
  CompositionC* composition = context.model->get_composition();
  if (!composition) {
    ImGui::TextUnformatted("No show is open.");
    return;
  }
  const int layer = context.model->selection().layer;
  const int effect = context.model->selection().effect;
  // An out-of-range layer index falls through to the composition settings.
  if (layer >= 0 && layer < composition->get_layer_count()) {
    if (ImGui::SmallButton("Composition")) {
      // Clearing the selection returns to the composition view; the rest of this frame's inspector
      // is skipped.
      context.model->selection() = ShowSelectionC();
      return;
    }
    // A negative effect index means the layer itself is selected.
    if (effect >= 0)
      draw_effect(context, layer, effect);
    else
      draw_layer(context, layer);
    return;
  }
  draw_composition(context, composition);
}
