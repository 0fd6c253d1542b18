#pragma once
// InspectorViewC: what is selected, to read and change. For an effect: its name and every
// gizmo's parameters, each with the widget its kind and style suggest (a choice list for
// labelled integers, drags with the declared range and increment for numbers and vectors,
// a colour picker, a text field, the imports that pass a file parameter's class filter),
// an "animated" toggle for those that can be animated, and the key under the play head
// marked. Under an animated parameter, its keys: add one at the play head, delete the one
// under it, step the play head to the previous or next key; for the key under the play
// head its time, flags (smooth, linear, hold), tension, continuity, bias and ease (see
// InspectorKeys.cpp). For a layer: its name; with nothing selected: the composition's settings and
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
  void draw_parameter(StudioContextC& context, const std::string& pointer, ParameterC* parameter, int local_time,
                      int offset);
  // The widget of the parameter's kind; true (with the value to write) when the maker
  // finished a change.
  bool edit_value(StudioContextC& context, const std::string& pointer, ParameterC* parameter, int local_time,
                  nlohmann::json& value);
  // The keys row of an animated parameter and the key under the play head. `offset` turns
  // the effect's time into the show's (the layer's and the effect's span offsets).
  void draw_keys(StudioContextC& context, const std::string& pointer, ParameterC* parameter, int local_time,
                 int offset);
  void draw_key_fields(StudioContextC& context, const std::string& pointer, ParameterC* parameter, int local_time,
                       int offset);
  // A drag for one number of the key under the play head, written when released.
  bool edit_key_number(const std::string& id, const char* label, float current, float low, float high, float& value);
  // The parameter's value at a time as a description writes it (null for kinds without
  // numbers).
  static nlohmann::json current_value(ParameterC* parameter, int local_time);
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
  std::string m_key_active;
  float m_key_value = 0.0f;
};
