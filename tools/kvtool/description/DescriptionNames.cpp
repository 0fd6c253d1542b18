/*
 * Naming helpers shared by the description builder and the dumper: key-flag and repeat-range names
 * in both directions, JSON-pointer style paths for error messages, key checks, on/off detection
 * for integer parameters and the reference names of import entries. None of these helpers keep
 * state.
 */
#include "description/DescriptionNames.h"

#include "anim/AnimControllerC.h"
#include "anim/AnimKeyC.h"
#include "imports/ImportableBaseC.h"
#include "imports/ImportHandleC.h"
#include "imports/ImportListC.h"
#include "params/IntParameterC.h"
#include "params/ParameterC.h"

#include <cctype>
#include <set>

using nlohmann::json;

// key_flags lists names in this order.
const NamedKeyFlag KEY_FLAG_NAMES[5] = {
    {"mark", KEY_FLAG_MARK}, {"linear", KEY_FLAG_LINEAR}, {"smooth", KEY_FLAG_SMOOTH},
    {"hold", KEY_FLAG_HOLD}, {"file", KEY_FLAG_FILE}};

// Names are matched exactly, case included. Integers are checked as long long before get<int>, so
// negative or large values are refused before the conversion; non-integer numbers are refused.
bool parse_range(const json& value, int& range)
{
  if (value.is_string()) {
    const std::string name = value.get<std::string>();
    if (name == "hold")
      range = RANGE_HOLD;
    else if (name == "repeat")
      range = RANGE_REPEAT;
    else if (name == "loop")
      range = RANGE_LOOP;
    else
      return false;
    return true;
  }
  if (value.is_number_integer() && value.get<long long>() >= 0 && value.get<long long>() <= 255) {
    range = value.get<int>();
    return true;
  }
  return false;
}

// Inverse of parse_range: parse_range(range_name(r)) gives r back for any r from 0 to 255.
json range_name(int range)
{
  switch (range) {
  case RANGE_HOLD: return "hold";
  case RANGE_REPEAT: return "repeat";
  case RANGE_LOOP: return "loop";
  default: return range;
  }
}

const char* kind_name(int type)
{
  switch (type) {
  case PARAM_TYPE_INT: return "an integer";
  case PARAM_TYPE_FLOAT: return "a number";
  case PARAM_TYPE_VECTOR2: return "[x, y]";
  case PARAM_TYPE_VECTOR3: return "[x, y, z]";
  case PARAM_TYPE_COLOR: return "[r, g, b] or [r, g, b, a]";
  case PARAM_TYPE_TEXT: return "a text";
  case PARAM_TYPE_FILE: return "the name of an import";
  default: return "a value";
  }
}

// The JSON path of a member: '~' and '/' escaped as in JSON pointers.
std::string member(const std::string& path, const std::string& key)
{
  // Under "/x", the key "a/b~" gives "/x/a~1b~0".
  std::string escaped;
  for (char c : key) {
    if (c == '~')
      escaped += "~0";
    else if (c == '/')
      escaped += "~1";
    else
      escaped += c;
  }
  return path + "/" + escaped;
}

std::string element(const std::string& path, size_t index)
{
  return path + "/" + std::to_string(index);
}

// The first key of an object that is not in the allowed list, or "".
std::string unknown_key(const json& object, std::initializer_list<const char*> allowed)
{
  // Keys are checked in the object's own order, so the first unknown key reported is the first one
  // written.
  for (auto it = object.begin(); it != object.end(); ++it) {
    bool known = false;
    for (const char* name : allowed)
      known = known || it.key() == name;
    if (!known)
      return it.key();
  }
  return "";
}

std::string allowed_list(std::initializer_list<const char*> allowed)
{
  std::string text;
  for (const char* name : allowed)
    text += (text.empty() ? "" : ", ") + std::string(name);
  return text;
}

std::string quoted_list(const std::vector<std::string>& names)
{
  std::string text;
  // Names are wrapped in quotes without escaping: ["a", "b"] gives "a", "b".
  for (const std::string& name : names)
    text += (text.empty() ? "\"" : ", \"") + name + "\"";
  return text.empty() ? "none" : text;
}

bool is_on_off(IntParameterC* parameter)
{
  bool has_off = false;
  bool has_on = false;
  bool other = false;
  for (int i = 0; i < parameter->get_label_count(); ++i) {
    std::string name = parameter->get_label_name(i) ? parameter->get_label_name(i) : "";
    // Lowercased, so "ON" and "Off" match.
    for (char& c : name)
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const int choice = parameter->get_label_value(i);
    if (choice == 0 && (name == "off" || name == "disabled" || name == "no" || name == "false"))
      has_off = true;
    else if (choice == 1 && (name == "on" || name == "enabled" || name == "yes" || name == "true"))
      has_on = true;
    else if (choice != -1)
      other = true;
  }
  // Without labels, only a 0..1 range counts.
  if (parameter->get_label_count() == 0)
    return parameter->get_min() == 0 && parameter->get_max() == 1;
  return has_off && has_on && !other;
}

std::vector<std::string> import_reference_names(ImportListC* imports)
{
  std::vector<std::string> names;
  std::set<std::string> used;
  // A null list gives an empty vector.
  for (int i = 0; imports && i < imports->get_handle_count(); ++i) {
    ImportHandleC* handle = imports->get_handle(i);
    // Each handle gets exactly one entry, so index i matches handle i; folders keep "".
    names.emplace_back();
    if (handle->get_flags() & IMPORT_FLAG_FOLDER)
      continue;
    ImportableBaseC* importable = handle->get_importable();
    std::string base;
    if (importable && importable->get_filename())
      base = ImportListC::file_part(importable->get_filename());
    // A handle with no file name gets "import 3" at index 3.
    if (base.empty())
      base = "import " + std::to_string(i);
    std::string name = base;
    // `used` holds the names generated so far too, so the suffix keeps counting until a name is
    // free: "a.png", then "a.png (2)", then "a.png (3)".
    for (int n = 2; used.count(name); ++n)
      name = base + " (" + std::to_string(n) + ")";
    used.insert(name);
    names.back() = name;
  }
  return names;
}
