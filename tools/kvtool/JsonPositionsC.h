#pragma once
// JsonPositionsC: where each value of a description's text starts, by JSON pointer
// ("/composition/layers/0/name", keys escaped as in JSON pointers), so that errors found
// on the parsed document can name a line and column. The parsed JSON keeps no positions;
// this scans the text once more (// and /* */ comments allowed), without recursion, so
// any depth is cheap. Meant for text the parser accepted; other text gives positions for
// what it could scan and never reads outside the text.
//
// Lines and columns count from 1; a column counts characters (UTF-8 sequences), a tab as
// one. A key given twice keeps the position of its last value.
#include <map>
#include <string>

struct JsonPosition {
  int line;
  int column;
};

class JsonPositionsC {
public:
  explicit JsonPositionsC(const std::string& text);

  // The start of the value at the pointer, or, when the text holds no such value (a
  // default the builder supplied), of the nearest enclosing value that it holds. False
  // only when the text holds no value at all.
  bool locate(const std::string& pointer, JsonPosition& position) const;
  // "LINE:COLUMN" of locate, or "" when it finds nothing.
  std::string describe(const std::string& pointer) const;

  // Line and column of a byte offset into the text (past the end: the end).
  static JsonPosition at_offset(const std::string& text, size_t offset);

private:
  std::map<std::string, JsonPosition> m_positions;
};
