/*
 * Records where each JSON value lies in the text, without building the values. scan reads the
 * root, then loops while containers are open. Each turn either closes the innermost container or
 * reads a comma, an object key and the next value. scan_value appends each node, links it into its
 * parent's children and pushes containers onto m_open; close_container sets the end and pops.
 * Comments and a leading UTF-8 BOM are skipped. Repeated keys in one object fail. Every failure
 * stores a message and byte offset through fail.
 */
#include "jsontext/JsonScannerC.h"

#include "jsontext/JsonPointer.h"

#include <nlohmann/json.hpp>

#include <cstring>

namespace {

bool is_blank(char c)
{
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool is_number_char(char c)
{
  return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

} // namespace

JsonScannerC::JsonScannerC(const std::string& text, std::vector<JsonNodeC>& nodes) : m_text(text), m_nodes(nodes) {}

size_t JsonScannerC::skip_blanks(const std::string& text, size_t pos)
{
  const size_t size = text.size();
  while (pos < size) {
    const char c = text[pos];
    if (is_blank(c)) {
      ++pos;
    } else if (c == '/' && pos + 1 < size && text[pos + 1] == '/') {
      // The character that ends the comment goes with it (a NUL, too).
      pos = text.find_first_of(std::string("\n\r\0", 3), pos + 2);
      if (pos == std::string::npos)
        return size;
      ++pos;
    } else if (c == '/' && pos + 1 < size && text[pos + 1] == '*') {
      const size_t close = text.find("*/", pos + 2);
      // An unclosed block comment swallows the rest of the text, so callers see end of input.
      if (close == std::string::npos)
        return size;
      pos = close + 2;
    } else {
      break;
    }
  }
  return pos;
}

bool JsonScannerC::fail(size_t offset, const std::string& message)
{
  m_error = message;
  m_error_offset = offset;
  return false;
}

bool JsonScannerC::expect(char c)
{
  m_pos = skip_blanks(m_text, m_pos);
  if (m_pos >= m_text.size() || m_text[m_pos] != c)
    return fail(m_pos, std::string("expected '") + c + "'");
  ++m_pos;
  return true;
}

bool JsonScannerC::scan_string_end(size_t& pos)
{
  for (++pos; pos < m_text.size(); ++pos) {
    // Skipping the byte after a backslash keeps an escaped quote from ending the string; escapes
    // are not checked here.
    if (m_text[pos] == '\\')
      ++pos;
    else if (m_text[pos] == '"')
      return ++pos, true;
  }
  return fail(pos, "unterminated string");
}

std::string JsonScannerC::pointer_of_open() const
{
  std::string pointer;
  // Index 0 is the root, which adds no token. An open array element is always its parent's last
  // child, since children are appended as scanned. For {"a":[{},{"b":1,"b":2}]} the pointer is
  // "/a/1".
  for (size_t i = 1; i < m_open.size(); ++i) {
    const JsonNodeC& node = m_nodes[static_cast<size_t>(m_open[i].m_node)];
    const JsonNodeC& parent = m_nodes[static_cast<size_t>(node.m_parent)];
    if (parent.m_kind == JSON_NODE_OBJECT)
      pointer = append_json_pointer(pointer, node.m_key);
    else
      pointer = append_json_pointer(pointer, std::to_string(parent.m_children.size() - 1));
  }
  return pointer;
}

bool JsonScannerC::scan_key(size_t& key_start, size_t& key_end)
{
  m_pos = skip_blanks(m_text, m_pos);
  key_start = m_pos;
  if (m_pos >= m_text.size() || m_text[m_pos] != '"')
    return fail(m_pos, "expected a key");
  if (!scan_string_end(m_pos))
    return false;
  key_end = m_pos;
  std::string& key = m_key;
  key.clear();
  const char* first = m_text.data() + key_start + 1;
  const char* last = m_text.data() + key_end - 1;
  // Without escapes the raw bytes are the key. With escapes, nlohmann decodes the quoted text
  // without throwing.
  if (std::memchr(first, '\\', static_cast<size_t>(last - first)) == nullptr) {
    key.assign(first, last);
  } else {
    nlohmann::json decoded = nlohmann::json::parse(first - 1, last + 1, nullptr, false);
    if (!decoded.is_string())
      return fail(key_start, "the key is not a valid string");
    key = decoded.get<std::string>();
  }
  if (!m_open.back().m_keys.insert(key).second)
    return fail(key_start, pointer_of_open() + ": \"" + key + "\" is given twice");
  return expect(':');
}

bool JsonScannerC::scan_value(size_t key_start, size_t key_end)
{
  m_pos = skip_blanks(m_text, m_pos);
  if (m_pos >= m_text.size())
    return fail(m_pos, "expected a value");
  JsonNodeC node;
  node.m_start = m_pos;
  node.m_key_start = key_start;
  node.m_key_end = key_end;
  // The swap hands the key decoded by scan_key to this node. Array elements and the root get the
  // empty key left behind.
  node.m_key.swap(m_key);
  const int index = static_cast<int>(m_nodes.size());
  if (!m_open.empty()) {
    node.m_parent = m_open.back().m_node;
  }
  const char c = m_text[m_pos];
  // A container's end stays just past its opening bracket until close_container sets it.
  if (c == '{' || c == '[') {
    node.m_kind = c == '{' ? JSON_NODE_OBJECT : JSON_NODE_ARRAY;
    ++m_pos;
  } else if (c == '"') {
    node.m_kind = JSON_NODE_STRING;
    if (!scan_string_end(m_pos))
      return false;
  } else if (c == '-' || (c >= '0' && c <= '9')) {
    node.m_kind = JSON_NODE_NUMBER;
    // A number takes the whole run of number characters, so "-1.5e3," ends before the comma.
    while (m_pos < m_text.size() && is_number_char(m_text[m_pos]))
      ++m_pos;
  } else if (m_text.compare(m_pos, 4, "true") == 0 || m_text.compare(m_pos, 4, "null") == 0) {
    node.m_kind = c == 't' ? JSON_NODE_BOOLEAN : JSON_NODE_NULL;
    m_pos += 4;
  } else if (m_text.compare(m_pos, 5, "false") == 0) {
    node.m_kind = JSON_NODE_BOOLEAN;
    m_pos += 5;
  } else {
    return fail(m_pos, "expected a value");
  }
  node.m_end = m_pos;
  const int parent = node.m_parent;
  const bool container = node.is_container();
  m_nodes.push_back(std::move(node));
  if (parent != JSON_NO_NODE)
    m_nodes[static_cast<size_t>(parent)].m_children.push_back(index);
  if (container)
    m_open.push_back(OpenC{index, {}});
  return true;
}

bool JsonScannerC::close_container()
{
  JsonNodeC& node = m_nodes[static_cast<size_t>(m_open.back().m_node)];
  node.m_end = ++m_pos;
  m_open.pop_back();
  return true;
}

bool JsonScannerC::scan()
{
  m_nodes.clear();
  m_open.clear();
  m_pos = m_text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  if (!scan_value(0, 0))
    return false;
  // After a value or after an opening bracket, until the root is closed.
  bool opened = m_nodes.back().is_container();
  // opened is true right after an opening bracket, where the first entry needs no comma before it.
  while (!m_open.empty()) {
    const bool object = m_nodes[static_cast<size_t>(m_open.back().m_node)].m_kind == JSON_NODE_OBJECT;
    const char closing = object ? '}' : ']';
    m_pos = skip_blanks(m_text, m_pos);
    if (m_pos < m_text.size() && m_text[m_pos] == closing) {
      close_container();
      opened = false;
      continue;
    }
    // In "[1 2]" the missing comma fails here; in "[1,]" scan_value later fails on "]".
    if (!opened && !expect(','))
      return false;
    size_t key_start = 0;
    size_t key_end = 0;
    if (object && !scan_key(key_start, key_end))
      return false;
    if (!scan_value(key_start, key_end))
      return false;
    opened = m_nodes.back().is_container();
  }
  return true;
}
