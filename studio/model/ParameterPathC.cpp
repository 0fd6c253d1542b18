/*
 * Turns a user path into where a parameter stands in a description: the composition's pointer, the
 * effect's pointer, and the gizmo and parameter keys. resolve reads a path starting with '/' as a
 * JSON pointer and anything else as labels. After success, match_keys swaps in the description's
 * own spelling of the gizmo and parameter keys where they differ only in case. pointer() then
 * joins the effect, "gizmos" and both keys. The members mean anything only after a successful
 * resolve.
 */
#include "model/ParameterPathC.h"

#include "jsontext/JsonPointer.h"

#include <cctype>
#include <vector>

namespace {

std::string lower(std::string text)
{
  for (char& c : text)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// "~1" and "~0" in one label of a label path.
std::string unescape(const std::string& token)
{
  std::string out;
  for (size_t i = 0; i < token.size(); ++i) {
    // Other '~' sequences are kept as they are. Scanning left to right makes "~01" become "~1".
    if (token[i] == '~' && i + 1 < token.size() && (token[i + 1] == '0' || token[i + 1] == '1')) {
      out += token[i + 1] == '0' ? '~' : '/';
      ++i;
    } else {
      out += token[i];
    }
  }
  return out;
}

std::vector<std::string> split(const std::string& path)
{
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    size_t slash = path.find('/', start);
    // Splitting comes before unescaping, so a "~1" survives as a slash inside a label. An empty
    // path gives one empty part, and "a//b" gives an empty middle part.
    parts.push_back(unescape(path.substr(start, slash == std::string::npos ? std::string::npos : slash - start)));
    if (slash == std::string::npos)
      return parts;
    start = slash + 1;
  }
}

// An element of a list by "#N", by "name" or, failing that, by "class".
bool find_element(const nlohmann::json* list, const std::string& label, const char* what, size_t& index,
                  std::string& error)
{
  if (!list || !list->is_array()) {
    error = std::string("no ") + what + "s to find \"" + label + "\" among";
    return false;
  }
  // Only "#" followed by a valid index is positional. "#" alone, or followed by something else, is
  // looked up as a name.
  if (label.size() > 1 && label[0] == '#' && json_pointer_index(label.substr(1), index)) {
    if (index < list->size())
      return true;
    error = std::string("no ") + what + " " + label + " (there are " + std::to_string(list->size()) + ")";
    return false;
  }
  // Every "name" is tried before any "class", so a name anywhere in the list beats a matching
  // class earlier in it.
  for (const char* field : {"name", "class"}) {
    for (size_t i = 0; i < list->size(); ++i) {
      const nlohmann::json& item = (*list)[i];
      if (item.is_object() && item.contains(field) && item[field].is_string() && item[field] == label) {
        index = i;
        return true;
      }
    }
  }
  error = std::string("no ") + what + " named \"" + label + "\"";
  return false;
}

// A nested scene import by name, searched through folders; its pointer or "".
std::string find_scene(const nlohmann::json& items, const std::string& pointer, const std::string& name)
{
  if (!items.is_array())
    return std::string();
  for (size_t i = 0; i < items.size(); ++i) {
    const nlohmann::json& item = items[i];
    const std::string here = pointer + "/" + std::to_string(i);
    if (!item.is_object())
      continue;
    // Returns the first match in depth-first order. The pointer goes to the item's "scene" member,
    // which then serves as the composition.
    if (item.contains("scene") && item.contains("name") && item["name"] == name)
      return here + "/scene";
    if (item.contains("items")) {
      std::string found = find_scene(item["items"], here + "/items", name);
      if (!found.empty())
        return found;
    }
  }
  return std::string();
}

} // namespace

std::string ParameterPathC::pointer() const
{
  return append_json_pointer(append_json_pointer(m_effect + "/gizmos", m_gizmo), m_parameter);
}

bool ParameterPathC::resolve(const JsonTextC& text, const std::string& path, std::string& error)
{
  const bool ok = !path.empty() && path[0] == '/' ? resolve_pointer(text, path, error)
                                                   : resolve_labels(text, path, error);
  if (!ok)
    error = "\"" + path + "\": " + error;
  else
    match_keys(text);
  return ok;
}

bool ParameterPathC::resolve_pointer(const JsonTextC& text, const std::string& path, std::string& error)
{
  std::vector<std::string> tokens;
  if (!split_json_pointer(path, tokens)) {
    error = "not a JSON pointer";
    return false;
  }
  const size_t n = tokens.size();
  // The length check comes first so the indexed tokens exist. Example:
  // /composition/layers/0/effects/1/gizmos/Transform/Position has 8 tokens, giving composition
  // "/composition" and effect "/composition/layers/0/effects/1".
  if (n < 7 || tokens[n - 3] != "gizmos" || tokens[n - 5] != "effects" || tokens[n - 7] != "layers") {
    error = "a parameter's pointer ends in .../layers/N/effects/N/gizmos/GIZMO/PARAMETER";
    return false;
  }
  m_composition.clear();
  for (size_t i = 0; i + 7 < n; ++i)
    m_composition = append_json_pointer(m_composition, tokens[i]);
  m_effect = m_composition;
  for (size_t i = n - 7; i < n - 3; ++i)
    m_effect = append_json_pointer(m_effect, tokens[i]);
  m_gizmo = tokens[n - 2];
  m_parameter = tokens[n - 1];
  // Only the effect must exist. The gizmo and parameter may be unwritten and are created by a
  // later edit.
  const nlohmann::json* effect = text.find_value(m_effect);
  if (!effect || !effect->is_object()) {
    error = "no effect at " + m_effect;
    return false;
  }
  return true;
}

bool ParameterPathC::resolve_labels(const JsonTextC& text, const std::string& path, std::string& error)
{
  std::vector<std::string> parts = split(path);
  m_composition = "/composition";
  if (!parts.empty() && parts[0].size() > 1 && parts[0][0] == '@') {
    const nlohmann::json* imports = text.find_value("/imports");
    m_composition = imports ? find_scene(*imports, "/imports", parts[0].substr(1)) : std::string();
    if (m_composition.empty()) {
      error = "no nested scene import named \"" + parts[0].substr(1) + "\"";
      return false;
    }
    parts.erase(parts.begin());
  }
  // Exactly four labels must remain after an optional "@SCENE". Gizmo and parameter labels are not
  // looked up here.
  if (parts.size() != 4) {
    error = "a path names LAYER/EFFECT/GIZMO/PARAMETER (or is a JSON pointer starting with /)";
    return false;
  }
  size_t layer = 0;
  size_t effect = 0;
  if (!find_element(text.find_value(m_composition + "/layers"), parts[0], "layer", layer, error))
    return false;
  const std::string layer_pointer = m_composition + "/layers/" + std::to_string(layer);
  if (!find_element(text.find_value(layer_pointer + "/effects"), parts[1], "effect", effect, error))
    return false;
  m_effect = layer_pointer + "/effects/" + std::to_string(effect);
  m_gizmo = parts[2];
  m_parameter = parts[3];
  return true;
}

void ParameterPathC::match_keys(const JsonTextC& text)
{
  // The description's own spelling of a gizmo or parameter it already names.
  auto match = [](const nlohmann::json* object, std::string& key) {
    // A key that is written exactly is left alone. Otherwise the first key equal to it ignoring
    // ASCII case replaces it, and with no such key it stays as given.
    if (!object || !object->is_object() || object->contains(key))
      return;
    for (auto it = object->begin(); it != object->end(); ++it) {
      if (lower(it.key()) == lower(key)) {
        key = it.key();
        return;
      }
    }
  };
  match(text.find_value(m_effect + "/gizmos"), m_gizmo);
  // The parameter is matched under the gizmo key as already corrected on the line before.
  match(text.find_value(append_json_pointer(m_effect + "/gizmos", m_gizmo)), m_parameter);
}
