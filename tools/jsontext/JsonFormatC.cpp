/*
 * Turns ordered_json values into text in two layouts that call each other. append_short puts each
 * member of an object, and each element of a list holding a nested object or list, on its own
 * line, indented one unit deeper per level. Everything else goes through append_line on one line
 * with ", " and ": " separators. Scalars and keys always come from write_plain, and members keep
 * the ordered_json's insertion order.
 */
#include "jsontext/JsonFormatC.h"

using nlohmann::ordered_json;

namespace {

std::string write_plain(const ordered_json& value)
{
  // An indent of -1 gives compact output. ensure_ascii false keeps non-ASCII bytes as UTF-8, and
  // the replace handler substitutes bad bytes instead of throwing.
  return value.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

bool all_plain(const ordered_json& value)
{
  // Called only for non-empty arrays; a single nested object or array is enough to put every
  // element on its own line.
  for (const ordered_json& element : value) {
    if (element.is_structured())
      return false;
  }
  return true;
}

} // namespace

JsonFormatC::JsonFormatC(const std::string& indent_unit, const std::string& newline)
    : m_indent_unit(indent_unit), m_newline(newline)
{
}

std::string JsonFormatC::write_key(const std::string& key)
{
  return write_plain(ordered_json(key));
}

std::string JsonFormatC::write_short(const ordered_json& value, const std::string& indent) const
{
  std::string out;
  append_short(value, indent, out);
  return out;
}

std::string JsonFormatC::write_line(const ordered_json& value) const
{
  std::string out;
  append_line(value, out);
  return out;
}

void JsonFormatC::append_short(const ordered_json& value, const std::string& indent, std::string& out) const
{
  const std::string inner = indent + m_indent_unit;
  // Empty objects and arrays fall through to append_line, which writes {} and [].
  if (value.is_object() && !value.empty()) {
    out += "{" + m_newline;
    size_t i = 0;
    for (auto it = value.begin(); it != value.end(); ++it, ++i) {
      out += inner + write_key(it.key()) + ": ";
      append_short(it.value(), inner, out);
      // A comma follows every entry but the last: for three members, after i = 0 and i = 1 only.
      out += (i + 1 < value.size() ? "," : "") + m_newline;
    }
    out += indent + "}";
  } else if (value.is_array() && !value.empty() && !all_plain(value)) {
    out += "[" + m_newline;
    for (size_t i = 0; i < value.size(); ++i) {
      out += inner;
      append_short(value[i], inner, out);
      out += (i + 1 < value.size() ? "," : "") + m_newline;
    }
    out += indent + "]";
  } else {
    append_line(value, out);
  }
}

void JsonFormatC::append_line(const ordered_json& value, std::string& out) const
{
  if (value.is_object()) {
    out += "{";
    size_t i = 0;
    for (auto it = value.begin(); it != value.end(); ++it, ++i) {
      // The ", " goes before every member except the first, so nothing trails the last one.
      out += (i ? ", " : "") + write_key(it.key()) + ": ";
      append_line(it.value(), out);
    }
    out += "}";
  } else if (value.is_array()) {
    out += "[";
    for (size_t i = 0; i < value.size(); ++i) {
      out += i ? ", " : "";
      append_line(value[i], out);
    }
    out += "]";
  } else {
    out += write_plain(value);
  }
}
