#pragma once
// JsonTextEditorC: edits a JsonTextC in place and leaves every byte it does not edit
// alone, so that a change shows in version control as the lines it touched.
//
// - A replaced value keeps its place; the new one is written on one line where the old one
//   was written on one line as a list or object, or sat in a list or object written on one
//   line; otherwise in dump's short form, indented like the old one's line.
// - An inserted member or element takes the indentation and separators of its neighbours:
//   on a line of its own (before any // lines just above the neighbour it goes before)
//   where the neighbour has its own line, in the line where it has not. An empty list or
//   object that spans lines gets the new item on a line indented one step; one that stands
//   on its own line gets dump's short form; elsewhere the item goes inside on one line.
// - A removed member or element goes with its comma, and with its whole line (comments
//   at its end included) where it had lines of its own; removing the only one leaves {} or
//   [] when nothing else was inside.
// The text is parsed again after each edit, so nodes and value follow.
//
// Failure: false with get_error() (the pointer and what is wrong), the text unchanged.
#include "jsontext/JsonTextC.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

class JsonTextEditorC {
public:
  // Positions past the last member or element: append.
  static const size_t END = static_cast<size_t>(-1);

  explicit JsonTextEditorC(JsonTextC& text);
  bool replace(const std::string& pointer, const nlohmann::ordered_json& value);
  // Inserts at `position` among the members or elements (END: after the last one).
  bool insert_member(const std::string& object, const std::string& key, const nlohmann::ordered_json& value,
                     size_t position = END);
  bool insert_element(const std::string& array, const nlohmann::ordered_json& value, size_t position = END);
  bool remove(const std::string& pointer);
  // Replaces the value, or adds it at the end of its object, or appends it to its list when
  // the pointer's last token is the list's size or "-".
  bool set(const std::string& pointer, const nlohmann::ordered_json& value);
  const std::string& get_error() const { return m_error; }

private:
  struct SpliceC {
    size_t m_start;
    size_t m_end;
    std::string m_text;
  };
  bool apply(std::vector<SpliceC> splices);
  bool insert(const std::string& pointer, const std::string* key, const nlohmann::ordered_json& value,
              size_t position, JsonNodeKind kind);
  std::vector<SpliceC> insert_into_empty(const JsonNodeC& box, const std::string& item_key,
                                         const nlohmann::ordered_json& value) const;
  std::vector<SpliceC> remove_splices(int index) const;
  int find(const std::string& pointer);
  bool fail(const std::string& message);

  bool starts_line(size_t offset) const;
  size_t comment_end(size_t offset) const;
  size_t line_end_after(size_t offset) const;
  size_t above_comments(size_t line, size_t from) const;
  bool only_blanks(size_t start, size_t end, bool newlines) const;
  std::string key_separator(const JsonNodeC& box) const;
  std::string item_separator(const JsonNodeC& box) const;

  JsonTextC& m_text;
  std::string m_error;
};
