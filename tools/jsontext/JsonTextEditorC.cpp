/*
 * Turns each edit into splices, which are byte ranges of the current text with their replacement
 * text, and hands them to apply. apply writes them from the last offset backwards so earlier
 * offsets stay valid, then parses the whole new text again. If that parse fails, it parses the old
 * text back and reports the parser's message. The splices are chosen by looking at the blanks,
 * comments and line breaks around the nodes that JsonTextC located. New values are written by
 * JsonFormatC in the text's own indent step and newline. The reparse replaces the nodes, so node
 * references taken before apply must not be used after it.
 */
#include "jsontext/JsonTextEditorC.h"

#include "jsontext/JsonFormatC.h"
#include "jsontext/JsonPointer.h"
#include "jsontext/JsonScannerC.h"

#include <algorithm>

using nlohmann::ordered_json;

JsonTextEditorC::JsonTextEditorC(JsonTextC& text) : m_text(text) {}

bool JsonTextEditorC::fail(const std::string& message)
{
  m_error = message;
  return false;
}

// Every edit starts with this lookup. If the text failed to parse, every pointer is refused with
// the parse error; a missing value records "\"/a\": no such value".
int JsonTextEditorC::find(const std::string& pointer)
{
  if (!m_text.is_parsed()) {
    fail("the text did not parse: " + m_text.get_error());
    return JSON_NO_NODE;
  }
  const int index = m_text.find(pointer);
  if (index == JSON_NO_NODE)
    fail("\"" + pointer + "\": no such value");
  return index;
}

// Spaces and tabs always count as blanks; with newlines set, '\n' and '\r' count too. An empty
// range answers true.
bool JsonTextEditorC::only_blanks(size_t start, size_t end, bool newlines) const
{
  const std::string& text = m_text.get_text();
  for (size_t i = start; i < end; ++i) {
    const char c = text[i];
    if (c != ' ' && c != '\t' && (!newlines || (c != '\n' && c != '\r')))
      return false;
  }
  return true;
}

bool JsonTextEditorC::starts_line(size_t offset) const
{
  // True when only spaces and tabs stand before offset on its line, meaning the item begins its
  // own line.
  return only_blanks(m_text.line_start(offset), offset, false);
}

// Where the line comment at `offset` ends when it runs to the end of its line, else
// std::string::npos: a carriage return or a NUL ends a comment too, and JSON may follow.
size_t JsonTextEditorC::comment_end(size_t offset) const
{
  const std::string& text = m_text.get_text();
  // In "// x\r\n" the '\r' is followed by '\n', so the comment ends at the '\r'. A '\r' followed
  // by anything else, or a NUL, gives npos.
  const size_t end = text.find_first_of(std::string("\n\r\0", 3), offset);
  if (end == std::string::npos)
    return text.size();
  if (text[end] == '\n' || (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n'))
    return end;
  return std::string::npos;
}

// Where the next line starts, when the rest of this line from `offset` holds only blanks
// and comments that end on it; std::string::npos otherwise.
size_t JsonTextEditorC::line_end_after(size_t offset) const
{
  const std::string& text = m_text.get_text();
  size_t i = offset;
  for (;;) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
      ++i;
    if (text.compare(i, 2, "/*") != 0)
      break;
    const size_t close = text.find("*/", i + 2);
    if (close == std::string::npos || text.find('\n', i) < close)
      return std::string::npos;
    i = close + 2;
  }
  // A // comment runs to comment_end. An npos from there makes the checks below answer npos as
  // well.
  if (text.compare(i, 2, "//") == 0)
    i = comment_end(i);
  if (i < text.size() && text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
    ++i;
  // The answer is also npos at the end of a text with no final newline, since no next line starts.
  // From just after the comma in ", // note\n", the answer is the offset past the '\n'.
  if (i >= text.size() || text[i] != '\n')
    return std::string::npos;
  return i + 1;
}

// The start of the // lines right above the line starting at `line` (`line` without them).
// `from` is the end of the item before (or the opening bracket): between it and `line` there
// are only blanks, comments and a comma, and a // inside a /* */ comment does not count.
size_t JsonTextEditorC::above_comments(size_t line, size_t from) const
{
  const std::string& text = m_text.get_text();
  std::vector<size_t> comments;
  for (size_t i = from; i < line;) {
    if (text.compare(i, 2, "//") == 0) {
      comments.push_back(i);
      // The scan jumps past the line break that ends the comment, or to the end of the text when
      // there is none.
      i = std::min(text.find_first_of(std::string("\n\r\0", 3), i + 2), text.size() - 1) + 1;
    } else if (text.compare(i, 2, "/*") == 0) {
      i = std::min(text.find("*/", i + 2), text.size() - 2) + 2;
    } else {
      ++i;
    }
  }
  // The climb goes up one line at a time while the line above starts, after blanks, with a
  // collected // comment that runs to its line end. It never goes above from. In "1,\n  // two\n
  // 2", with line at the start of "  2", the answer is the start of "  // two".
  while (line > from) {
    const size_t above = m_text.line_start(line - 1);
    size_t i = above;
    while (i < line && (text[i] == ' ' || text[i] == '\t'))
      ++i;
    if (!std::binary_search(comments.begin(), comments.end(), i) || comment_end(i) == std::string::npos)
      break;
    line = above;
  }
  return line;
}

std::string JsonTextEditorC::key_separator(const JsonNodeC& box) const
{
  for (int child : box.m_children) {
    const JsonNodeC& member = m_text.get_node(child);
    const std::string between = m_text.get_text().substr(member.m_key_end, member.m_start - member.m_key_end);
    // The first member with only spaces, tabs and exactly one colon between its key and its value
    // gives the separator, such as ":" or " : ". Members with comments there are passed over, and
    // ": " is used when no member fits.
    if (between.find_first_not_of(" \t:") == std::string::npos && std::count(between.begin(), between.end(), ':') == 1)
      return between;
  }
  return ": ";
}

std::string JsonTextEditorC::item_separator(const JsonNodeC& box) const
{
  const std::string& text = m_text.get_text();
  for (size_t i = 1; i < box.m_children.size(); ++i) {
    // skip_blanks from the end of an item lands on the comma after it, passing blanks and
    // comments. The text between that comma and the next item is taken when it holds only spaces
    // and tabs, so "1,  2" gives "  ". Items on separate lines give nothing, and " " is the
    // default.
    const size_t comma = JsonScannerC::skip_blanks(text, m_text.get_node(box.m_children[i - 1]).m_end);
    const size_t next = m_text.get_node(box.m_children[i]).first();
    if (only_blanks(comma + 1, next, false))
      return text.substr(comma + 1, next - comma - 1);
  }
  return " ";
}

bool JsonTextEditorC::apply(std::vector<SpliceC> splices)
{
  // Sorting by start, last first, lets every splice use offsets of the unedited text: a splice at
  // 10 applied before one at 2 does not move the one at 2. Splices must not overlap.
  std::sort(splices.begin(), splices.end(), [](const SpliceC& a, const SpliceC& b) { return a.m_start > b.m_start; });
  // This is a copy, because parse replaces the text that m_text holds.
  const std::string before = m_text.get_text();
  std::string after = before;
  for (const SpliceC& splice : splices)
    after.replace(splice.m_start, splice.m_end - splice.m_start, splice.m_text);
  // The whole new text is parsed, so nodes, value and layout follow the edit. On failure the error
  // is saved first, because parsing the old text again overwrites it.
  if (m_text.parse(after))
    return true;
  const std::string error = m_text.get_error();
  m_text.parse(before);
  return fail("the edit would not read back (" + error + ")");
}

bool JsonTextEditorC::replace(const std::string& pointer, const ordered_json& value)
{
  const int index = find(pointer);
  if (index == JSON_NO_NODE)
    return false;
  const JsonNodeC& node = m_text.get_node(index);
  const std::string& text = m_text.get_text();
  // The old value is on one line when no '\n' follows its start before its end; a find that
  // returns npos counts as well.
  const bool old_one_line = text.find('\n', node.m_start) >= node.m_end;
  // One-line writing is used for a container already on one line, and for any value inside a
  // parent written on one line. So replacing 3 in "[1, 3]" writes even an object inline. Otherwise
  // the short form is indented from the node's line indent.
  bool one_line = old_one_line && node.is_container();
  if (node.m_parent != JSON_NO_NODE) {
    const JsonNodeC& parent = m_text.get_node(node.m_parent);
    one_line = one_line || text.find('\n', parent.m_start) >= parent.m_end;
  }
  const JsonFormatC format(m_text.get_indent_unit(), m_text.get_newline());
  const std::string written = one_line ? format.write_line(value) : format.write_short(value, node.m_indent);
  return apply({SpliceC{node.m_start, node.m_end, written}});
}

bool JsonTextEditorC::insert_member(const std::string& object, const std::string& key, const ordered_json& value,
                                    size_t position)
{
  return insert(object, &key, value, position, JSON_NODE_OBJECT);
}

bool JsonTextEditorC::insert_element(const std::string& array, const ordered_json& value, size_t position)
{
  return insert(array, nullptr, value, position, JSON_NODE_ARRAY);
}

std::vector<JsonTextEditorC::SpliceC> JsonTextEditorC::insert_into_empty(const JsonNodeC& box,
                                                                         const std::string& item_key,
                                                                         const ordered_json& value) const
{
  const JsonFormatC format(m_text.get_indent_unit(), m_text.get_newline());
  const std::string& newline = m_text.get_newline();
  const std::string indent = box.m_indent + m_text.get_indent_unit();
  const size_t inside = box.m_start + 1;
  const size_t closing = box.m_end - 1;
  // A box that spans lines gets the item right after its opening bracket, on a new line one step
  // deeper than the box's line. Whatever stood inside stays, and still leads to the closing
  // bracket.
  if (m_text.get_text().find('\n', inside) < closing)
    return {SpliceC{inside, inside, newline + indent + item_key + format.write_short(value, indent)}};
  const bool lines = box.m_kind == JSON_NODE_OBJECT || value.is_structured();
  // A box on one line that begins its own line gets a member, or a structured element, laid out on
  // lines, and the blanks inside are replaced. With step "  ", the line "  \"a\": {}" becomes "{",
  // then the item at four spaces, then "  }".
  if (lines && only_blanks(inside, closing, false) && starts_line(box.first())) {
    const std::string item = item_key + format.write_short(value, indent);
    return {SpliceC{inside, closing, newline + indent + item + newline + box.m_indent}};
  }
  // In every other case the item is written on one line right after the opening bracket, so "[]"
  // becomes "[1]".
  return {SpliceC{inside, inside, item_key + format.write_line(value)}};
}

bool JsonTextEditorC::insert(const std::string& pointer, const std::string* key, const ordered_json& value,
                             size_t position, JsonNodeKind kind)
{
  const int index = find(pointer);
  if (index == JSON_NO_NODE)
    return false;
  const JsonNodeC& box = m_text.get_node(index);
  if (box.m_kind != kind)
    return fail("\"" + pointer + "\": not " + (kind == JSON_NODE_OBJECT ? "an object" : "a list"));
  const size_t count = box.m_children.size();
  // END means after the last item, and a position equal to the count appends too; a larger
  // position is refused.
  if (position == END)
    position = count;
  if (position > count)
    return fail("\"" + pointer + "\": has no place " + std::to_string(position) + " (it holds " +
                std::to_string(count) + ")");
  // A member key that is already present is refused before anything is written.
  if (key && m_text.find(append_json_pointer(pointer, *key)) != JSON_NO_NODE)
    return fail("\"" + pointer + "\": already has \"" + *key + "\"");

  const JsonFormatC format(m_text.get_indent_unit(), m_text.get_newline());
  const std::string& newline = m_text.get_newline();
  // Members carry their key and the box's usual separator; elements carry nothing.
  const std::string item_key = key ? JsonFormatC::write_key(*key) + key_separator(box) : std::string();
  if (count == 0)
    return apply(insert_into_empty(box, item_key, value));
  if (position == count) {
    const JsonNodeC& last = m_text.get_node(box.m_children.back());
    // When the last item shares its line, the new item follows on that line: appending 3 to "[1,
    // 2]" gives "[1, 2, 3]".
    if (!starts_line(last.first()))
      return apply({SpliceC{last.m_end, last.m_end, "," + item_separator(box) + item_key + format.write_line(value)}});
    const std::string item = last.m_indent + item_key + format.write_short(value, last.m_indent);
    // When the last item has its own line, the new item takes its indent. If the rest of that line
    // holds only blanks and comments, the comma goes right after the last item and the new line
    // goes after that line, so a trailing // comment stays with its item. Otherwise the comma, a
    // newline and the item follow the last item directly.
    const size_t next_line = line_end_after(last.m_end);
    if (next_line == std::string::npos)
      return apply({SpliceC{last.m_end, last.m_end, "," + newline + item}});
    return apply({SpliceC{last.m_end, last.m_end, ","}, SpliceC{next_line, next_line, item + newline}});
  }
  const JsonNodeC& next = m_text.get_node(box.m_children[position]);
  // Before an item that shares its line, the new item, a comma and the separator go right in front
  // of it.
  if (!starts_line(next.first())) {
    const std::string item = item_key + format.write_line(value) + "," + item_separator(box);
    return apply({SpliceC{next.first(), next.first(), item}});
  }
  // Before an item on its own line, the new line goes above the // lines that lead that item. They
  // are searched no higher than the end of the item before, or the opening bracket, so those
  // comments still introduce the item they stood above. The new line ends with a comma, since an
  // item follows it.
  const size_t from = position > 0 ? m_text.get_node(box.m_children[position - 1]).m_end : box.m_start + 1;
  const size_t line = above_comments(m_text.line_start(next.first()), from);
  const std::string item = next.m_indent + item_key + format.write_short(value, next.m_indent);
  return apply({SpliceC{line, line, item + "," + newline}});
}

std::vector<JsonTextEditorC::SpliceC> JsonTextEditorC::remove_splices(int index) const
{
  const std::string& text = m_text.get_text();
  const JsonNodeC& node = m_text.get_node(index);
  const JsonNodeC& box = m_text.get_node(node.m_parent);
  const size_t place = static_cast<size_t>(std::find(box.m_children.begin(), box.m_children.end(), index) -
                                           box.m_children.begin());
  const size_t first = node.first();
  const bool own_line = starts_line(first);
  // When the item is not the last, the comma after it goes with it. If the item has its own line
  // and only blanks and comments follow the comma, the whole line goes, line break included.
  // Otherwise the item, its comma and the spaces after it go, so "[1, 2, 3]" without 1 is "[2,
  // 3]".
  if (place + 1 < box.m_children.size()) {
    const size_t comma = JsonScannerC::skip_blanks(text, node.m_end);
    const size_t next_line = own_line ? line_end_after(comma + 1) : std::string::npos;
    if (next_line != std::string::npos)
      return {SpliceC{m_text.line_start(first), next_line, ""}};
    size_t end = comma + 1;
    while (end < text.size() && (text[end] == ' ' || text[end] == '\t'))
      ++end;
    return {SpliceC{first, end, ""}};
  }
  const size_t next_line = own_line ? line_end_after(node.m_end) : std::string::npos;
  // When the item is the only one and only blanks and line breaks surround it, the whole inside
  // goes, so "{\n  \"a\": 1\n}" becomes "{}". If comments are inside, only the item's line, or
  // just the item, goes.
  if (place == 0) {
    if (only_blanks(box.m_start + 1, first, true) && only_blanks(node.m_end, box.m_end - 1, true))
      return {SpliceC{box.m_start + 1, box.m_end - 1, ""}};
    if (next_line != std::string::npos)
      return {SpliceC{m_text.line_start(first), next_line, ""}};
    return {SpliceC{first, node.m_end, ""}};
  }
  // For the last of several items, the comma before it goes instead. The cut starts at the end of
  // the previous item when only spaces precede the comma, otherwise at the comma, so a comment
  // between them stays. "[1, 2]" without 2 is one splice from after 1 to the end of 2, giving
  // "[1]". An item on its own line also loses its line as a second splice.
  const size_t previous_end = m_text.get_node(box.m_children[place - 1]).m_end;
  const size_t comma = JsonScannerC::skip_blanks(text, previous_end);
  const size_t cut = only_blanks(previous_end, comma, false) ? previous_end : comma;
  if (next_line != std::string::npos)
    return {SpliceC{cut, comma + 1, ""}, SpliceC{m_text.line_start(first), next_line, ""}};
  if (only_blanks(comma + 1, first, false))
    return {SpliceC{cut, node.m_end, ""}};
  return {SpliceC{cut, comma + 1, ""}, SpliceC{first, node.m_end, ""}};
}

bool JsonTextEditorC::remove(const std::string& pointer)
{
  const int index = find(pointer);
  if (index == JSON_NO_NODE)
    return false;
  // The root sits in no list or object, so there is nothing to remove it from.
  if (m_text.get_node(index).m_parent == JSON_NO_NODE)
    return fail("the whole text cannot be removed");
  return apply(remove_splices(index));
}

bool JsonTextEditorC::set(const std::string& pointer, const ordered_json& value)
{
  // The lookup goes straight to m_text, so a missing value records no error before the insert is
  // tried.
  if (m_text.find(pointer) != JSON_NO_NODE)
    return replace(pointer, value);
  std::vector<std::string> tokens;
  if (!split_json_pointer(pointer, tokens) || tokens.empty())
    return fail("\"" + pointer + "\": not a JSON pointer");
  std::string parent;
  // The parent pointer is built from all tokens but the last: "/a/b" gives the parent "/a" and the
  // key "b".
  for (size_t i = 0; i + 1 < tokens.size(); ++i)
    parent = append_json_pointer(parent, tokens[i]);
  const int index = find(parent);
  if (index == JSON_NO_NODE)
    return false;
  const JsonNodeC& box = m_text.get_node(index);
  size_t element = 0;
  // A new member is appended at the end of its object.
  if (box.m_kind == JSON_NODE_OBJECT)
    return insert_member(parent, tokens.back(), value);
  // A list grows only at its end, through "-" or an index equal to its size, so "/list/3" appends
  // to a list of three. Other indices, and parents that are scalars, fail.
  if (box.m_kind == JSON_NODE_ARRAY && (tokens.back() == "-" || (json_pointer_index(tokens.back(), element) &&
                                                                 element == box.m_children.size())))
    return insert_element(parent, value);
  return fail("\"" + pointer + "\": no such value");
}
