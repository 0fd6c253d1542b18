// InspectorViewC: the composition's settings and its labels.
#include "app/InspectorViewC.h"

#include "app/PlayHeadC.h"
#include "app/StudioContextC.h"
#include "composition/CompositionC.h"
#include "model/ShowModelC.h"
#include "session/ShowTime.h"

#include <imgui.h>

using nlohmann::json;

namespace {

// An integer field applied when editing ends.
bool edit_int(const char* label, int current, int& edited)
{
  // These statics are shared by every edit_int field: active is the ImGui ID of the field being
  // typed in and value its typed number, so only that field shows the typed text instead of the
  // model's value.
  static int value = 0;
  static ImGuiID active = 0;
  const ImGuiID id = ImGui::GetID(label);
  // Example: width 640, user types 800; each frame shows 800 while active, and on leaving the
  // field edited becomes 800 and the call returns true.
  int shown = active == id ? value : current;
  ImGui::InputInt(label, &shown, 0, 0);
  if (ImGui::IsItemActive()) {
    active = id;
    value = shown;
  }
  // Nothing is written while typing; leaving the field without a change returns false.
  if (ImGui::IsItemDeactivated() && active == id) {
    active = 0;
    if (shown != current) {
      edited = shown;
      return true;
    }
  }
  return false;
}

} // namespace

void InspectorViewC::draw_composition(StudioContextC& context, CompositionC* composition)
{
  ImGui::TextUnformatted("Composition");
  std::string text;
  if (edit_text("Name", composition->get_name() ? composition->get_name() : "", text))
    write_json(context, "/composition/name", text);
  int width = composition->get_layout_width();
  int height = composition->get_layout_height();
  int value = 0;
  // The size is written as a pair, so a width edit keeps the current height and a height edit
  // keeps the current width.
  if (edit_int("Width", width, value))
    write_json(context, "/composition/size", json::array({value, height}));
  if (edit_int("Height", height, value))
    write_json(context, "/composition/size", json::array({width, value}));
  if (edit_int("Tempo (beats a minute)", composition->get_beats_per_minute(), value))
    write_json(context, "/composition/tempo", value);
  if (edit_int("Beat divisions", composition->get_beat_divisions(), value))
    write_json(context, "/composition/divisions", value);
  // The composition's tempo turns ticks into bar and beat text for display and into the time text
  // written for the end and for labels.
  const ShowTempo tempo = composition_tempo(composition);
  ImGui::Text("End %s (%d ticks)", format_bar_beat(composition->get_end_time(), tempo).c_str(),
              composition->get_end_time());
  ImGui::SameLine();
  if (ImGui::SmallButton("End at the play head"))
    write_json(context, "/composition/end", format_show_time(context.play_head->get_time(), tempo));
  const RgbaC colour = composition->get_layout_color();
  float rgba[4] = {colour.r, colour.g, colour.b, colour.a};
  // With NoInputs the colour changes through the picker popup; a change is only written on a frame
  // when no popup is open.
  if (ImGui::ColorEdit4("Background", rgba, ImGuiColorEditFlags_Float | ImGuiColorEditFlags_NoInputs) &&
      !ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId))
    write_json(context, "/composition/color", json::array({rgba[0], rgba[1], rgba[2], rgba[3]}));
  // A further write is made once the colour item is released after an edit.
  if (ImGui::IsItemDeactivatedAfterEdit())
    write_json(context, "/composition/color", json::array({rgba[0], rgba[1], rgba[2], rgba[3]}));
  draw_labels(context, composition);
}

void InspectorViewC::draw_labels(StudioContextC& context, CompositionC* composition)
{
  if (!ImGui::CollapsingHeader("Labels", ImGuiTreeNodeFlags_DefaultOpen))
    return;
  const ShowTempo tempo = composition_tempo(composition);
  const json& description = context.model->get_description();
  const json* labels = nullptr;
  // Both keys are checked first, so a description without labels leaves labels null.
  if (description.contains("composition") && description["composition"].contains("labels"))
    labels = &description["composition"]["labels"];
  // A missing or non-array labels value gives no rows; count also numbers the new label.
  const int count = labels && labels->is_array() ? static_cast<int>(labels->size()) : 0;
  for (int i = 0; i < count; ++i) {
    const json& label = (*labels)[static_cast<size_t>(i)];
    // Entries that are not objects are skipped, but i still counts them, so each pointer matches
    // the entry's position in the description.
    if (!label.is_object())
      continue;
    ImGui::PushID(i);
    const std::string pointer = "/composition/labels/" + std::to_string(i);
    const std::string name = label.contains("name") && label["name"].is_string() ? label["name"].get<std::string>() : "";
    std::string edited;
    ImGui::SetNextItemWidth(140.0f);
    if (edit_text("##name", name, edited))
      write_json(context, pointer + "/name", edited);
    ImGui::SameLine();
    // The time is shown as its raw JSON text.
    ImGui::TextUnformatted(label.contains("time") ? label["time"].dump().c_str() : "");
    ImGui::SameLine();
    if (ImGui::SmallButton("to play head"))
      write_json(context, pointer + "/time", format_show_time(context.play_head->get_time(), tempo));
    ImGui::SameLine();
    if (ImGui::SmallButton("remove")) {
      ShowModelC* model = context.model;
      // The pointer is captured by value; the removal runs later through the model.
      context.defer([=](std::string& error) { return model->remove_json(pointer, error); });
    }
    ImGui::PopID();
  }
  if (ImGui::Button("Add a label at the play head")) {
    const json label = {{"time", format_show_time(context.play_head->get_time(), tempo)},
                        {"name", "label " + std::to_string(count + 1)}};
    // Example: with three labels the new one goes to "/composition/labels/3" named "label 4"; with
    // no labels key a one-element array is written instead.
    if (labels)
      write_json(context, "/composition/labels/" + std::to_string(count), label);
    else
      write_json(context, "/composition/labels", json::array({label}));
  }
}
