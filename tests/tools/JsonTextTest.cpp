// JsonTextC: texts read exactly as kvtool's description parser reads them (nlohmann::json,
// comments ignored), with the place of every value: offsets that hold the value's own
// text, lines, columns and indents; errors with line and column.
#include "jsontext/JsonTextC.h"

#include "FileText.h"
#include "jsontext/JsonFormatC.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using nlohmann::json;

namespace {

// The lines, columns and indents expected below are those of the demo show as it now reads.
std::string read_show()
{
  return read_file_text(KOLVANE_SOURCE_DIR "/demo/show.json");
}

// Texts with the oddities makers write: comments everywhere, CRLF, tabs, spacing, escapes,
// a byte order mark, deep nesting.
const char* const ODD_TEXTS[] = {
    "{\"a\": 1, \"b\": [1, 2.5, -3e2], \"c\": {\"d\": null, \"e\": true, \"f\": false}}",
    "// leading comment\n{ /* inside */ \"a\" /* before colon */ : /* after */ 1 // end of line\n,\"b\":2}\n// trailing\n",
    "{\r\n  \"a\": [\r\n    1,\r\n    2\r\n  ],\r\n  \"b\": \"x\"\r\n}\r\n",
    "{\n\t\"a\":\t{\n\t\t\"b\" :[ 1 ,2 , 3 ]\n\t}\n}",
    "  [ \"\\u00e9\\\"\\\\\" , \"caf\xC3\xA9\" , {\"k\\u0041\\/y\": \"\\ud83d\\ude00\"} ]  ",
    "\xEF\xBB\xBF{\"bom\": 1}",
    "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]",
    "\"just a string\"",
    "  42  ",
    "{\"a\": {}, \"b\": [], \"c\": [{}, []]}",
    "{\"url\": \"http://x/*y*/\", // \"not\": 1\n \"n\": -0.5e-3 /* \"x\": { */}",
};

// Every node's text parses to the value its pointer names in the parsed value, and a
// member's key range holds its key.
void expect_nodes_hold_their_values(const JsonTextC& text)
{
  // Checks both directions for each node: pointer_of then find lands on the same index, and the
  // node's own span, parsed alone, equals what its pointer names in the whole value.
  for (int i = 0; i < text.get_node_count(); ++i) {
    const JsonNodeC& node = text.get_node(i);
    const std::string pointer = text.pointer_of(i);
    ASSERT_EQ(text.find(pointer), i) << pointer;
    const json* value = text.find_value(pointer);
    ASSERT_NE(value, nullptr) << pointer;
    const std::string own = text.get_text().substr(node.m_start, node.m_end - node.m_start);
    // Comments are ignored here because a container's span may hold comments, as the root of
    // ODD_TEXTS[1] does.
    EXPECT_EQ(json::parse(own, nullptr, false, true), *value) << pointer << ": " << own;
    if (node.is_member()) {
      const std::string key = text.get_text().substr(node.m_key_start, node.m_key_end - node.m_key_start);
      EXPECT_EQ(json::parse(key, nullptr, false), json(node.m_key)) << pointer;
    }
  }
}

TEST(JsonTextTest, ShowReadsBackByteForByteWithEveryNodeInPlace)
{
  const std::string show = read_show();
  ASSERT_GT(show.size(), 1000u);
  JsonTextC text;
  ASSERT_TRUE(text.parse(show)) << text.get_error();
  EXPECT_EQ(text.get_text(), show);
  // The reference value ignores comments as the text layer does; the show is laid out with LF and
  // a two-space step.
  EXPECT_EQ(text.get_value(), json::parse(show, nullptr, true, true));
  EXPECT_EQ(text.get_newline(), "\n");
  EXPECT_EQ(text.get_indent_unit(), "  ");
  expect_nodes_hold_their_values(text);
}

TEST(JsonTextTest, OddTextsReadBackByteForByteWithEveryNodeInPlace)
{
  for (const char* odd : ODD_TEXTS) {
    SCOPED_TRACE(odd);
    JsonTextC text;
    ASSERT_TRUE(text.parse(odd)) << text.get_error();
    EXPECT_EQ(text.get_text(), odd);
    EXPECT_EQ(text.get_value(), json::parse(odd, nullptr, true, true));
    expect_nodes_hold_their_values(text);
  }
}

TEST(JsonTextTest, LayoutFollowsTheText)
{
  JsonTextC text;
  ASSERT_TRUE(text.parse(ODD_TEXTS[2]));
  EXPECT_EQ(text.get_newline(), "\r\n");
  EXPECT_EQ(text.get_indent_unit(), "  ");
  ASSERT_TRUE(text.parse(ODD_TEXTS[3]));
  EXPECT_EQ(text.get_newline(), "\n");
  EXPECT_EQ(text.get_indent_unit(), "\t");
  ASSERT_TRUE(text.parse("{\n    \"a\": [\n        1\n    ]\n}"));
  EXPECT_EQ(text.get_indent_unit(), "    ");
  // With no indented line to learn from, the indent unit falls back to two spaces.
  ASSERT_TRUE(text.parse("{\"a\": 1}"));
  EXPECT_EQ(text.get_indent_unit(), "  ");
}

TEST(JsonTextTest, PointersGiveLineColumnAndIndent)
{
  struct Case {
    const char* pointer;
    int line;
    int column;
    const char* indent;
  };
  // Lines and columns count from 1 and mark where the value starts; the indent is the leading
  // whitespace of that line, so Position/1 sits at column 35 but carries the sixteen spaces of its
  // line.
  const Case cases[] = {
      {"", 15, 1, ""},
      {"/music", 16, 12, "  "},
      {"/composition/tempo", 228, 14, "    "},
      {"/composition/layers/0/effects", 245, 20, "        "},
      {"/composition/layers/0/effects/0", 246, 11, "          "},
      {"/composition/layers/0/effects/0/gizmos/Transform/Position/1", 252, 35, "                "},
  };
  JsonTextC text;
  ASSERT_TRUE(text.parse(read_show())) << text.get_error();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pointer);
    const int index = text.find(c.pointer);
    ASSERT_NE(index, JSON_NO_NODE);
    EXPECT_EQ(text.get_node(index).m_line, c.line);
    EXPECT_EQ(text.get_node(index).m_column, c.column);
    EXPECT_EQ(text.get_node(index).m_indent, c.indent);
  }
  // Keys are placed too; pointers escape "/" and "~".
  ASSERT_TRUE(text.parse("{\n  \"a/b\": {\"~\": [10, 20]}\n}"));
  // In a pointer ~1 stands for '/' and ~0 for '~'; column 21 is the 2 of 20 on the line   "a/b":
  // {"~": [10, 20]}.
  const int index = text.find("/a~1b/~0/1");
  ASSERT_NE(index, JSON_NO_NODE);
  EXPECT_EQ(text.get_node(index).m_column, 21);
  EXPECT_EQ(text.pointer_of(index), "/a~1b/~0/1");
  int line = 0;
  int column = 0;
  // position_of turns a byte offset into line and column; the key range starts at its opening
  // quote, column 3 after the two-space indent.
  text.position_of(text.get_node(text.find("/a~1b")).m_key_start, line, column);
  EXPECT_EQ(line, 2);
  EXPECT_EQ(column, 3);
  EXPECT_EQ(*text.find_value("/a~1b/~0/0"), json(10));
}

TEST(JsonTextTest, PointersThatNameNothing)
{
  JsonTextC text;
  ASSERT_TRUE(text.parse("{\"a\": [1, 2], \"b\": {\"c\": 3}}"));
  // Each names nothing: no leading '/', a missing member, an index past the end, a leading zero,
  // "-" (the place after the last element, which holds no value), steps into a number, ~ followed
  // by 2, and a dangling ~.
  for (const char* pointer : {"a", "/x", "/a/2", "/a/01", "/a/-", "/a/0/x", "/b/c/d", "/~2", "/b~"}) {
    EXPECT_EQ(text.find(pointer), JSON_NO_NODE) << pointer;
    EXPECT_EQ(text.find_value(pointer), nullptr) << pointer;
  }
}

// Malformed texts are refused where kvtool's parser refuses them, at the same line and
// column; a key given twice is refused too, at the second one.
TEST(JsonTextTest, MalformedTextGivesLineAndColumn)
{
  struct Case {
    const char* text;
    int line;
    int column;
    const char* words;
  };
  const Case cases[] = {
      {"", 1, 1, "unexpected end of input"},
      {"{\n  \"a\": 1,\n}", 3, 1, "expected string literal"},
      {"[1, 2", 1, 6, "unexpected end of input"},
      {"{\"a\" 1}", 1, 6, "expected ':'"},
      // The library names the newline it stopped on as column 0 of the next line.
      {"{\n  \"a\": tru\n}", 2, 11, "invalid literal"},
      {"{\"a\": 1} x", 1, 10, "expected end of input"},
      {"{\"a\": 1 /* open", 1, 16, "missing closing '*/'"},
      {"{\r\n\t\"a\": \"x\ty\"}", 2, 9, "control character"},
      {"{\"a\": 01}", 1, 8, "unexpected number literal"},
      {"\xEF\xBB{}", 1, 3, "invalid BOM"},
      {"{\"a\": 1,\n \"b\": {\"c\": 1, \"c\": 2}}", 2, 16, "/b: \"c\" is given twice"},
      {"[{\"x\": 1}, {\"y\": {\"\\u0078\": 1, \"x\": 2}}]", 1, 32, "/1/y: \"x\" is given twice"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    JsonTextC text;
    EXPECT_FALSE(text.parse(c.text));
    EXPECT_EQ(text.get_error_line(), c.line);
    EXPECT_EQ(text.get_error_column(), c.column);
    EXPECT_NE(text.get_error().find(c.words), std::string::npos) << text.get_error();
    EXPECT_EQ(text.get_error().find("line " + std::to_string(c.line) + ", column " + std::to_string(c.column) + ": "), 0u)
        << text.get_error();
    EXPECT_FALSE(text.is_parsed());
    // A failed parse leaves no tree: even the root pointer finds nothing.
    EXPECT_EQ(text.find(""), JSON_NO_NODE);
    // Where the library's own parser fails, it names the same place.
    try {
      const json ignored = json::parse(c.text, nullptr, true, true);
      // nlohmann::json accepts a repeated key and keeps the last, so a text it reads must be one
      // refused here for a key given twice.
      EXPECT_NE(text.get_error().find("given twice"), std::string::npos);
    } catch (const json::parse_error& ex) {
      const std::string place = "line " + std::to_string(c.line) + ", column " + std::to_string(c.column) + ":";
      // A library message at column 0 names another place than the one asserted above, so only the
      // others are compared.
      if (std::string(ex.what()).find(", column 0:") == std::string::npos) {
        EXPECT_NE(std::string(ex.what()).find(place), std::string::npos) << ex.what();
      }
    }
  }
}

TEST(JsonTextTest, DeepNestingIsReadWithoutRecursion)
{
  const size_t depth = 100000;
  const std::string deep = std::string(depth, '[') + std::string(depth, ']');
  JsonTextC text;
  ASSERT_TRUE(text.parse(deep)) << text.get_error();
  EXPECT_EQ(text.get_node_count(), static_cast<int>(depth));
  EXPECT_EQ(text.get_node(text.get_node_count() - 1).m_column, static_cast<int>(depth));
}

} // namespace
