/*
 * Builds JSON Pointer paths into a description document for layers, effects, gizmo parameters and
 * animation keys. Gizmo and parameter labels are matched either as written or trimmed, and
 * repeated parameter labels get a "#n" suffix. Each lookup prefers a name already present in the
 * document; otherwise it yields the name the value would be written under.
 */
#include "app/DescriptionPaths.h"

#include "contracts/GizmoBaseC.h"
#include "description/ClassLookup.h"
#include "params/ParameterC.h"

using nlohmann::json;

namespace {

// "#n" for the n-th parameter of the gizmo with the same label (n from 2), else "".
std::string occurrence_suffix(GizmoBaseC* gizmo, int index)
{
  ParameterC* parameter = gizmo->get_parameter(index);
  const std::string raw = parameter && parameter->get_name() ? parameter->get_name() : "";
  int occurrence = 1;
  // Only identical earlier labels are counted, compared untrimmed: two parameters both named
  // "Size" give "" and "#2".
  for (int k = 0; k < index; ++k) {
    ParameterC* other = gizmo->get_parameter(k);
    if (other && other->get_name() && raw == other->get_name())
      ++occurrence;
  }
  return occurrence > 1 ? "#" + std::to_string(occurrence) : "";
}

// The label of the parameter at index as a description names it when it is not written:
// trimmed when no other label trims to the same text.
std::string default_parameter_label(GizmoBaseC* gizmo, int index)
{
  ParameterC* parameter = gizmo->get_parameter(index);
  const std::string raw = parameter && parameter->get_name() ? parameter->get_name() : "";
  const std::string trimmed = trim_text(raw);
  for (int k = 0; k < gizmo->get_parameter_count(); ++k) {
    ParameterC* other = gizmo->get_parameter(k);
    const std::string name = other && other->get_name() ? other->get_name() : "";
    // A different label that trims to the same text forces the untrimmed label, so "Size" and "
    // Size" each keep their own spelling and stay apart. The condition name != raw skips the
    // parameter itself.
    if (trim_text(name) == trimmed && name != raw)
      return raw;
  }
  return trimmed;
}

} // namespace

std::string pointer_key(const std::string& key)
{
  std::string out;
  // Each character is escaped once, so the "~1" written for "/" is never escaped again: "a/b~c"
  // becomes "a~1b~0c".
  for (char c : key) {
    if (c == '~')
      out += "~0";
    else if (c == '/')
      out += "~1";
    else
      out += c;
  }
  return out;
}

std::string layer_pointer(int layer)
{
  return "/composition/layers/" + std::to_string(layer);
}

std::string effect_pointer(int layer, int effect)
{
  return layer_pointer(layer) + "/effects/" + std::to_string(effect);
}

const json* value_at(const json& root, const std::string& pointer)
{
  try {
    // Building the pointer throws on a malformed string, such as one not starting with "/", so a
    // bad pointer gives null just like a missing value.
    const json::json_pointer where(pointer);
    return root.contains(where) ? &root.at(where) : nullptr;
  } catch (const json::exception&) {
    return nullptr;
  }
}

std::string gizmo_key(const json* gizmos, GizmoBaseC* gizmo)
{
  const std::string raw = gizmo && gizmo->get_name() ? gizmo->get_name() : "";
  if (gizmos && gizmos->is_object()) {
    if (gizmos->contains(raw))
      return raw;
    for (auto it = gizmos->begin(); it != gizmos->end(); ++it) {
      // After an exact match fails, the first key whose trimmed text equals the trimmed gizmo name
      // wins. With no object or no match, the trimmed name is returned.
      if (trim_text(it.key()) == trim_text(raw))
        return it.key();
    }
  }
  return trim_text(raw);
}

std::string parameter_key(const json* parameters, GizmoBaseC* gizmo, int index)
{
  ParameterC* parameter = gizmo->get_parameter(index);
  const std::string raw = parameter && parameter->get_name() ? parameter->get_name() : "";
  const std::string suffix = occurrence_suffix(gizmo, index);
  const std::string key = default_parameter_label(gizmo, index) + suffix;
  if (parameters && parameters->is_object()) {
    // Written under another of the names that find it: the label as it is, or trimmed.
    for (const std::string& candidate : {key, raw + suffix, trim_text(raw) + suffix}) {
      if (parameters->contains(candidate))
        return candidate;
    }
  }
  return key;
}

std::string parameter_pointer(const json& description, int layer, int effect, GizmoBaseC* gizmo, int index)
{
  const std::string gizmos_pointer = effect_pointer(layer, effect) + "/gizmos";
  const json* gizmos = value_at(description, gizmos_pointer);
  const std::string gizmo_name = gizmo_key(gizmos, gizmo);
  const json* parameters = gizmos ? value_at(*gizmos, "/" + pointer_key(gizmo_name)) : nullptr;
  return gizmos_pointer + "/" + pointer_key(gizmo_name) + "/" + pointer_key(parameter_key(parameters, gizmo, index));
}

std::string span_key_pointer(const json& description, const std::string& span_pointer, int index)
{
  const json* span = value_at(description, span_pointer);
  if (!span)
    return "";
  std::string keys_pointer = span_pointer;
  const json* keys = span;
  if (span->is_object()) {
    keys_pointer += "/keys";
    // A span is either the key array itself or an object holding that array under "keys". An
    // object key is addressed through its "time" member; any other key is addressed directly.
    keys = span->contains("keys") ? &(*span)["keys"] : nullptr;
  }
  if (!keys || !keys->is_array() || index < 0 || index >= static_cast<int>(keys->size()))
    return "";
  const std::string key_pointer = keys_pointer + "/" + std::to_string(index);
  return (*keys)[static_cast<size_t>(index)].is_object() ? key_pointer + "/time" : key_pointer;
}
