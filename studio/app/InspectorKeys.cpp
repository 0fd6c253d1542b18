// InspectorViewC: the keys of an animated parameter. A row of buttons under the parameter
// (previous key, add a key at the play head, delete the key under it, next key) and, for
// the key under the play head, its time, its flags and its tension, continuity, bias and
// ease. Each change is one edit of the model; a drag is written when released.
#include "app/InspectorViewC.h"

#include "anim/AnimControllerC.h"
#include "anim/AnimKeyC.h"
#include "anim/AnimTcbKeyC.h"
#include "app/PlayHeadC.h"
#include "app/StudioContextC.h"
#include "app/UiTrace.h"
#include "model/ShowModelC.h"
#include "params/ParameterC.h"
#include "session/ShowTime.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <climits>
#include <cmath>

using nlohmann::ordered_json;

namespace {

// How a key interpolates, by the flag bit that decides it (hold before linear before smooth).
struct KeyMode {
  const char* name;
  int bit;
};
const KeyMode KEY_MODES[] = {{"smooth", KEY_FLAG_SMOOTH}, {"linear", KEY_FLAG_LINEAR}, {"hold", KEY_FLAG_HOLD}};

const char* key_mode(int flags)
{
  if (flags & KEY_FLAG_HOLD)
    return "hold";
  if (flags & KEY_FLAG_LINEAR)
    return "linear";
  if (flags & KEY_FLAG_SMOOTH)
    return "smooth";
  return "none";
}

// Numbers as descriptions write them: whole values without a fraction.
ordered_json key_number(float value)
{
  const double rounded = std::round(static_cast<double>(value) * 1000.0) / 1000.0;
  if (rounded == std::floor(rounded))
    return static_cast<long long>(rounded);
  return rounded;
}

// The nearest key times before and after a time (INT_MIN / INT_MAX when there is none).
void neighbour_keys(AnimControllerC* controller, int time, int& previous, int& next)
{
  previous = INT_MIN;
  next = INT_MAX;
  for (int i = 0; i < controller->get_key_count(); ++i) {
    AnimKeyC* key = controller->get_key(i);
    if (!key)
      continue;
    const int at = key->get_time();
    if (at < time && at > previous)
      previous = at;
    if (at > time && at < next)
      next = at;
  }
}

} // namespace

bool InspectorViewC::edit_key_number(const std::string& id, const char* label, float current, float low, float high,
                                     float& value)
{
  float shown = m_key_active == id ? m_key_value : current;
  ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x * 0.45f);
  ImGui::DragFloat(("##" + id).c_str(), &shown, 0.01f, low, high, "%.2f");
  trace_item("inspector-key " + id);
  const bool active = ImGui::IsItemActive();
  const bool finished = ImGui::IsItemDeactivatedAfterEdit() && m_key_active == id;
  if (active) {
    m_key_active = id;
    m_key_value = shown;
  } else if (m_key_active == id) {
    m_key_active.clear();
  }
  ImGui::SameLine();
  ImGui::TextUnformatted(label);
  if (finished)
    value = shown;
  return finished;
}

void InspectorViewC::draw_keys(StudioContextC& context, const std::string& pointer, ParameterC* parameter,
                               int local_time, int offset)
{
  AnimControllerC* controller = parameter->get_controller();
  if (!controller)
    return;
  ShowModelC* model = context.model;
  PlayHeadC* play_head = context.play_head;
  int previous = INT_MIN;
  int next = INT_MAX;
  neighbour_keys(controller, local_time, previous, next);
  AnimKeyC* key = controller->find_key(local_time);
  ImGui::Indent(ImGui::GetFrameHeight() + ImGui::GetStyle().ItemSpacing.x);
  ImGui::BeginDisabled(previous == INT_MIN);
  if (ImGui::SmallButton("<"))
    play_head->seek(previous + offset);
  ImGui::EndDisabled();
  if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
    ImGui::SetTooltip("the play head to the previous key");
  ImGui::SameLine();
  const nlohmann::json value = current_value(parameter, local_time);
  ImGui::BeginDisabled(key != nullptr || value.is_null());
  if (ImGui::SmallButton("Add key"))
    context.defer([=](std::string& error) { return model->set_key(pointer, local_time, value, error); });
  trace_item("inspector-key-add " + pointer);
  ImGui::EndDisabled();
  ImGui::SameLine();
  ImGui::BeginDisabled(key == nullptr);
  if (ImGui::SmallButton("Delete key"))
    context.defer([=](std::string& error) { return model->delete_key(pointer, local_time, error); });
  ImGui::EndDisabled();
  ImGui::SameLine();
  ImGui::BeginDisabled(next == INT_MAX);
  if (ImGui::SmallButton(">"))
    play_head->seek(next + offset);
  ImGui::EndDisabled();
  if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
    ImGui::SetTooltip("the play head to the next key");
  ImGui::SameLine();
  ImGui::TextDisabled("%d keys", controller->get_key_count());
  if (key)
    draw_key_fields(context, pointer, parameter, local_time, offset);
  ImGui::Unindent(ImGui::GetFrameHeight() + ImGui::GetStyle().ItemSpacing.x);
}

void InspectorViewC::draw_key_fields(StudioContextC& context, const std::string& pointer, ParameterC* parameter,
                                     int local_time, int offset)
{
  AnimKeyC* key = parameter->get_controller()->find_key(local_time);
  ShowModelC* model = context.model;
  PlayHeadC* play_head = context.play_head;
  const std::string id = pointer + "@" + std::to_string(local_time);
  // The key's time, in the effect's own time as the description writes it: a new time
  // moves the key (and the play head with it, so that it stays the key under the play head).
  std::string moved;
  const std::string shown_time = format_bar_beat(local_time, play_head->get_tempo());
  ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x * 0.45f);
  if (edit_text(("##time" + id).c_str(), shown_time, moved)) {
    context.defer([=](std::string& error) {
      int to = 0;
      if (!model->parse_time(pointer, moved, to, error) || !model->move_key(pointer, local_time, to, error))
        return false;
      play_head->seek(to + offset);
      return true;
    });
  }
  trace_item("inspector-key-time " + pointer);
  ImGui::SameLine();
  ImGui::TextUnformatted("key time");
  if (key->get_key_class() != KEY_CLASS_TCB)
    return;
  AnimTcbKeyC* tcb = static_cast<AnimTcbKeyC*>(key);
  const char* mode = key_mode(key->get_flags());
  ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x * 0.45f);
  if (ImGui::BeginCombo(("##flags" + id).c_str(), mode)) {
    for (const KeyMode& choice : KEY_MODES) {
      if (ImGui::Selectable(choice.name, std::string(choice.name) == mode) && std::string(choice.name) != mode) {
        const ordered_json fields = {{"flags", choice.name}};
        context.defer([=](std::string& error) { return model->set_key_fields(pointer, local_time, fields, error); });
      }
    }
    ImGui::EndCombo();
  }
  trace_item("inspector-key-flags " + pointer);
  ImGui::SameLine();
  ImGui::TextUnformatted("interpolation");
  struct Field {
    const char* name;
    const char* label;
    float current;
    float low;
    float high;
  } fields[] = {
      {"tension", "tension", tcb->get_tension(), -1.0f, 1.0f},
      {"continuity", "continuity", tcb->get_continuity(), -1.0f, 1.0f},
      {"bias", "bias", tcb->get_bias(), -1.0f, 1.0f},
      {"ease_in", "ease in", tcb->get_ease_in(), 0.0f, 0.0f},
      {"ease_out", "ease out", tcb->get_ease_out(), 0.0f, 0.0f},
  };
  for (const Field& field : fields) {
    float value = 0.0f;
    if (!edit_key_number(field.name + std::string("@") + pointer, field.label, field.current, field.low, field.high,
                         value))
      continue;
    // A value back at 0 is left out, as a new key holds it.
    const ordered_json written = {{field.name, value == 0.0f ? ordered_json() : key_number(value)}};
    context.defer([=](std::string& error) { return model->set_key_fields(pointer, local_time, written, error); });
  }
}
