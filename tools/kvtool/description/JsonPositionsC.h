#pragma once
// JsonPositionsC: where a value of a description's text starts, named by its JSON pointer
// ("/composition/layers/0/name", keys escaped as in JSON pointers), so that errors found
// on the parsed document can name a line and column. The parsed JSON keeps no positions;
// locate scans the text once more (// and /* */ comments allowed) for the one pointer
// asked, without recursion and keeping only the open containers, so any depth and size
// stays cheap. Meant for text the parser accepted; other text gives positions for what
// can be scanned and never reads outside the text.
//
// Lines and columns count from 1; a column counts characters (UTF-8 sequences), a tab as
// one. A key given twice is found at its last value.
#include <string>

struct JsonPosition {
  int line;
  int column;
};

class JsonPositionsC {
public:
  // Keeps a reference: the text must outlive the object.
  explicit JsonPositionsC(const std::string& text) : m_text(text) {}
  explicit JsonPositionsC(std::string&&) = delete;

  // The start of the value at the pointer, or, when the text holds no such value (a
  // default the builder supplied), of the nearest enclosing value that it holds. False
  // only when the text holds no value at all.
  bool locate(const std::string& pointer, JsonPosition& position) const;
  // "LINE:COLUMN" of locate, or "" when it finds nothing.
  std::string describe(const std::string& pointer) const;

  // Line and column of a byte offset into the text (past the end: the end).
  static JsonPosition at_offset(const std::string& text, size_t offset);

private:
  const std::string& m_text;
};
