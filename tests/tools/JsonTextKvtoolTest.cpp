// The text layer against kvtool itself: it reads what kvtool's description parser reads
// and refuses what that parser refuses, and it writes new values in the form `kvtool dump`
// writes descriptions (dump's two-space step and no indent give dump's own text).
#include "description/DescriptionBuilderC.h"
#include "description/DescriptionDumperC.h"
#include "FileText.h"
#include "jsontext/JsonFormatC.h"
#include "jsontext/JsonTextC.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using nlohmann::json;
using nlohmann::ordered_json;

namespace {

std::string read_show()
{
  return read_file_text(KOLVANE_SOURCE_DIR "/demo/show.json");
}

TEST(JsonTextKvtoolTest, ReadsWhatKvtoolReads)
{
  const std::string texts[] = {
      read_show(),
      "// c\n{/* c */\"a\" : [1, -2.5e3, \"\\u00e9\"], \"b\": {}} // c",
      "\xEF\xBB\xBF[]",
      std::string("{}\0{", 4),
      std::string("[1, // \0 2]", 11),
      "[1, // \r 2]",
      "",
      "{\"a\": 1,}",
      "[1] [2]",
      "{\"a\": 1 /* open",
      "{\"a\": 1, \"b\": {\"a\": 2, \"a\": 3}}",
      "{\"k\": \"\\u006b\", \"\\u006b\": 1, \"k\": 2}",
      "[\"\xC3\x28\"]",
      "[1e999]",
      "[-]",
      "tru",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.substr(0, 60));
    json kvtool_value;
    std::string kvtool_error;
    const bool kvtool_reads = parse_description(text, kvtool_value, kvtool_error);
    JsonTextC parsed;
    EXPECT_EQ(parsed.parse(text), kvtool_reads) << parsed.get_error() << " / " << kvtool_error;
    if (kvtool_reads) {
      EXPECT_EQ(parsed.get_value(), kvtool_value);
    }
  }
}

TEST(JsonTextKvtoolTest, ShortFormIsDumpsText)
{
  const ordered_json values[] = {
      ordered_json::parse(read_show(), nullptr, true, true),
      ordered_json::parse(R"({"z": {}, "a": [], "m": [[1, [2]], {"k": [{}]}], "s": "\u00e9\n", "n": [1.5, null, true]})"),
      ordered_json::parse("[]"),
      ordered_json::parse("0.1"),
  };
  const JsonFormatC format("  ", "\n");
  for (const ordered_json& value : values)
    EXPECT_EQ(format.write_short(value, "") + "\n", DescriptionDumperC::to_text(value));
}

} // namespace
