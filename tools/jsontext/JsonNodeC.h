#pragma once
// JsonNodeC: where one value of a JSON text stands. Offsets are byte offsets into the text;
// lines and columns count from 1, columns in bytes (a tab is one column). Nodes live in
// JsonTextC's node list and name each other by index in it.
#include <cstddef>
#include <string>
#include <vector>

enum JsonNodeKind {
  JSON_NODE_NULL = 0,
  JSON_NODE_BOOLEAN = 1,
  JSON_NODE_NUMBER = 2,
  JSON_NODE_STRING = 3,
  JSON_NODE_ARRAY = 4,
  JSON_NODE_OBJECT = 5,
};

// No node: the parent of the root, and what lookups answer when nothing is found.
static const int JSON_NO_NODE = -1;

class JsonNodeC {
public:
  bool is_container() const { return m_kind == JSON_NODE_ARRAY || m_kind == JSON_NODE_OBJECT; }
  bool is_member() const { return m_key_end > m_key_start; }
  // The first byte that belongs to the node: the key's quote for a member.
  size_t first() const { return is_member() ? m_key_start : m_start; }

  JsonNodeKind m_kind = JSON_NODE_NULL;
  // The value's text: [m_start, m_end), brackets and quotes included.
  size_t m_start = 0;
  size_t m_end = 0;
  // A member's key with its quotes, and the key itself decoded; empty ranges elsewhere.
  size_t m_key_start = 0;
  size_t m_key_end = 0;
  std::string m_key;
  // Where the value starts.
  int m_line = 0;
  int m_column = 0;
  // The blanks that open the line the node starts on (the key's line for a member).
  std::string m_indent;
  int m_parent = JSON_NO_NODE;
  // Members or elements in text order.
  std::vector<int> m_children;
};
