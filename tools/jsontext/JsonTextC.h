#pragma once
// JsonTextC: a JSON text together with where each of its values stands, so that a value
// found by its JSON pointer can be named by line and column and edited in place
// (JsonTextEditorC) without touching the rest of the text.
//
// It reads exactly what kvtool's description parser reads: the value comes from the same
// nlohmann::json parse (comments ignored, nothing after the value), and an object that
// names a key twice is refused as kvtool refuses it. Lines and columns count from 1;
// columns count bytes.
//
// Failure: parse answers false with get_error() ("line L, column C: what is wrong") and
// the line and column apart; the text is kept, nodes and value are left empty.
#include "jsontext/JsonNodeC.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

class JsonTextC {
public:
  bool parse(const std::string& text);
  bool is_parsed() const { return !m_nodes.empty(); }
  const std::string& get_text() const { return m_text; }
  // The whole value, as kvtool's parser gives it.
  const nlohmann::json& get_value() const { return m_value; }
  const std::string& get_error() const { return m_error; }
  int get_error_line() const { return m_error_line; }
  int get_error_column() const { return m_error_column; }

  // Nodes in text order; the root is node 0.
  int get_node_count() const { return static_cast<int>(m_nodes.size()); }
  const JsonNodeC& get_node(int index) const { return m_nodes[static_cast<size_t>(index)]; }
  // The node a JSON pointer names, or JSON_NO_NODE (also for a malformed pointer).
  int find(const std::string& pointer) const;
  // The value a JSON pointer names, or null.
  const nlohmann::json* find_value(const std::string& pointer) const;
  // The JSON pointer of a node.
  std::string pointer_of(int index) const;
  // Line and column of a byte offset (the end of the text is a position too).
  void position_of(size_t offset, int& line, int& column) const;
  // The offset where the line holding `offset` starts.
  size_t line_start(size_t offset) const;

  // How the text lays itself out: "\r\n" when its first line ends so, else "\n"; the step
  // by which a nested line is indented further, most often ("  " when nothing shows it).
  const std::string& get_newline() const { return m_newline; }
  const std::string& get_indent_unit() const { return m_indent_unit; }

private:
  bool fail(int line, int column, const std::string& message);
  void find_line_starts();
  void place_nodes();
  void find_layout();

  std::string m_text;
  nlohmann::json m_value;
  std::vector<JsonNodeC> m_nodes;
  std::vector<size_t> m_line_starts;
  // The line (from 0) each node starts on, its key's line for a member.
  std::vector<int> m_first_lines;
  std::string m_newline = "\n";
  std::string m_indent_unit = "  ";
  std::string m_error;
  int m_error_line = 0;
  int m_error_column = 0;
};
