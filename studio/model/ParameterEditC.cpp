/*
 * Performs value and key edits on one parameter of a description in place, through a
 * JsonTextEditorC bound to the same text. The parameter's pointer is fixed at construction from
 * the ParameterPathC. Each method reads the parameter afresh through current(), so it sees the
 * text as it stands when called. Keys are found by find_key, which parses each key's time into
 * ticks with the tempo. set_key, move_key and set_animated build on find_key, set_deep and
 * ordered_at. Editor failures reach the caller's error string through edit().
 */
#include "model/ParameterEditC.h"

#include "jsontext/JsonPointer.h"
#include "model/TimeForms.h"

#include <climits>
#include <vector>

using ordered_json = nlohmann::ordered_json;

ParameterEditC::ParameterEditC(JsonTextC& text, const ParameterPathC& path, const ShowTempo& tempo)
    : m_text(text), m_editor(text), m_path(path), m_tempo(tempo), m_pointer(path.pointer())
{
}

bool ParameterEditC::ordered_at(const JsonTextC& text, const std::string& pointer, ordered_json& out)
{
  int node = text.find(pointer);
  if (node == JSON_NO_NODE)
    return false;
  const JsonNodeC& place = text.get_node(node);
  // The value is parsed from its source slice, not taken from the parsed JSON, so member order is
  // kept. Exceptions are off, making bad text a discarded value, and comments inside the slice are
  // ignored.
  out = ordered_json::parse(text.get_text().substr(place.m_start, place.m_end - place.m_start), nullptr, false, true);
  return !out.is_discarded();
}

bool ParameterEditC::set_deep(JsonTextC& text, const std::string& pointer, const ordered_json& value,
                              std::string& error)
{
  std::vector<std::string> tokens;
  // An empty pointer would be the root itself, which cannot be written as a member.
  if (!split_json_pointer(pointer, tokens) || tokens.empty()) {
    error = "\"" + pointer + "\" is not a JSON pointer to a member";
    return false;
  }
  // The deepest object written already; the rest becomes one new member of it.
  std::string existing;
  size_t depth = 0;
  // Stops one token short of the end, leaving `existing` as the deepest written ancestor ("" for
  // the root) and `depth` as the first missing token.
  while (depth + 1 < tokens.size()) {
    std::string next = append_json_pointer(existing, tokens[depth]);
    if (text.find(next) == JSON_NO_NODE)
      break;
    existing = next;
    ++depth;
  }
  ordered_json nested = value;
  // Example: /a/b/c/d with /a written and /a/b not gives depth 1 and nested {"c":{"d":value}},
  // which is written at /a/b.
  for (size_t i = tokens.size() - 1; i > depth; --i)
    nested = ordered_json{{tokens[i], nested}};
  JsonTextEditorC editor(text);
  if (!editor.set(append_json_pointer(existing, tokens[depth]), nested)) {
    error = editor.get_error();
    return false;
  }
  return true;
}

const nlohmann::json* ParameterEditC::current() const
{
  return m_text.find_value(m_pointer);
}

bool ParameterEditC::is_long() const
{
  const nlohmann::json* value = current();
  return value && value->is_object();
}

bool ParameterEditC::is_animated() const
{
  const nlohmann::json* value = current();
  if (!value || !value->is_object() || !value->contains("keys") || !(*value)["keys"].is_array() ||
      (*value)["keys"].empty())
    return false;
  // Any "animated" value other than the boolean false leaves a keyed parameter animated.
  return !value->contains("animated") || (*value)["animated"] != false;
}

bool ParameterEditC::edit(bool ok, std::string& error)
{
  // Only meaningful right after an m_editor call, whose error it copies.
  if (!ok)
    error = m_editor.get_error();
  return ok;
}

bool ParameterEditC::set_static(const nlohmann::json& value, std::string& error)
{
  // In long form, only "value" is replaced and keys stay untouched. In short form, the whole value
  // is written, creating missing gizmo objects.
  if (is_long())
    return edit(m_editor.set(m_pointer + "/value", value), error);
  return set_deep(m_text, m_pointer, value, error);
}

int ParameterEditC::find_key(int tick, size_t& insert_at) const
{
  const nlohmann::json* value = current();
  insert_at = 0;
  if (!value || !value->is_object() || !value->contains("keys") || !(*value)["keys"].is_array())
    return -1;
  const nlohmann::json& keys = (*value)["keys"];
  for (size_t i = 0; i < keys.size(); ++i) {
    int time = 0;
    std::string ignored;
    // Keys that are not objects or whose time does not parse are ignored, both for matching and
    // for the insert position.
    if (!keys[i].is_object() || !keys[i].contains("time") || !parse_show_time(keys[i]["time"], m_tempo, time, ignored))
      continue;
    if (time == tick)
      return static_cast<int>(i);
    // `insert_at` becomes one past the last earlier key in list order. Example: times 0, 480, 960
    // and tick 600 give insert_at 2 and a result of -1.
    if (time < tick)
      insert_at = i + 1;
  }
  return -1;
}

nlohmann::json ParameterEditC::time_for(int tick, size_t insert_at) const
{
  const nlohmann::json* value = current();
  nlohmann::json neighbour;
  if (value && value->is_object() && value->contains("keys") && (*value)["keys"].is_array()) {
    const nlohmann::json& keys = (*value)["keys"];
    // Uses the key just before the insert point, or the first key when inserting at 0. With no
    // such key the neighbour stays null.
    size_t near = insert_at > 0 ? insert_at - 1 : insert_at;
    if (near < keys.size() && keys[near].is_object() && keys[near].contains("time"))
      neighbour = keys[near]["time"];
  }
  return format_time_like(tick, neighbour, m_tempo);
}

bool ParameterEditC::set_key(int tick, const nlohmann::json& value, std::string& error)
{
  size_t insert_at = 0;
  int found = find_key(tick, insert_at);
  // For an existing key only the value changes, so the key's time text stays as written.
  if (found >= 0)
    return edit(m_editor.set(m_pointer + "/keys/" + std::to_string(found) + "/value", value), error);
  ordered_json key;
  key["time"] = time_for(tick, insert_at);
  key["value"] = value;
  const nlohmann::json* written = current();
  // An unwritten parameter becomes a long form with just "keys", with no "value" member.
  if (!written) {
    ordered_json form;
    form["keys"] = ordered_json::array({key});
    return set_deep(m_text, m_pointer, form, error);
  }
  // A short-form value is kept as "value" (read in written order) in the new long form.
  if (!written->is_object()) {
    ordered_json form;
    ordered_at(m_text, m_pointer, form["value"]);
    form["keys"] = ordered_json::array({key});
    return edit(m_editor.replace(m_pointer, form), error);
  }
  if (!written->contains("keys"))
    return edit(m_editor.insert_member(m_pointer, "keys", ordered_json::array({key})), error);
  return edit(m_editor.insert_element(m_pointer + "/keys", key, insert_at), error);
}

bool ParameterEditC::delete_key(int tick, std::string& error)
{
  size_t insert_at = 0;
  int found = find_key(tick, insert_at);
  if (found < 0) {
    error = m_pointer + ": no key at " + format_bar_beat(tick, m_tempo) + " (" + std::to_string(tick) + " ticks)";
    return false;
  }
  return edit(m_editor.remove(m_pointer + "/keys/" + std::to_string(found)), error);
}

bool ParameterEditC::move_key(int from_tick, int to_tick, std::string& error)
{
  size_t insert_at = 0;
  int found = find_key(from_tick, insert_at);
  // With no key at the start tick, this delegates to delete_key only to report its "no key" error.
  if (found < 0)
    return delete_key(from_tick, error);
  // Success with no text change. The caller's edit then treats this as nothing to change.
  if (from_tick == to_tick)
    return true;
  size_t target = 0;
  // `target` is the insert index among the keys as they stand, the moving key included.
  if (find_key(to_tick, target) >= 0) {
    error = m_pointer + ": there is a key at " + std::to_string(to_tick) + " ticks already";
    return false;
  }
  const std::string key_pointer = m_pointer + "/keys/" + std::to_string(found);
  // Times are written like the key's own time where that reads exactly.
  nlohmann::json time = format_time_like(to_tick, (*current())["keys"][static_cast<size_t>(found)]["time"], m_tempo);
  // Where it stays in order, only its time changes; else it moves in the list.
  if (target == static_cast<size_t>(found) || target == static_cast<size_t>(found) + 1)
    return edit(m_editor.set(key_pointer + "/time", time), error);
  ordered_json key;
  if (!ordered_at(m_text, key_pointer, key)) {
    error = key_pointer + ": the key does not read";
    return false;
  }
  key["time"] = time;
  if (!m_editor.remove(key_pointer))
    return edit(false, error);
  // Removing the key first shifts later indices down by one. Example: moving 480 to 1200 gives
  // target 3, so the key is reinserted at 2.
  return edit(m_editor.insert_element(m_pointer + "/keys", key, target > static_cast<size_t>(found) ? target - 1 : target),
              error);
}

bool ParameterEditC::set_key_fields(int tick, const ordered_json& fields, std::string& error)
{
  size_t insert_at = 0;
  const int found = find_key(tick, insert_at);
  if (found < 0) {
    error = m_pointer + ": no key at " + format_bar_beat(tick, m_tempo) + " (" + std::to_string(tick) + " ticks)";
    return false;
  }
  if (!fields.is_object() || fields.empty()) {
    error = m_pointer + ": no key members to set";
    return false;
  }
  const std::string key_pointer = m_pointer + "/keys/" + std::to_string(found);
  for (auto field = fields.begin(); field != fields.end(); ++field) {
    // These two are refused because they go through move_key and set_key, which keep the keys in
    // order.
    if (field.key() == "time" || field.key() == "value") {
      error = key_pointer + ": \"" + field.key() + "\" is set by moving the key or setting its value";
      return false;
    }
    const std::string member = append_json_pointer(key_pointer, field.key());
    const bool written = m_text.find(member) != JSON_NO_NODE;
    // Null removes a member that is present and does nothing for one that is absent. Members are
    // written one at a time, so a failure leaves earlier ones written.
    if (field.value().is_null()) {
      if (written && !m_editor.remove(member))
        return edit(false, error);
      continue;
    }
    if (!m_editor.set(member, field.value()))
      return edit(false, error);
  }
  return true;
}

bool ParameterEditC::set_animated(bool animated, int at_tick, std::string& error)
{
  // Asking for the state the parameter already has is reported as an error.
  if (animated == is_animated()) {
    error = m_pointer + (animated ? ": animated already" : ": not animated");
    return false;
  }
  const nlohmann::json* written = current();
  if (!animated)
    return edit(m_editor.set(m_pointer + "/animated", false), error);
  if (written && written->is_object() && written->contains("keys") && (*written)["keys"].is_array() &&
      !(*written)["keys"].empty())
    return edit(m_editor.remove(m_pointer + "/animated"), error);
  // No keys yet: the first one holds the static value at the time.
  ordered_json value;
  // The first key's value comes from "value" in long form or from the whole value in short form.
  // An unwritten parameter has nothing to copy.
  const bool has_value = written && (written->is_object() ? ordered_at(m_text, m_pointer + "/value", value)
                                                          : ordered_at(m_text, m_pointer, value));
  if (!has_value) {
    error = m_pointer + ": write a value first (the parameter holds its default)";
    return false;
  }
  // A long form with "animated" but no keys would otherwise still carry the flag after the key is
  // added.
  if (written->is_object() && written->contains("animated") && !m_editor.remove(m_pointer + "/animated"))
    return edit(false, error);
  // INT_MIN means no time was given, so the first key goes at tick 0.
  return set_key(at_tick == INT_MIN ? 0 : at_tick, value, error);
}
