#pragma once
// What show descriptions and the dumper share: the names of key flags and repeat ranges,
// JSON paths of members and elements (for error messages), checks of an object's keys, and
// the names by which a description's file parameters refer to the entries of an import list.
#include <nlohmann/json.hpp>

#include <initializer_list>
#include <string>
#include <vector>

class ImportListC;
class IntParameterC;

struct NamedKeyFlag {
  const char* name;
  int bit;
};
// Key flags by name, in the order descriptions list them.
extern const NamedKeyFlag KEY_FLAG_NAMES[5];

// "hold", "repeat" and "loop" or a number 0-255; false for anything else.
bool parse_range(const nlohmann::json& value, int& range);
// The name of a repeat range, or the number when it has none.
nlohmann::json range_name(int range);

// The JSON path of a member ('~' and '/' escaped as in JSON pointers) and of an element.
std::string member(const std::string& path, const std::string& key);
std::string element(const std::string& path, size_t index);
// The first key of an object that is not in the allowed list, or "".
std::string unknown_key(const nlohmann::json& object, std::initializer_list<const char*> allowed);
// The allowed keys as "a, b, c".
std::string allowed_list(std::initializer_list<const char*> allowed);
// Names as "\"a\", \"b\"", or "none".
std::string quoted_list(const std::vector<std::string>& names);
// What a value of a parameter type code looks like in a description ("[x, y]", ...).
const char* kind_name(int type);
// Whether true and false may stand for the parameter's values: a 0..1 range without
// choices, or choices that name 0 off and 1 on (an "N/A" choice for -1 may come with
// them). Choices such as GL_TRUE = 0 are not on/off: true would mean the wrong one.
bool is_on_off(IntParameterC* parameter);
// The name a description gives each entry of the import list (by entry index; "" for
// folders): the file part of the importable's file name, "import N" without one, and
// "name (2)", "name (3)", ... for names already taken. `kvtool dump` writes these names
// and `kvtool info` shows them.
std::vector<std::string> import_reference_names(ImportListC* imports);
