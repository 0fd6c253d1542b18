#pragma once
// Where the studio's views write: JSON pointers into the show's description for layers,
// effects, gizmos, parameters and span keys. A gizmo or parameter already written in the
// description keeps the key it is written under ("Frames" for a label "  Frames"); one not
// written yet is named as descriptions name it (its label, trimmed when that stays unique,
// "Label#2" for the second of two equal labels).
#include <nlohmann/json.hpp>

#include <string>

class GizmoBaseC;

// A key escaped for a JSON pointer ("~" as "~0", "/" as "~1").
std::string pointer_key(const std::string& key);
std::string layer_pointer(int layer);
std::string effect_pointer(int layer, int effect);
// The value at a pointer, or null when there is none.
const nlohmann::json* value_at(const nlohmann::json& root, const std::string& pointer);

// The description key of a gizmo of an effect (`gizmos`: the effect's "gizmos" object, may be
// null), and of the parameter at `index` of the gizmo (`parameters`: the gizmo's object).
std::string gizmo_key(const nlohmann::json* gizmos, GizmoBaseC* gizmo);
std::string parameter_key(const nlohmann::json* parameters, GizmoBaseC* gizmo, int index);
// The pointer of a parameter of an effect in the description.
std::string parameter_pointer(const nlohmann::json& description, int layer, int effect, GizmoBaseC* gizmo,
                              int index);

// The pointer of the time of key `index` of the span written at `span_pointer` (a list of
// times, a list of {"time": ...} or {"offset": ..., "keys": [...]}); "" when the
// description writes no span there (the layer or effect is on for the whole show).
std::string span_key_pointer(const nlohmann::json& description, const std::string& span_pointer, int index);
