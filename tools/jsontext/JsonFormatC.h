#pragma once
// JsonFormatC: writes new values into a description the way kvtool's dump writes a whole
// one (its short form): objects one member a line, lists of plain values on one line,
// other lists one element a line, empty ones as {} and []; or all on one line for a
// place written on one line ({"a": 1, "b": [1, 2]}). Indents and line ends are the
// file's own. Strings that are not valid UTF-8 are written with replacement characters.
#include <nlohmann/json.hpp>

#include <string>

class JsonFormatC {
public:
  JsonFormatC(const std::string& indent_unit, const std::string& newline);
  // The value as its first line would continue a line indented with `indent`: nested
  // lines start with `indent` and one unit more a level.
  std::string write_short(const nlohmann::ordered_json& value, const std::string& indent) const;
  std::string write_line(const nlohmann::ordered_json& value) const;
  // A key as JSON writes it, quotes included.
  static std::string write_key(const std::string& key);

private:
  void append_short(const nlohmann::ordered_json& value, const std::string& indent, std::string& out) const;
  void append_line(const nlohmann::ordered_json& value, std::string& out) const;

  std::string m_indent_unit;
  std::string m_newline;
};
