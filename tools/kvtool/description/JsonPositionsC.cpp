#include "description/JsonPositionsC.h"

#include "description/DescriptionNames.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <vector>

namespace {

// Walks the text byte by byte and keeps the line and column of the next byte.
class Cursor {
public:
  explicit Cursor(const std::string& text) : m_text(text) {}

  bool done() const { return m_at >= m_text.size(); }
  char peek(size_t ahead = 0) const { return m_at + ahead < m_text.size() ? m_text[m_at + ahead] : '\0'; }
  size_t offset() const { return m_at; }
  JsonPosition position() const { return JsonPosition{m_line, m_column}; }

  void step()
  {
    if (done())
      return;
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
        while (!done() && peek() != '\n')
          step();
      } else if (c == '/' && peek(1) == '*') {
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
    step();
    const size_t begin = m_at;
    while (!done() && peek() != '"') {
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
  if (raw.find('\\') == std::string::npos)
    return raw;
  nlohmann::json decoded = nlohmann::json::parse("\"" + raw + "\"", nullptr, false);
  return decoded.is_string() ? decoded.get<std::string>() : raw;
}

// "/a/b~1c" -> {"a", "b~1c"}: segments stay escaped, as the scan writes them too.
std::vector<std::string> split_pointer(const std::string& pointer)
{
  std::vector<std::string> segments;
  size_t at = 0;
  while (at < pointer.size() && pointer[at] == '/') {
    const size_t next = pointer.find('/', at + 1);
    segments.push_back(pointer.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1));
    at = next == std::string::npos ? pointer.size() : next;
  }
  return segments;
}

// The containers open at the scan position, and how many of them, from the outermost, lie
// on the path sought. Only the innermost container's member or element changes while the
// scan is inside it, so the count is kept up to date in constant time a step.
class PathTracker {
public:
  explicit PathTracker(const std::string& pointer) : m_target(split_pointer(pointer)) {}

  void open(bool object)
  {
    m_levels.push_back(Level{object, 0, "", object});
    if (!object)
      segment_changed();
  }
  void close()
  {
    if (!m_levels.empty())
      m_levels.pop_back();
    m_matched = std::min(m_matched, m_levels.size());
  }
  void comma()
  {
    if (m_levels.empty())
      return;
    Level& top = m_levels.back();
    if (top.object) {
      top.awaiting_key = true;
    } else {
      ++top.index;
      segment_changed();
    }
  }
  bool awaiting_key() const { return !m_levels.empty() && m_levels.back().object && m_levels.back().awaiting_key; }
  void key(const std::string& name)
  {
    m_levels.back().key = name;
    m_levels.back().awaiting_key = false;
    segment_changed();
  }
  // How deep on the sought path a value starting here lies: the number of its segments
  // when they all match the path (and do not go past it), else -1.
  int depth_on_path() const
  {
    return m_matched == m_levels.size() && m_levels.size() <= m_target.size() ? static_cast<int>(m_levels.size()) : -1;
  }

private:
  struct Level {
    bool object;
    size_t index;
    std::string key;
    bool awaiting_key;
  };

  void segment_changed()
  {
    const size_t at = m_levels.size() - 1;
    m_matched = std::min(m_matched, at);
    if (m_matched == at && at < m_target.size()) {
      const Level& top = m_levels.back();
      const std::string segment = top.object ? member("", top.key).substr(1) : std::to_string(top.index);
      if (segment == m_target[at])
        m_matched = at + 1;
    }
  }

  std::vector<std::string> m_target;
  std::vector<Level> m_levels;
  size_t m_matched = 0;
};

} // namespace

bool JsonPositionsC::locate(const std::string& pointer, JsonPosition& position) const
{
  Cursor cursor(m_text);
  PathTracker path(pointer);
  int best = -1;
  // The deepest value on the path wins; a later value at the same depth (a key given
  // twice) replaces an earlier one.
  auto value_here = [&]() {
    const int depth = path.depth_on_path();
    if (depth >= 0 && depth >= best) {
      best = depth;
      position = cursor.position();
    }
  };
  for (cursor.skip_space(); !cursor.done(); cursor.skip_space()) {
    const char c = cursor.peek();
    if (c == '{' || c == '[') {
      value_here();
      path.open(c == '{');
      cursor.step();
    } else if (c == '}' || c == ']') {
      path.close();
      cursor.step();
    } else if (c == ',') {
      path.comma();
      cursor.step();
    } else if (c == ':') {
      cursor.step();
    } else if (c == '"') {
      if (path.awaiting_key()) {
        path.key(decode_key(cursor.read_string()));
      } else {
        value_here();
        cursor.read_string();
      }
    } else {
      const size_t before = cursor.offset();
      value_here();
      cursor.skip_word();
      if (cursor.offset() == before)
        cursor.step(); // a stray character: never stall
    }
  }
  return best >= 0;
}

std::string JsonPositionsC::describe(const std::string& pointer) const
{
  JsonPosition position{0, 0};
  if (!locate(pointer, position))
    return "";
  return std::to_string(position.line) + ":" + std::to_string(position.column);
}

JsonPosition JsonPositionsC::at_offset(const std::string& text, size_t offset)
{
  Cursor cursor(text);
  while (!cursor.done() && cursor.offset() < offset)
    cursor.step();
  return cursor.position();
}
