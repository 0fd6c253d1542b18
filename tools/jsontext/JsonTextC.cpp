/*
 * Turns a JSON text into its parsed value plus a list of located nodes, or into a failure with a
 * line and column. parse clears all state and builds the table of line starts first. It then lets
 * nlohmann's SAX parser fill m_value, and after that lets JsonScannerC list the nodes. Only when
 * both accept the text does it give each node its line, column and indent, and guess the text's
 * newline and indent step. Every offset-to-line lookup is a binary search in the sorted
 * m_line_starts. find and find_value answer nothing after a failed parse, because the node list is
 * then empty.
 */
#include "jsontext/JsonTextC.h"

#include "jsontext/JsonPointer.h"
#include "jsontext/JsonScannerC.h"

#include <algorithm>
#include <map>

using nlohmann::json;

namespace {

// The DOM parser that keeps the parser's message and where it stopped instead of throwing.
class RecordingParserC : public nlohmann::detail::json_sax_dom_parser<json> {
public:
  explicit RecordingParserC(json& out) : nlohmann::detail::json_sax_dom_parser<json>(out, false) {}
  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex)
  {
    m_position = position;
    m_message = ex.what();
    // "[json.exception.parse_error.101] parse error at line 1, column 2: what went wrong"
    const size_t column = m_message.find("column ");
    // The message is cut after the first ": " that follows "column ", so the example above becomes
    // "what went wrong". A message without "column " is cut at its first ": ".
    const size_t colon = m_message.find(": ", column == std::string::npos ? 0 : column);
    if (colon != std::string::npos)
      m_message = m_message.substr(colon + 2);
    m_failed = true;
    // Answering false stops the parse, and sax_parse then answers false as well.
    return false;
  }
  bool m_failed = false;
  size_t m_position = 0;
  std::string m_message;
};

} // namespace

bool JsonTextC::fail(int line, int column, const std::string& message)
{
  m_nodes.clear();
  m_value = json();
  m_error_line = line;
  m_error_column = column;
  m_error = "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + message;
  return false;
}

bool JsonTextC::parse(const std::string& text)
{
  m_text = text;
  m_nodes.clear();
  m_error.clear();
  m_error_line = m_error_column = 0;
  // The table must exist before either failure branch below, since both turn an offset into a line
  // and column.
  find_line_starts();
  m_value = json();
  RecordingParserC parser(m_value);
  // The arguments select the JSON format, strict mode (nothing may follow the value) and skipped
  // comments, the same as the call in parse_description.
  const bool ok = json::sax_parse(m_text, &parser, json::input_format_t::json, true, true);
  if (!ok || parser.m_failed) {
    // The parser stops on the byte it read last (or just past the end): name that byte.
    // The parser itself names a newline it stopped on as column 0 of the next line.
    int line = 0;
    int column = 0;
    // A parser position of 5 names offset 4, and a position of 0 stays 0. The min keeps the offset
    // at most the text size, which position_of accepts as the end of the text.
    position_of(std::min(parser.m_position > 0 ? parser.m_position - 1 : 0, m_text.size()), line, column);
    return fail(line, column, parser.m_failed ? parser.m_message : "not valid JSON");
  }
  // The scanner runs only on text the parser accepted, so what it reports are the faults the
  // parser lets through, such as an object naming a key twice.
  JsonScannerC scanner(m_text, m_nodes);
  if (!scanner.scan()) {
    int line = 0;
    int column = 0;
    position_of(scanner.get_error_offset(), line, column);
    return fail(line, column, scanner.get_error());
  }
  // place_nodes needs the scanner's nodes, and find_layout needs the indents that place_nodes
  // sets, hence this order.
  place_nodes();
  find_layout();
  return true;
}

void JsonTextC::find_line_starts()
{
  m_line_starts.assign(1, 0);
  for (size_t i = 0; i < m_text.size(); ++i) {
    if (m_text[i] == '\n')
      m_line_starts.push_back(i + 1);
  }
}

size_t JsonTextC::line_start(size_t offset) const
{
  // upper_bound finds the first line start past offset, and the entry before it is the start of
  // the line holding offset. The first entry is 0, so that step never leaves the table. In "a\nb",
  // offset 2 gives 2 and offset 1 (the newline) gives 0.
  return *(std::upper_bound(m_line_starts.begin(), m_line_starts.end(), offset) - 1);
}

void JsonTextC::position_of(size_t offset, int& line, int& column) const
{
  const auto after = std::upper_bound(m_line_starts.begin(), m_line_starts.end(), offset);
  line = static_cast<int>(after - m_line_starts.begin());
  column = static_cast<int>(offset - *(after - 1)) + 1;
}

void JsonTextC::place_nodes()
{
  // Nodes come in text order, keys before their values: one walk down the lines places all.
  m_first_lines.resize(m_nodes.size());
  size_t line = 0;
  for (size_t i = 0; i < m_nodes.size(); ++i) {
    JsonNodeC& node = m_nodes[i];
    while (line + 1 < m_line_starts.size() && m_line_starts[line + 1] <= node.first())
      ++line;
    m_first_lines[i] = static_cast<int>(line);
    // The indent is the run of spaces and tabs at the start of the line where the node's first
    // byte lies. For a member that is its key's line, so a value put on the line after its key
    // still takes the key line's indent.
    const size_t begin = m_line_starts[line];
    size_t end = begin;
    while (end < m_text.size() && (m_text[end] == ' ' || m_text[end] == '\t'))
      ++end;
    node.m_indent.assign(m_text, begin, end - begin);
    // A second advance reaches the line of the value itself, which differs from the first line
    // when key and value are on different lines. The stored line and column count from 1.
    while (line + 1 < m_line_starts.size() && m_line_starts[line + 1] <= node.m_start)
      ++line;
    node.m_line = static_cast<int>(line) + 1;
    node.m_column = static_cast<int>(node.m_start - m_line_starts[line]) + 1;
  }
}

void JsonTextC::find_layout()
{
  const size_t newline = m_text.find('\n');
  // Only the first line break decides: "a\r\nb" gives "\r\n", while a text without '\n', or one
  // starting with '\n', gives "\n".
  m_newline = newline != std::string::npos && newline > 0 && m_text[newline - 1] == '\r' ? "\r\n" : "\n";
  // A node that starts a line below its parent's first line and is indented further shows
  // one step; the step seen most often wins, the first seen among equals.
  std::map<std::string, int> counts;
  std::string best;
  int best_count = 0;
  // Node 0 is the root and has no parent, so the loop starts at 1.
  for (size_t i = 1; i < m_nodes.size(); ++i) {
    const JsonNodeC& node = m_nodes[i];
    const JsonNodeC& parent = m_nodes[static_cast<size_t>(node.m_parent)];
    const size_t outer = parent.m_indent.size();
    // Three kinds of node are skipped. The first starts on its parent's first line, like the
    // member of {"a": 1}. The second is not indented deeper than its parent. The third has an
    // indent that does not begin with the parent's, so no step can be cut off. A parent at "  "
    // with a child at "    " counts one vote for "  ".
    if (m_first_lines[i] == m_first_lines[static_cast<size_t>(node.m_parent)] || node.m_indent.size() <= outer ||
        node.m_indent.compare(0, outer, parent.m_indent) != 0)
      continue;
    const std::string step = node.m_indent.substr(outer);
    const int count = ++counts[step];
    if (count > best_count) {
      best = step;
      best_count = count;
    }
  }
  // With no votes at all, as for a text on one line, two spaces are used.
  m_indent_unit = best_count > 0 ? best : "  ";
}

int JsonTextC::find(const std::string& pointer) const
{
  std::vector<std::string> tokens;
  if (m_nodes.empty() || !split_json_pointer(pointer, tokens))
    return JSON_NO_NODE;
  // The search starts at the root, so a pointer with no tokens names node 0.
  int index = 0;
  for (const std::string& token : tokens) {
    const JsonNodeC& node = m_nodes[static_cast<size_t>(index)];
    index = JSON_NO_NODE;
    if (node.m_kind == JSON_NODE_OBJECT) {
      // Every child is compared, but the scanner refuses keys named twice, so at most one of them
      // matches.
      for (int child : node.m_children) {
        if (m_nodes[static_cast<size_t>(child)].m_key == token)
          index = child;
      }
    } else if (node.m_kind == JSON_NODE_ARRAY) {
      size_t element = 0;
      // json_pointer_index decides which tokens are indices; an index at or past the child count
      // names nothing.
      if (json_pointer_index(token, element) && element < node.m_children.size())
        index = node.m_children[element];
    }
    // Any token the current node cannot answer ends the search, including every token below a
    // scalar.
    if (index == JSON_NO_NODE)
      return JSON_NO_NODE;
  }
  return index;
}

const json* JsonTextC::find_value(const std::string& pointer) const
{
  std::vector<std::string> tokens;
  if (m_nodes.empty() || !split_json_pointer(pointer, tokens))
    return nullptr;
  // This is the same walk as find, but through m_value, so the answer is what the parser read.
  const json* value = &m_value;
  for (const std::string& token : tokens) {
    size_t element = 0;
    if (value->is_object()) {
      auto found = value->find(token);
      if (found == value->end())
        return nullptr;
      value = &*found;
    } else if (value->is_array() && json_pointer_index(token, element) && element < value->size()) {
      value = &(*value)[element];
    } else {
      return nullptr;
    }
  }
  return value;
}

std::string JsonTextC::pointer_of(int index) const
{
  std::vector<std::string> tokens;
  // The loop climbs from the node to the root, taking one token per step: the member's key under
  // an object, or the child's position under an array (found by searching the parent's children).
  // Tokens come out leaf first, so they are joined in reverse. The root gives "".
  for (int at = index; m_nodes[static_cast<size_t>(at)].m_parent != JSON_NO_NODE;
       at = m_nodes[static_cast<size_t>(at)].m_parent) {
    const JsonNodeC& node = m_nodes[static_cast<size_t>(at)];
    const JsonNodeC& parent = m_nodes[static_cast<size_t>(node.m_parent)];
    if (parent.m_kind == JSON_NODE_OBJECT) {
      tokens.push_back(node.m_key);
    } else {
      const auto place = std::find(parent.m_children.begin(), parent.m_children.end(), at);
      tokens.push_back(std::to_string(place - parent.m_children.begin()));
    }
  }
  std::string pointer;
  for (auto token = tokens.rbegin(); token != tokens.rend(); ++token)
    pointer = append_json_pointer(pointer, *token);
  return pointer;
}
