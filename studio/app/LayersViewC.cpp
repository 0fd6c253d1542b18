/*
 * Draws the layer list panel: a field and button for adding a named layer, buttons that move,
 * duplicate or remove whatever the shared selection points at, a combo of effect classes for the
 * selected layer, and then every layer with its effects as selectable rows. Edits are never made
 * on the model while drawing; each is handed to context.defer as a closure that captures the model
 * pointer and the indices by value. Clicking a row writes the selection directly, while moves and
 * removals change it inside their closures, only after the model call succeeds. The layer count
 * read at the start of draw bounds both the buttons and the list for that frame.
 */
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

// Returns before EndCombo when the combo is closed, as ImGui wants EndCombo only after BeginCombo
// answered true. Families keep the order in which they first appear: with classes A (module X), B
// (no module) and C (module X), the list shows X with A and C, then the fallback family with B,
// where a std::map alone would sort them by name.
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
    // Null descriptors and classes whose super class is not SC_EFFECT are left out.
    if (!descriptor || descriptor->get_super_class_id() != SC_EFFECT)
      continue;
    const char* module = registry->get_module_name(i);
    // A null or empty module name puts the class under one fixed fallback heading.
    const std::string family = module && *module ? module : "built into Kolvane";
    // A family's position is recorded only the first time it is seen.
    if (families.find(family) == families.end())
      order.push_back(family);
    families[family].push_back(descriptor);
  }
  for (const std::string& family : order) {
    ImGui::TextDisabled("%s", family.c_str());
    for (PluginClass::ClassDescC* descriptor : families[family]) {
      const char* name = descriptor->get_name() ? descriptor->get_name() : "?";
      if (ImGui::Selectable(name)) {
        ShowModelC* model = context.model;
        // The name is copied into a std::string so the deferred closure owns its text rather than
        // pointing into the descriptor.
        const std::string class_name = name;
        context.defer([=](std::string& error) { return model->add_effect(layer, class_name, error); });
      }
      // A tooltip is shown only for a non-empty description.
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
  ShowModelC* model = context.model;
  ShowSelectionC& selection = model->selection();
  // Leaves 90 pixels of the row for the Add layer button drawn on the same line.
  ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x - 90.0f);
  ImGui::InputText("##new layer", &m_new_layer);
  ImGui::SameLine();
  if (ImGui::Button("Add layer")) {
    // The field is not cleared, so the typed name stays for the next layer.
    const std::string name = m_new_layer;
    context.defer([=](std::string& error) { return model->add_layer(name, error); });
  }
  const int layers = composition->get_layer_count();
  // The buttons appear only while the selected layer index lies inside the current layer count.
  if (selection.layer >= 0 && selection.layer < layers) {
    const int l = selection.layer;
    const int e = selection.effect;
    // Up and Down move the selected effect within its layer, else the layer; the selection
    // follows what moved and forgets what was removed.
    LayerTrackC* track = composition->get_layer(l);
    const int effects = track ? track->get_effect_count() : 0;
    if (e >= 0) {
      // The index check comes after SmallButton, so the button is still drawn for the first effect
      // and a click on it does nothing.
      if (ImGui::SmallButton("Up") && e > 0)
        context.defer([=](std::string& error) {
          // The assignment runs only when move_effect succeeded, so the selection follows the
          // effect: moving effect 2 up selects effect 1. The comparison with 0 always holds here,
          // so the closure answers with the move's result.
          return model->move_effect(l, e, e - 1, error) && (model->selection().effect = e - 1) >= 0;
        });
      trace_item("layers-effect-up");
      ImGui::SameLine();
      // With 3 effects, e = 2 fails this test, so the last effect cannot move down.
      if (ImGui::SmallButton("Down") && e + 1 < effects)
        context.defer([=](std::string& error) {
          return model->move_effect(l, e, e + 1, error) && (model->selection().effect = e + 1) >= 0;
        });
      trace_item("layers-effect-down");
    } else {
      if (ImGui::SmallButton("Up") && l > 0)
        context.defer([=](std::string& error) {
          return model->move_layer(l, l - 1, error) && (model->selection().layer = l - 1) >= 0;
        });
      ImGui::SameLine();
      if (ImGui::SmallButton("Down") && l + 1 < layers)
        context.defer([=](std::string& error) {
          return model->move_layer(l, l + 1, error) && (model->selection().layer = l + 1) >= 0;
        });
    }
    // IsItemHovered looks at the last item drawn, so only the Down button carries this tooltip.
    if (ImGui::IsItemHovered())
      ImGui::SetTooltip(e >= 0 ? "moves the effect within its layer (the first is drawn on top)"
                               : "moves the layer (the first is drawn on top)");
    ImGui::SameLine();
    if (e >= 0) {
      if (ImGui::SmallButton("Duplicate effect"))
        context.defer([=](std::string& error) { return model->duplicate_effect(l, e, error); });
      ImGui::SameLine();
      if (ImGui::SmallButton("Remove effect"))
        context.defer([=](std::string& error) {
          if (!model->remove_effect(l, e, error))
            return false;
          // Clearing only the effect index leaves its layer selected.
          model->selection().effect = -1;
          return true;
        });
    } else if (ImGui::SmallButton("Remove layer")) {
      context.defer([=](std::string& error) {
        if (!model->remove_layer(l, error))
          return false;
        // The whole selection is reset, so no index is left pointing at the layer that moved into
        // the removed one's place.
        model->selection() = ShowSelectionC();
        return true;
      });
    }
    draw_add_effect(context, l);
  }
  ImGui::Separator();
  for (int l = 0; l < layers; ++l) {
    LayerTrackC* layer = composition->get_layer(l);
    if (!layer)
      continue;
    ImGui::PushID(l);
    // A null or empty layer name is shown as a placeholder.
    if (ImGui::Selectable(layer->get_name() && *layer->get_name() ? layer->get_name() : "(layer)",
                          selection.layer == l && selection.effect < 0)) {
      // Starting from a fresh ShowSelectionC returns every other selection field to its default.
      selection = ShowSelectionC();
      selection.layer = l;
    }
    trace_item("layers-layer " + std::to_string(l));
    for (int e = 0; e < layer->get_effect_count(); ++e) {
      EffectBaseC* effect = layer->get_effect(e);
      // This ID nests inside the layer's, so effects with equal labels in different layers stay
      // distinct widgets.
      ImGui::PushID(e);
      // An effect named glow of class Blur shows as four spaces, glow, two spaces and (Blur); a
      // null effect shows ? for its class.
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
