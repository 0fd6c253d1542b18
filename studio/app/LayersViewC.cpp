#include "app/LayersViewC.h"

#include "app/StudioContextC.h"
#include "app/UiTrace.h"
#include "composition/CompositionC.h"
#include "composition/LayerTrackC.h"
#include "contracts/EffectBaseC.h"
#include "model/ShowModelC.h"
#include "registry/ClassDescC.h"
#include "registry/ClassRegistryC.h"
#include "registry/WellKnownIds.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <map>
#include <vector>

namespace {

void report_unless(StudioContextC& context, bool ok, const std::string& error)
{
  if (!ok)
    context.report(error);
}

} // namespace

void LayersViewC::draw_add_effect(StudioContextC& context, int layer)
{
  ClassRegistryC* registry = context.registry;
  if (!registry || !ImGui::BeginCombo("##add effect", "Add an effect to the layer"))
    return;
  // Effect classes by the module that brings them, in the registry's order.
  std::map<std::string, std::vector<PluginClass::ClassDescC*>> families;
  std::vector<std::string> order;
  for (int i = 0; i < registry->get_class_count(); ++i) {
    PluginClass::ClassDescC* descriptor = registry->get_class(i);
    if (!descriptor || descriptor->get_super_class_id() != SC_EFFECT)
      continue;
    const char* module = registry->get_module_name(i);
    const std::string family = module && *module ? module : "built into Kolvane";
    if (families.find(family) == families.end())
      order.push_back(family);
    families[family].push_back(descriptor);
  }
  for (const std::string& family : order) {
    ImGui::TextDisabled("%s", family.c_str());
    for (PluginClass::ClassDescC* descriptor : families[family]) {
      const char* name = descriptor->get_name() ? descriptor->get_name() : "?";
      if (ImGui::Selectable(name)) {
        std::string error;
        report_unless(context, context.model->add_effect(layer, name, error), error);
      }
      if (ImGui::IsItemHovered() && descriptor->get_description() && *descriptor->get_description())
        ImGui::SetTooltip("%s", descriptor->get_description());
    }
  }
  ImGui::EndCombo();
}

void LayersViewC::draw(StudioContextC& context)
{
  CompositionC* composition = context.model->get_composition();
  if (!composition) {
    ImGui::TextUnformatted("No show is open.");
    return;
  }
  ShowSelectionC& selection = context.model->selection();
  std::string error;
  ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x - 90.0f);
  ImGui::InputText("##new layer", &m_new_layer);
  ImGui::SameLine();
  if (ImGui::Button("Add layer"))
    report_unless(context, context.model->add_layer(m_new_layer, error), error);
  const int layers = composition->get_layer_count();
  if (selection.layer >= 0 && selection.layer < layers) {
    const int l = selection.layer;
    if (ImGui::SmallButton("Up") && l > 0 && context.model->move_layer(l, l - 1, error))
      selection.layer = l - 1;
    ImGui::SameLine();
    if (ImGui::SmallButton("Down") && l + 1 < layers && context.model->move_layer(l, l + 1, error))
      selection.layer = l + 1;
    ImGui::SameLine();
    if (selection.effect >= 0) {
      if (ImGui::SmallButton("Duplicate effect"))
        report_unless(context, context.model->duplicate_effect(l, selection.effect, error), error);
      ImGui::SameLine();
      if (ImGui::SmallButton("Remove effect")) {
        if (context.model->remove_effect(l, selection.effect, error))
          selection.effect = -1;
        else
          context.report(error);
      }
    } else if (ImGui::SmallButton("Remove layer")) {
      if (context.model->remove_layer(l, error))
        selection = ShowSelectionC();
      else
        context.report(error);
    }
    draw_add_effect(context, l);
  }
  ImGui::Separator();
  for (int l = 0; l < layers; ++l) {
    LayerTrackC* layer = composition->get_layer(l);
    if (!layer)
      continue;
    ImGui::PushID(l);
    if (ImGui::Selectable(layer->get_name() && *layer->get_name() ? layer->get_name() : "(layer)",
                          selection.layer == l && selection.effect < 0)) {
      selection = ShowSelectionC();
      selection.layer = l;
    }
    trace_item("layers-layer " + std::to_string(l));
    for (int e = 0; e < layer->get_effect_count(); ++e) {
      EffectBaseC* effect = layer->get_effect(e);
      ImGui::PushID(e);
      const std::string name = std::string("    ") +
                               (effect && effect->get_name() && *effect->get_name() ? effect->get_name() : "") +
                               "  (" + (effect ? effect->get_class_name() : "?") + ")";
      if (ImGui::Selectable(name.c_str(), selection.layer == l && selection.effect == e)) {
        selection = ShowSelectionC();
        selection.layer = l;
        selection.effect = e;
      }
      ImGui::PopID();
    }
    ImGui::PopID();
  }
}
