/*
 * Converts between description JSON and the key-flag, range and parameter-type constants, and
 * builds the JSON-pointer paths and phrases that problem reports use. parse_range and range_name
 * undo each other for the three named ranges, and let any other range through as a plain integer.
 * member and element add one step to a pointer path. unknown_key and allowed_list find an
 * unexpected object key and spell out which keys are allowed.
 */
#include "DescriptionNames.h"

#include "AnimControllerC.h"
#include "AnimKeyC.h"
#include "ParameterC.h"

using nlohmann::json;

// Each of the five key flags paired with its constant, so keys can be read and written by flag
// name.
const NamedKeyFlag KEY_FLAG_NAMES[5] = {
    {"mark", KEY_FLAG_MARK}, {"linear", KEY_FLAG_LINEAR}, {"smooth", KEY_FLAG_SMOOTH},
    {"hold", KEY_FLAG_HOLD}, {"file", KEY_FLAG_FILE}};

// On success range is written. On false it is left untouched, so the caller's value survives a
// rejected input.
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
  // The bounds are checked on the long long value before get<int>, so large values are rejected
  // and never narrowed: 300 and -1 both give false.
  if (value.is_number_integer() && value.get<long long>() >= 0 && value.get<long long>() <= 255) {
    range = value.get<int>();
    return true;
  }
  return false;
}

// A named range gives its name, and any other value comes back as a JSON integer, which
// parse_range reads again when it lies in 0..255.
json range_name(int range)
{
  switch (range) {
  case RANGE_HOLD: return "hold";
  case RANGE_REPEAT: return "repeat";
  case RANGE_LOOP: return "loop";
  default: return range;
  }
}

// A phrase for the form a value of this parameter type must take, used in error text. An unknown
// type gives "a value".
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
  // Each character is handled once, so "a~/b" becomes "a~0~1b", and member("/layers", "a/b") gives
  // "/layers/a~1b".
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

// element("/layers", 2) gives "/layers/2"; indexes need no escaping.
std::string element(const std::string& path, size_t index)
{
  return path + "/" + std::to_string(index);
}

// The first key of an object that is not in the allowed list, or "".
std::string unknown_key(const json& object, std::initializer_list<const char*> allowed)
{
  // Keys are tried in the object's own iteration order, so when several are unknown the first in
  // that order is the one reported.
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
  // allowed_list({"mark", "hold"}) gives "mark, hold", and an empty list gives empty text.
  std::string text;
  for (const char* name : allowed)
    text += (text.empty() ? "" : ", ") + std::string(name);
  return text;
}
