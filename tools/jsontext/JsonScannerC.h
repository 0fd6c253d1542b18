#pragma once
// JsonScannerC: finds where every value of a JSON text stands (JsonNodeC), reading what
// kvtool's description parser reads: blanks, // and /* */ comments between tokens, a UTF-8
// byte order mark at the start. The text is expected to have passed that parser already;
// the scanner checks the structure again anyway and refuses an object that names a key
// twice. Lines, columns and indents are left to JsonTextC.
//
// Works without recursion, so deep nesting cannot exhaust the stack.
#include "jsontext/JsonNodeC.h"

#include <set>
#include <string>
#include <vector>

class JsonScannerC {
public:
  JsonScannerC(const std::string& text, std::vector<JsonNodeC>& nodes);
  // Fills the node list, the root first. False with an error and where it was found.
  bool scan();
  const std::string& get_error() const { return m_error; }
  size_t get_error_offset() const { return m_error_offset; }

  // The offset of the first byte at or after `pos` that is neither a blank nor in a comment.
  static size_t skip_blanks(const std::string& text, size_t pos);

private:
  struct OpenC {
    int m_node;
    std::set<std::string> m_keys;
  };
  bool scan_value(size_t key_start, size_t key_end);
  bool scan_key(size_t& key_start, size_t& key_end);
  bool scan_string_end(size_t& pos);
  bool close_container();
  bool expect(char c);
  bool fail(size_t offset, const std::string& message);
  std::string pointer_of_open() const;

  const std::string& m_text;
  std::vector<JsonNodeC>& m_nodes;
  std::vector<OpenC> m_open;
  size_t m_pos = 0;
  // The key scan_key read last, decoded, for the member scan_value makes next.
  std::string m_key;
  std::string m_error;
  size_t m_error_offset = 0;
};
