#pragma once
// InspectorViewC: what is selected, to read and change. For an effect: its name and every
// gizmo's parameters, each with the widget its kind and style suggest (a choice list for
// labelled integers, drags with the declared range and increment for numbers and vectors,
// a colour picker, a text field, the imports that pass a file parameter's class filter),
// an "animated" toggle for those that can be animated, and the key under the play head
// marked. For a layer: its name; with nothing selected: the composition's settings and
// labels. A change is written through the edit model at the play head (a key when the
// parameter is animated); a drag is applied when it is released, as one edit.
//
// Ownership: holds only the value being dragged.
#include <nlohmann/json.hpp>

#include <string>

class CompositionC;
class EffectBaseC;
class GizmoBaseC;
class ParameterC;
struct StudioContextC;

class InspectorViewC {
public:
  void draw(StudioContextC& context);

private:
  void draw_composition(StudioContextC& context, CompositionC* composition);
  void draw_labels(StudioContextC& context, CompositionC* composition);
  void draw_layer(StudioContextC& context, int layer);
  void draw_effect(StudioContextC& context, int layer, int effect);
  void draw_parameter(StudioContextC& context, const std::string& pointer, ParameterC* parameter, int local_time);
  // The widget of the parameter's kind; true (with the value to write) when the maker
  // finished a change.
  bool edit_value(StudioContextC& context, const std::string& pointer, ParameterC* parameter, int local_time,
                  nlohmann::json& value);
  bool edit_numbers(const std::string& pointer, ParameterC* parameter, float* values, int count);
  bool edit_file(StudioContextC& context, ParameterC* parameter, int local_time, nlohmann::json& value);
  // A text field that answers true when editing ended with a changed text.
  bool edit_text(const char* label, const std::string& current, std::string& edited);
  void write(StudioContextC& context, const std::string& pointer, const nlohmann::json& value, int at_tick);
  void write_json(StudioContextC& context, const std::string& pointer, const nlohmann::json& value);

  // The drag in progress: which value, and what it shows until released.
  std::string m_active;
  float m_values[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  std::string m_text_active;
  std::string m_text;
};
