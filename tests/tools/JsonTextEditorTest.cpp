// JsonTextEditorC: replace, insert and remove in place, with the indentation and
// separators of the neighbours, and every other byte left alone.
#include "jsontext/JsonTextEditorC.h"

#include "FileText.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using nlohmann::ordered_json;

namespace {

// The demo show is the large text the show tests edit; the lines and line numbers they expect are
// those of that file as it now reads, so changing the file means updating them.
std::string read_show()
{
  return read_file_text(KOLVANE_SOURCE_DIR "/demo/show.json");
}

// std::getline drops each '\n' but keeps a '\r', and a final newline adds no empty line:
// "a\r\nb\n" splits into {"a\r", "b"}, so CRLF lines compare with their carriage returns.
std::vector<std::string> split_lines(const std::string& text)
{
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

// The lines that differ, as a diff shows them: [first line, removed lines, added lines].
struct LineChangeC {
  // 1-based number of the first line that differs; for identical texts of n lines it is n + 1.
  size_t m_first = 0;
  std::vector<std::string> m_removed;
  std::vector<std::string> m_added;
};

LineChangeC line_change(const std::string& before, const std::string& after)
{
  const std::vector<std::string> old_lines = split_lines(before);
  const std::vector<std::string> new_lines = split_lines(after);
  size_t head = 0;
  while (head < old_lines.size() && head < new_lines.size() && old_lines[head] == new_lines[head])
    ++head;
  size_t tail = 0;
  // Head plus tail stays within both lengths, so a line counted in the head is not matched again
  // from the end: for "a\na" against "a\na\na" head is 2 and tail 0, one "a" added and nothing
  // removed.
  while (tail + head < old_lines.size() && tail + head < new_lines.size() &&
         old_lines[old_lines.size() - 1 - tail] == new_lines[new_lines.size() - 1 - tail])
    ++tail;
  LineChangeC change;
  change.m_first = head + 1;
  change.m_removed.assign(old_lines.begin() + static_cast<long>(head), old_lines.end() - static_cast<long>(tail));
  change.m_added.assign(new_lines.begin() + static_cast<long>(head), new_lines.end() - static_cast<long>(tail));
  return change;
}

enum EditKind { REPLACE, INSERT_MEMBER, INSERT_ELEMENT, REMOVE, SET };

// One edit and its outcome: key is read only for INSERT_MEMBER, value is JSON text (null for
// REMOVE), position is the place for the inserts with END appending, and after is the whole
// expected text, or, in the refused cases, words the error must contain.
struct EditCase {
  const char* name;
  const char* before;
  EditKind kind;
  const char* pointer;
  const char* key;
  const char* value;
  size_t position;
  const char* after;
};

const size_t END = JsonTextEditorC::END;

// Separators and indentation follow the neighbours, but the inserted value's own inside does not:
// tight "[1,2]" among tight siblings is still written "[1, 2]". Removing the last item takes the
// comma off the item before it and keeps that item's comment. How an empty container opens depends
// on the text around it and on the value, as the empty-container cases show.
const EditCase EDITS[] = {
    // Containers written on one line.
    {"append member inline", "{\"a\": 1, \"b\": 2}", INSERT_MEMBER, "", "c", "3", END, "{\"a\": 1, \"b\": 2, \"c\": 3}"},
    {"first member inline", "{\"a\": 1, \"b\": 2}", INSERT_MEMBER, "", "c", "3", 0, "{\"c\": 3, \"a\": 1, \"b\": 2}"},
    {"tight separators kept", "{\"a\":1,\"b\":2}", INSERT_MEMBER, "", "c", "[1,2]", 1, "{\"a\":1,\"c\":[1, 2],\"b\":2}"},
    {"element inline", "[1, 2]", INSERT_ELEMENT, "", nullptr, "{\"x\": [3]}", 1, "[1, {\"x\": [3]}, 2]"},
    {"remove first inline", "{\"a\": 1, \"b\": 2, \"c\": 3}", REMOVE, "/a", nullptr, nullptr, 0, "{\"b\": 2, \"c\": 3}"},
    {"remove middle inline", "{\"a\": 1, \"b\": 2, \"c\": 3}", REMOVE, "/b", nullptr, nullptr, 0, "{\"a\": 1, \"c\": 3}"},
    {"remove last inline", "[1 , 2 , 3]", REMOVE, "/2", nullptr, nullptr, 0, "[1 , 2]"},
    {"remove behind comment", "[1 /* one */, 2]", REMOVE, "/1", nullptr, nullptr, 0, "[1 /* one */]"},
    {"remove only", "[ 1 ]", REMOVE, "/0", nullptr, nullptr, 0, "[]"},
    // Containers written one item a line.
    {"append member on its line", "{\n  \"a\": 1,\n  \"b\": 2\n}\n", INSERT_MEMBER, "", "c",
     "{\"x\": [1, 2], \"y\": {\"z\": true}, \"w\": [{}]}", END,
     "{\n  \"a\": 1,\n  \"b\": 2,\n  \"c\": {\n    \"x\": [1, 2],\n    \"y\": {\n      \"z\": true\n    },\n"
     "    \"w\": [\n      {}\n    ]\n  }\n}\n"},
    {"append after end-of-line comment", "{\n  \"a\": 1 // one\n}", INSERT_MEMBER, "", "b", "2", END,
     "{\n  \"a\": 1, // one\n  \"b\": 2\n}"},
    {"append before closing on same line", "[\n  1,\n  2]", INSERT_ELEMENT, "", nullptr, "3", END, "[\n  1,\n  2,\n  3]"},
    {"insert above the comment of the next", "{\n  \"a\": 1,\n  // about b\n  \"b\": 2\n}", INSERT_MEMBER, "", "n",
     "0", 1, "{\n  \"a\": 1,\n  \"n\": 0,\n  // about b\n  \"b\": 2\n}"},
    {"a // line inside a /* */ comment stays in it", "{\n  \"a\": 1, /* x\n  // y */\n  \"b\": 2\n}", INSERT_MEMBER,
     "", "n", "0", 1, "{\n  \"a\": 1, /* x\n  // y */\n  \"n\": 0,\n  \"b\": 2\n}"},
    {"tabs and CRLF", "[\r\n\t{\"a\": 1},\r\n\t{\"a\": 2}\r\n]\r\n", INSERT_ELEMENT, "", nullptr, "{\"a\": 3}", END,
     "[\r\n\t{\"a\": 1},\r\n\t{\"a\": 2},\r\n\t{\r\n\t\t\"a\": 3\r\n\t}\r\n]\r\n"},
    {"spacing of keys kept", "{\n    \"a\" : 1\n}", INSERT_MEMBER, "", "b", "2", END, "{\n    \"a\" : 1,\n    \"b\" : 2\n}"},
    {"remove line with its comment", "{\n  \"a\": 1, // one\n  \"b\": 2,\n  \"c\": 3\n}", REMOVE, "/a", nullptr,
     nullptr, 0, "{\n  \"b\": 2,\n  \"c\": 3\n}"},
    {"remove last line", "{\n  \"a\": 1, // one\n  \"b\": 2\n}", REMOVE, "/b", nullptr, nullptr, 0,
     "{\n  \"a\": 1 // one\n}"},
    {"remove lines of a nested value", "[\r\n  {\r\n    \"x\": 1\r\n  },\r\n  2\r\n]", REMOVE, "/0", nullptr, nullptr,
     0, "[\r\n  2\r\n]"},
    {"remove only, comment stays", "{\n  // keep\n  \"a\": 1\n}", REMOVE, "/a", nullptr, nullptr, 0,
     "{\n  // keep\n}"},
    {"remove only, nothing else inside", "{\n  \"l\": [\n    1\n  ]\n}", REMOVE, "/l/0", nullptr, nullptr, 0,
     "{\n  \"l\": []\n}"},
    // Empty containers.
    {"empty inline", "{\"a\": {}}", INSERT_MEMBER, "/a", "b", "1", END, "{\"a\": {\"b\": 1}}"},
    {"empty on its own line", "{\n  \"a\": {}\n}", INSERT_MEMBER, "/a", "b", "1", END,
     "{\n  \"a\": {\n    \"b\": 1\n  }\n}"},
    {"empty list, plain element", "{\n  \"a\": []\n}", INSERT_ELEMENT, "/a", nullptr, "1", END, "{\n  \"a\": [1]\n}"},
    {"empty list, object", "{\n  \"a\": []\n}", INSERT_ELEMENT, "/a", nullptr, "{\"b\": 1}", END,
     "{\n  \"a\": [\n    {\n      \"b\": 1\n    }\n  ]\n}"},
    {"empty spanning lines", "{\n  \"a\": [\n  ]\n}", INSERT_ELEMENT, "/a", nullptr, "1", END,
     "{\n  \"a\": [\n    1\n  ]\n}"},
    {"empty with a comment", "{\"a\": [ /* none yet */ ]}", INSERT_ELEMENT, "/a", nullptr, "1", END,
     "{\"a\": [1 /* none yet */ ]}"},
    {"empty root", "{}", INSERT_MEMBER, "", "a", "1", END, "{\n  \"a\": 1\n}"},
    // Replacing.
    {"replace keeps a one-line object on one line", "{\n  \"a\": {\"x\": 1},\n  \"b\": 2\n}", REPLACE, "/a",
     nullptr, "{\"y\": [1, {\"z\": 2}]}", 0, "{\n  \"a\": {\"y\": [1, {\"z\": 2}]},\n  \"b\": 2\n}"},
    {"replace scalar by short form", "{\n  \"a\": {\"x\": 1},\n  \"b\": 2\n}", REPLACE, "/b", nullptr,
     "{\"k\": 1}", 0, "{\n  \"a\": {\"x\": 1},\n  \"b\": {\n    \"k\": 1\n  }\n}"},
    {"replace in a one-line object", "{\"a\": [1, 2], \"b\": 3}", REPLACE, "/b", nullptr, "{\"k\": [{}]}", 0,
     "{\"a\": [1, 2], \"b\": {\"k\": [{}]}}"},
    {"replace with escapes", "{\"a\": \"x\" /* c */}", REPLACE, "/a", nullptr, "\"\xC3\xA9\\\"\\n\"", 0,
     "{\"a\": \"\xC3\xA9\\\"\\n\" /* c */}"},
    {"set replaces", "{\"a\": 1}", SET, "/a", nullptr, "5", 0, "{\"a\": 5}"},
    {"set adds a member", "{\"a\": 1}", SET, "/b", nullptr, "2", 0, "{\"a\": 1, \"b\": 2}"},
    {"set through an escaped key", "{\"a/b\": {\"~\": 1}}", SET, "/a~1b/~0", nullptr, "2", 0,
     "{\"a/b\": {\"~\": 2}}"},
    {"comment markers in strings", "{\n  \"u\": \"http://x\" /* c */\n}", INSERT_MEMBER, "", "q\"//", "\"/*\"", END,
     "{\n  \"u\": \"http://x\", /* c */\n  \"q\\\"//\": \"/*\"\n}"},
    {"set appends", "{\"l\": [1]}", SET, "/l/-", nullptr, "2", 0, "{\"l\": [1, 2]}"},
};

// Parses the case's value text and makes the one editor call its kind asks for, answering the
// editor's success; a kind outside the switch answers false.
bool run(JsonTextEditorC& editor, const EditCase& c)
{
  // ordered_json keeps members in written order, so the inserted {"x", "y", "w"} object is laid
  // out in that order; nlohmann::json would sort its keys.
  const ordered_json value = c.value ? ordered_json::parse(c.value) : ordered_json();
  switch (c.kind) {
  case REPLACE:
    return editor.replace(c.pointer, value);
  case INSERT_MEMBER:
    return editor.insert_member(c.pointer, c.key, value, c.position);
  case INSERT_ELEMENT:
    return editor.insert_element(c.pointer, value, c.position);
  case REMOVE:
    return editor.remove(c.pointer);
  case SET:
    return editor.set(c.pointer, value);
  }
  return false;
}

TEST(JsonTextEditorTest, EditsKeepTheLayoutAround)
{
  for (const EditCase& c : EDITS) {
    SCOPED_TRACE(c.name);
    JsonTextC text;
    ASSERT_TRUE(text.parse(c.before)) << text.get_error();
    JsonTextEditorC editor(text);
    // An ASSERT inside the loop ends the whole test at the first refused edit; SCOPED_TRACE names
    // the case.
    ASSERT_TRUE(run(editor, c)) << editor.get_error();
    EXPECT_EQ(text.get_text(), c.after);
    // The tree follows the edit.
    JsonTextC fresh;
    ASSERT_TRUE(fresh.parse(c.after));
    EXPECT_EQ(text.get_value(), fresh.get_value());
    // Equal values alone could hide nodes left from before the edit, so the node count must match
    // a fresh parse too.
    EXPECT_EQ(text.get_node_count(), fresh.get_node_count());
  }
}

TEST(JsonTextEditorTest, RefusedEditsLeaveTheText)
{
  // "a" has no leading '/', so it is not a pointer. A one-element list has places 0 and 1, so
  // place 2 and index 3 are out of reach. SET does not create /b to reach /b/c.
  const EditCase refused[] = {
      {"no such value", "{\"a\": [1]}", REPLACE, "/b", nullptr, "1", 0, "no such value"},
      {"not a pointer", "{\"a\": [1]}", REMOVE, "a", nullptr, nullptr, 0, "no such value"},
      {"member into a list", "{\"a\": [1]}", INSERT_MEMBER, "/a", "k", "1", END, "not an object"},
      {"element into an object", "{\"a\": [1]}", INSERT_ELEMENT, "", nullptr, "1", END, "not a list"},
      {"key there already", "{\"a\": [1]}", INSERT_MEMBER, "", "a", "1", END, "already has \"a\""},
      {"place past the end", "{\"a\": [1]}", INSERT_ELEMENT, "/a", nullptr, "1", 2, "has no place 2"},
      {"the root", "{\"a\": [1]}", REMOVE, "", nullptr, nullptr, 0, "whole text"},
      {"set below nothing", "{\"a\": [1]}", SET, "/b/c", nullptr, "1", 0, "no such value"},
      {"set past a list's end", "{\"a\": [1]}", SET, "/a/3", nullptr, "1", 0, "no such value"},
  };
  for (const EditCase& c : refused) {
    SCOPED_TRACE(c.name);
    JsonTextC text;
    ASSERT_TRUE(text.parse(c.before));
    JsonTextEditorC editor(text);
    EXPECT_FALSE(run(editor, c));
    EXPECT_NE(editor.get_error().find(c.after), std::string::npos) << editor.get_error();
    EXPECT_EQ(text.get_text(), c.before);
    EXPECT_TRUE(text.is_parsed());
  }
}

// A carriage return or a NUL ends a // comment as well, and JSON may follow on the line:
// such a line is neither a comment line nor the end of the item before it.
TEST(JsonTextEditorTest, CommentsEndedInsideALine)
{
  // Built with its length, 32, so both NUL bytes stay in the string; a plain char pointer would
  // end it at the first NUL.
  const std::string texts[] = {"[\n  1, // a\r2,\n  // b\r3,\n  4\n]",
                               std::string("[\n  1, // a\0 2,\n  // b\0 3,\n  4\n]", 32)};
  for (const std::string& before : texts) {
    SCOPED_TRACE(before);
    JsonTextC text;
    ASSERT_TRUE(text.parse(before)) << text.get_error();
    EXPECT_EQ(text.get_value(), nlohmann::json::parse("[1, 2, 3, 4]"));
    JsonTextEditorC editor(text);
    // Place 3 is before 4, so the line holding "// b" and then 3 must not be taken for a comment
    // line.
    ASSERT_TRUE(editor.insert_element("", 9, 3)) << editor.get_error();
    EXPECT_EQ(text.get_value(), nlohmann::json::parse("[1, 2, 3, 9, 4]"));
    // Element 0 shares its line with 2 behind the ended comment; removing the whole line would
    // lose 2, which the value check catches.
    ASSERT_TRUE(editor.remove("/0")) << editor.get_error();
    EXPECT_EQ(text.get_value(), nlohmann::json::parse("[2, 3, 9, 4]"));
  }
}

// Replacing a value with itself, where it is written as the editor writes it, changes no
// byte: the edit touches nothing around the value.
TEST(JsonTextEditorTest, ShowValuesReplacedByThemselvesLeaveTheText)
{
  const std::string show = read_show();
  JsonTextC text;
  ASSERT_TRUE(text.parse(show)) << text.get_error();
  JsonTextEditorC editor(text);
  int replaced = 0;
  // Every seventh node gives a spread sample of the show; the count check at the end keeps the
  // filter from passing too few.
  for (int i = 0; i < text.get_node_count(); i += 7) {
    const JsonNodeC& node = text.get_node(i);
    const std::string pointer = text.pointer_of(i);
    const ordered_json value = *text.find_value(pointer);
    // dump(-1) is compact with no spaces, so mostly scalars written exactly as dumped pass. Arrays
    // are also tried when no newline falls inside them, where the editor's one-line form must
    // reproduce the text. Anything else is skipped because its text differs from what the editor
    // writes.
    if (show.compare(node.m_start, node.m_end - node.m_start, value.dump(-1, ' ', false)) != 0 &&
        !(value.is_array() && show.find('\n', node.m_start) > node.m_end))
      continue;
    ASSERT_TRUE(editor.replace(pointer, value)) << editor.get_error();
    ASSERT_EQ(text.get_text(), show) << pointer;
    ++replaced;
  }
  EXPECT_GT(replaced, 100);
}

TEST(JsonTextEditorTest, ShowEditsChangeOnlyTheirLines)
{
  const std::string show = read_show();
  JsonTextC text;
  ASSERT_TRUE(text.parse(show)) << text.get_error();
  JsonTextEditorC editor(text);

  ASSERT_TRUE(editor.replace("/composition/tempo", 140)) << editor.get_error();
  LineChangeC change = line_change(show, text.get_text());
  EXPECT_EQ(change.m_first, 228u);
  EXPECT_EQ(change.m_removed, std::vector<std::string>{"    \"tempo\": 128,"});
  EXPECT_EQ(change.m_added, std::vector<std::string>{"    \"tempo\": 140,"});
  EXPECT_EQ(text.get_value()["composition"]["tempo"], 140);

  // Putting 128 back restores every byte, so each later edit starts from the unchanged show.
  ASSERT_TRUE(editor.replace("/composition/tempo", 128));
  ASSERT_EQ(text.get_text(), show);
  // Appending to the layer object gives the line closing its last member, a list, a comma, and
  // puts the new member on its own line at that indent.
  ASSERT_TRUE(editor.insert_member("/composition/layers/0", "hidden", true));
  change = line_change(show, text.get_text());
  EXPECT_EQ(change.m_removed.size(), 1u);
  EXPECT_EQ(change.m_added, (std::vector<std::string>{"        ],", "        \"hidden\": true"}));

  ASSERT_TRUE(editor.remove("/composition/layers/0/hidden"));
  ASSERT_EQ(text.get_text(), show);
  // An element written on one line with a comma after it goes with that comma, and no neighbouring
  // line changes.
  ASSERT_TRUE(editor.remove("/composition/labels/2"));
  change = line_change(show, text.get_text());
  EXPECT_EQ(change.m_removed, std::vector<std::string>{"      {\"time\": \"48b\", \"name\": \"sphere fills\"},"});
  EXPECT_TRUE(change.m_added.empty());
}

} // namespace
