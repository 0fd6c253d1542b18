// The description text layer: the input is a description (JSON with comments). It must be
// read exactly when the library's parser reads it (a key given twice aside); a text that is
// read then takes three edits picked from the text's hash (remove, replace, insert a member
// or an element somewhere), each of which must succeed and read back with the new value in
// place.
#include "jsontext/JsonPointer.h"
#include "jsontext/JsonTextC.h"
#include "jsontext/JsonTextEditorC.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

using nlohmann::json;
using nlohmann::ordered_json;

namespace {

// Aborting makes the fuzzer record the input as a crash, with the label and detail on standard
// error.
void check(bool condition, const char* what, const std::string& detail)
{
  if (!condition) {
    std::fprintf(stderr, "%s: %s\n", what, detail.c_str());
    std::abort();
  }
}

// Adds a fixed constant to the state and mixes the sum with shifts and multiplies, so successive
// calls from one seed give different, well-spread picks.
uint64_t next_pick(uint64_t& state)
{
  uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// edit chooses among these with % 6, so the list must keep exactly six entries.
const char* const VALUES[] = {"1", "\"s\"", "{\"a\": [1, {\"b\": 2}]}", "[]", "{}", "[[1], {}]"};

void edit(JsonTextC& text, uint64_t pick)
{
  JsonTextEditorC editor(text);
  // Different bit ranges of one pick choose the node (the low bits), the value (from bit 8), the
  // place (from bit 16) and the operation (from bit 24).
  const int index = static_cast<int>(pick % static_cast<uint64_t>(text.get_node_count()));
  const JsonNodeC node = text.get_node(index);
  const std::string pointer = text.pointer_of(index);
  const ordered_json value = ordered_json::parse(VALUES[(pick >> 8) % 6]);
  // With two children place runs from 0 to 3: 0 to 2 are explicit indices, 2 meaning after the
  // last child, and 3 becomes END, so appending is tried both ways.
  const size_t place = static_cast<size_t>((pick >> 16) % (node.m_children.size() + 2));
  const size_t position = place > node.m_children.size() ? JsonTextEditorC::END : place;
  switch ((pick >> 24) % 4) {
  case 0:
    // The root has no parent and cannot be removed, so a pick of the root changes nothing here.
    if (node.m_parent != JSON_NO_NODE)
      check(editor.remove(pointer), "remove", pointer + ": " + editor.get_error());
    break;
  case 1:
    check(editor.replace(pointer, value), "replace", pointer + ": " + editor.get_error());
    check(*text.find_value(pointer) == json(value), "replaced value", pointer);
    break;
  case 2:
    if (node.m_kind == JSON_NODE_OBJECT) {
      const std::string key = "k" + std::to_string(pick % 3);
      // Inserting a key that already exists must fail, so the expected result is whether the key
      // was absent before the edit.
      const bool fresh = text.find(append_json_pointer(pointer, key)) == JSON_NO_NODE;
      const bool inserted = editor.insert_member(pointer, key, value, position);
      check(inserted == fresh, "insert member", pointer + ": " + editor.get_error());
      check(!fresh || *text.find_value(append_json_pointer(pointer, key)) == json(value), "inserted member", pointer);
    }
    break;
  default:
    if (node.m_kind == JSON_NODE_ARRAY) {
      check(editor.insert_element(pointer, value, position), "insert element", pointer + ": " + editor.get_error());
      // node was copied before the edit, so its old child count is the index at which an END
      // insertion landed.
      const size_t at = position == JsonTextEditorC::END ? node.m_children.size() : position;
      const json* inserted = text.find_value(append_json_pointer(pointer, std::to_string(at)));
      check(inserted && *inserted == json(value), "inserted element", pointer);
    }
    break;
  }
  // Whatever operation was picked, the edited text must still parse.
  check(text.is_parsed(), "read back", text.get_error());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size > (1u << 16))
    return 0;
  const std::string input(reinterpret_cast<const char*>(data), size);
  JsonTextC text;
  const bool read = text.parse(input);
  // No exceptions are thrown (a bad input gives a discarded value) and comments are ignored, as in
  // the description format.
  const json library = json::parse(input, nullptr, false, true);
  check(!read || !library.is_discarded(), "read what the library refuses", input);
  // The converse check: whatever the library reads must be read here too, unless it was refused
  // for a key given twice.
  check(read || library.is_discarded() || text.get_error().find("given twice") != std::string::npos,
        "refused what the library reads", text.get_error());
  if (!read)
    return 0;
  check(text.get_value() == library, "value", input);
  // Seeding from the input's hash makes the same input get the same three edits on every run.
  uint64_t state = std::hash<std::string>()(input);
  for (int i = 0; i < 3; ++i)
    edit(text, next_pick(state));
  return 0;
}
