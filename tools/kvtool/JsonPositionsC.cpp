/*
 * Scans JSON text that may hold comments once, without building a tree, and records for every
 * value the line and column where it starts, keyed by its JSON pointer. A Cursor moves through the
 * bytes and counts lines and UTF-8 characters. The constructor keeps a stack of the open objects
 * and arrays, each holding its own pointer and its current key or index, so a value's pointer is
 * its parent's pointer plus one step. locate falls back from a pointer to its nearest recorded
 * ancestor, describe formats that position, and at_offset turns a byte offset into a line and
 * column.
 */
#include "JsonPositionsC.h"

#include "DescriptionNames.h"

#include <nlohmann/json.hpp>

#include <vector>

namespace {

// Walks the text byte by byte and keeps the line and column of the next byte.
class Cursor {
public:
  explicit Cursor(const std::string& text) : m_text(text) {}

  bool done() const { return m_at >= m_text.size(); }
  // Past the end it answers '\0', so two-character lookahead such as "//" needs no bounds check.
  char peek(size_t ahead = 0) const { return m_at + ahead < m_text.size() ? m_text[m_at + ahead] : '\0'; }
  size_t offset() const { return m_at; }
  JsonPosition position() const { return JsonPosition{m_line, m_column}; }

  void step()
  {
    if (done())
      return;
    // m_at moves past the byte before the byte is examined, so the continuation loop below starts
    // at the following byte.
    const unsigned char byte = static_cast<unsigned char>(m_text[m_at++]);
    if (byte == '\n') {
      ++m_line;
      m_column = 1;
    } else {
      // The continuation bytes of a UTF-8 sequence belong to the character they follow.
      while (!done() && (static_cast<unsigned char>(m_text[m_at]) & 0xC0) == 0x80)
        ++m_at;
      ++m_column;
    }
  }

  // Blanks and comments.
  void skip_space()
  {
    while (!done()) {
      const char c = peek();
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
        step();
      } else if (c == '/' && peek(1) == '/') {
        // The newline that ends a line comment is left for the next pass, which steps over it as a
        // blank and counts the line.
        while (!done() && peek() != '\n')
          step();
      } else if (c == '/' && peek(1) == '*') {
        // In an unterminated block comment the loop runs to the end, and the two closing steps
        // then do nothing because step stops at the end.
        step();
        step();
        while (!done() && !(peek() == '*' && peek(1) == '/'))
          step();
        step();
        step();
      } else {
        return;
      }
    }
  }

  // A string from its opening quote; answers its raw contents (escapes kept).
  std::string read_string()
  {
    // Steps over the opening quote.
    step();
    const size_t begin = m_at;
    while (!done() && peek() != '"') {
      // A backslash also steps over the character after it, so an escaped quote does not end the
      // string.
      if (peek() == '\\')
        step();
      step();
    }
    const std::string raw = m_text.substr(begin, m_at - begin);
    step();
    return raw;
  }

  // A number or a literal (true, false, null).
  void skip_word()
  {
    while (!done()) {
      const char c = peek();
      // '/' stops a word so that a comment right after a number is left for skip_space, and quotes
      // and brackets stop it so the next value is seen.
      if (c == ',' || c == ']' || c == '}' || c == ':' || c == ' ' || c == '\t' || c == '\r' || c == '\n' ||
          c == '/' || c == '"' || c == '[' || c == '{')
        return;
      step();
    }
  }

private:
  const std::string& m_text;
  size_t m_at = 0;
  int m_line = 1;
  int m_column = 1;
};

std::string decode_key(const std::string& raw)
{
  // A key with escapes is decoded by having the JSON parser read it as a string, so its pointer
  // matches the parsed document's key. If that parse fails, the raw text is kept.
  if (raw.find('\\') == std::string::npos)
    return raw;
  nlohmann::json decoded = nlohmann::json::parse("\"" + raw + "\"", nullptr, false);
  return decoded.is_string() ? decoded.get<std::string>() : raw;
}

// One open container: whether it is an object, its own pointer, the index of its current element
// (arrays), the key just read (objects), and whether the next string in it is a key.
struct Level {
  bool object;
  std::string pointer;
  size_t index;
  std::string key;
  bool awaiting_key;
};

} // namespace

JsonPositionsC::JsonPositionsC(const std::string& text)
{
  Cursor cursor(text);
  std::vector<Level> stack;
  // The pointer of the value that starts at the cursor: "" for the root, the parent plus the key
  // just read in an object, or the parent plus the current index in an array. A later value at the
  // same pointer overwrites the earlier one.
  auto record = [&]() {
    std::string pointer;
    if (!stack.empty()) {
      const Level& top = stack.back();
      pointer = top.object ? member(top.pointer, top.key) : element(top.pointer, top.index);
    }
    m_positions[pointer] = cursor.position();
    return pointer;
  };
  for (cursor.skip_space(); !cursor.done(); cursor.skip_space()) {
    const char c = cursor.peek();
    if (c == '{' || c == '[') {
      // A container is recorded at its opening bracket, in its parent's slot, before its own level
      // is pushed.
      const std::string pointer = record();
      stack.push_back(Level{c == '{', pointer, 0, "", c == '{'});
      cursor.step();
    } else if (c == '}' || c == ']') {
      // The empty check keeps an unbalanced closing bracket from popping an empty stack.
      if (!stack.empty())
        stack.pop_back();
      cursor.step();
    } else if (c == ',') {
      if (!stack.empty()) {
        // In [1, 2] the comma moves the index from 0 to 1, so 2 is recorded at "/1". In an object
        // the comma makes the next string a key.
        if (stack.back().object)
          stack.back().awaiting_key = true;
        else
          ++stack.back().index;
      }
      cursor.step();
    } else if (c == ':') {
      cursor.step();
    } else if (c == '"') {
      // A string is a key only where an object awaits one. Any other string is a value and is
      // recorded.
      if (!stack.empty() && stack.back().object && stack.back().awaiting_key) {
        stack.back().key = decode_key(cursor.read_string());
        stack.back().awaiting_key = false;
      } else {
        record();
        cursor.read_string();
      }
    } else {
      // Numbers and literals are recorded at their first character before they are skipped.
      const size_t before = cursor.offset();
      record();
      cursor.skip_word();
      if (cursor.offset() == before)
        cursor.step(); // a stray character: never stall
    }
  }
}

bool JsonPositionsC::locate(const std::string& pointer, JsonPosition& position) const
{
  // "/" is taken as the root, which is stored under "".
  std::string wanted = pointer == "/" ? std::string() : pointer;
  for (;;) {
    auto found = m_positions.find(wanted);
    if (found != m_positions.end()) {
      position = found->second;
      return true;
    }
    if (wanted.empty())
      return false;
    // Drops the last step, so "/layers/3/name" tries "/layers/3", then "/layers", then "". A
    // pointer with no '/' falls straight to "".
    wanted.erase(wanted.rfind('/') == std::string::npos ? 0 : wanted.rfind('/'));
  }
}

std::string JsonPositionsC::describe(const std::string& pointer) const
{
  JsonPosition position{0, 0};
  if (!locate(pointer, position))
    return "";
  return std::to_string(position.line) + ":" + std::to_string(position.column);
}

// The cursor moves a whole character at a time, so an offset inside a UTF-8 sequence gives the
// position just after that character.
JsonPosition JsonPositionsC::at_offset(const std::string& text, size_t offset)
{
  Cursor cursor(text);
  while (!cursor.done() && cursor.offset() < offset)
    cursor.step();
  return cursor.position();
}
