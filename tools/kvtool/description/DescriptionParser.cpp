// parse_description: a description's text into JSON, comments allowed, refusing a key given
// twice and values nested beyond any description's need, with the place of the fault.
#include "description/DescriptionBuilderC.h"

#include "description/DescriptionNames.h"
#include "description/JsonPositionsC.h"

#include <cstdio>
#include <set>
#include <string>
#include <vector>

using nlohmann::json;

namespace {

const size_t MAX_DESCRIPTION_NESTING = 512;

// Error-recording SAX parser: fills the document like the DOM parser, keeps the parser's
// message instead of throwing, and refuses an object that names a key twice (the DOM parser
// would keep the last one silently).
class RecordingParser : public nlohmann::detail::json_sax_dom_parser<json> {
  typedef nlohmann::detail::json_sax_dom_parser<json> Base;

public:
  explicit RecordingParser(json& out) : Base(out, false) {}
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex)
  {
    message = ex.what();
    // The library prefixes "[json.exception.parse_error.101] parse error at line 2, column 5: ".
    size_t bracket = message.find("] ");
    if (bracket != std::string::npos)
      message = message.substr(bracket + 2);
    int line = 0;
    int column = 0;
    int rest = 0;
    if (std::sscanf(message.c_str(), "parse error at line %d, column %d: %n", &line, &column, &rest) == 2 && rest > 0)
      message = std::to_string(line) + ":" + std::to_string(column) + ": " + message.substr(static_cast<size_t>(rest));
    return false;
  }
  bool null() { return value() && Base::null(); }
  bool boolean(bool v) { return value() && Base::boolean(v); }
  bool number_integer(json::number_integer_t v) { return value() && Base::number_integer(v); }
  bool number_unsigned(json::number_unsigned_t v) { return value() && Base::number_unsigned(v); }
  bool number_float(json::number_float_t v, const json::string_t& s) { return value() && Base::number_float(v, s); }
  bool string(json::string_t& v) { return value() && Base::string(v); }
  bool binary(json::binary_t& v) { return value() && Base::binary(v); }
  bool start_object(std::size_t n)
  {
    if (!value() || too_deep())
      return false;
    m_stack.push_back(Level{true, {}, "", 0});
    return Base::start_object(n);
  }
  bool end_object()
  {
    m_stack.pop_back();
    return Base::end_object();
  }
  bool start_array(std::size_t n)
  {
    if (!value() || too_deep())
      return false;
    m_stack.push_back(Level{false, {}, "", 0});
    return Base::start_array(n);
  }
  bool end_array()
  {
    m_stack.pop_back();
    return Base::end_array();
  }
  bool key(json::string_t& name)
  {
    Level& level = m_stack.back();
    level.key = name;
    if (!level.keys.insert(name).second) {
      error_path = path();
      message = "\"" + name + "\" is given twice";
      return false;
    }
    return Base::key(name);
  }
  // The message, and for a fault found by path (a key given twice) that path.
  std::string message;
  std::string error_path;

private:
  struct Level {
    bool object;
    std::set<std::string> keys;
    std::string key;
    size_t index;
  };
  // Counts array elements so that paths name them.
  bool value()
  {
    if (!m_stack.empty() && !m_stack.back().object)
      ++m_stack.back().index;
    return true;
  }
  // Far deeper than any description: the parsed document is copied and walked
  // recursively, which such depths would turn into a stack overflow.
  bool too_deep()
  {
    if (m_stack.size() < MAX_DESCRIPTION_NESTING)
      return false;
    std::string text;
    for (const Level& level : m_stack)
      text = level.object ? member(text, level.key) : element(text, level.index - 1);
    error_path = text;
    message = "values are nested more than " + std::to_string(MAX_DESCRIPTION_NESTING) + " deep";
    return true;
  }
  std::string path() const
  {
    std::string text;
    for (size_t i = 0; i < m_stack.size(); ++i) {
      if (m_stack[i].object && i + 1 < m_stack.size())
        text = member(text, m_stack[i].key);
      else if (!m_stack[i].object)
        text = element(text, m_stack[i].index - 1);
    }
    return member(text, m_stack.back().key);
  }
  std::vector<Level> m_stack;
};

} // namespace

bool parse_description(const std::string& text, json& out, std::string& error)
{
  out = json();
  RecordingParser parser(out);
  bool ok = json::sax_parse(text, &parser, json::input_format_t::json, true, true);
  if (!ok || !parser.message.empty()) {
    error = parser.message.empty() ? "not valid JSON" : parser.message;
    if (!parser.error_path.empty()) {
      const std::string where = JsonPositionsC(text).describe(parser.error_path);
      error = (where.empty() ? "" : where + ": ") + parser.error_path + ": " + error;
    }
    return false;
  }
  return true;
}
