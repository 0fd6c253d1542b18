// kvtool's documents: descriptions built into documents, read back through the player's
// real loader, described again and rebuilt byte for byte; errors that name the file, the
// JSON path and the fault; and what `info` reports.
#include "anim/AnimKeyC.h"
#include "composition/CompositionC.h"
#include "composition/LayerTrackC.h"
#include "contracts/EffectBaseC.h"
#include "contracts/GizmoBaseC.h"
#include "description/Base64.h"
#include "description/ClassLookup.h"
#include "description/DescriptionBuilderC.h"
#include "description/DescriptionDumperC.h"
#include "description/StoredPayload.h"
#include "imports/ImportableBaseC.h"
#include "imports/ImportHandleC.h"
#include "imports/ImportListC.h"
#include "SceneImportC.h"
#include "SceneToImageImportC.h"
#include "session/DocumentInfoC.h"
#include "session/DocumentWriterC.h"
#include "session/ShowDocumentC.h"
#include "session/ToolSessionC.h"
#include "ShowFixtures.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Returns a session whose registry also holds the three test classes unless with_test_classes is
// false. Tests that must see only the player's own classes pass false, as do tests that register
// one test class themselves. The unique_ptr gives each test sole ownership of its session.
std::unique_ptr<ToolSessionC> make_session(bool with_test_classes = true)
{
  // The shipped-show test passes the program's data folder to this constructor. This path is meant
  // to offer nothing more, so classes come only from the player and from the registrations below.
  std::unique_ptr<ToolSessionC> session(new ToolSessionC("no-plugins-here"));
  if (with_test_classes) {
    // These are the classes the descriptions name "All Kinds", "Test Effect" and "Test Import".
    // Without them, descriptions that name these classes refer to unknown classes.
    session->get_registry().register_class(&all_kinds_desc());
    session->get_registry().register_class(&test_effect_desc());
    session->get_registry().register_class(&test_import_desc());
  }
  return session;
}

// Stored data of a test importable named `name`, as base64.
std::string test_import_data(const std::string& name)
{
  // The importable is made only to be saved. Its name is the one thing the load test later reads
  // back from it.
  TestImportC import;
  import.name = name;
  std::vector<uint8_t> chunks;
  // save_payload fills chunks with the importable's stored form. This is the form a class-named
  // import carries in its "data" entry.
  save_payload(&import, chunks);
  // Base64 turns arbitrary bytes into text that can sit inside a JSON string. The load test finds
  // "blob contents" again as the loaded importable's name, so the name survives the encoding and
  // the build.
  return encode_base64(chunks.data(), chunks.size());
}

// Returns a description that touches every parameter kind, the list, number and name forms of key
// flags, both range modes, nested folders and a class-named import. blob_data is the only part not
// fixed at compile time.
std::string every_kind_description(const std::string& blob_data)
{
  // The raw string is closed and reopened around blob_data so the base64 text lands inside the
  // "data" string. The JSON carries a // comment, which the builder accepts. Times mix ticks (0),
  // beats ("1b") and seconds ("8s"). At tempo 120 with 4 divisions a beat is 1024 ticks and a
  // second 2048, so "16b" and "8s" are both 16384.
  return R"({
  // every parameter kind, keys of every flag, ranges, folders and images
  "music": "tune.mp3",
  "imports": [
    {"folder": "Pictures", "items": [
      {"file": "red.png", "settings": {"transparency": "stencil", "stencil": [255, 0, 0], "mipmap": "point",
                                       "gamma": 1.5, "orientation": 1}},
      {"folder": "Nested", "items": [{"file": "blue.png", "name": "blue", "stored_name": "C:\\Demo\\blue.png"}]}
    ]},
    {"class": "Test Import", "name": "blob", "data": ")" +
         blob_data + R"("}
  ],
  "composition": {
    "name": "Main", "size": [320, 240], "tempo": 120, "divisions": 4, "end": "16b", "color": [0.1, 0.2, 0.3],
    "labels": [{"time": "4b", "name": "drop"}, {"time": "1s", "name": "intro"}],
    "layers": [
      {"name": "Top", "flags": 21, "span": {"offset": "1b", "keys": [0, "4b", {"time": "6b", "flags": 2}, "8s"]},
       "effects": [
         {"class": "All Kinds", "name": "every kind", "flags": 37, "span": [0, "3.5s"],
          "gizmos": {
            "Values": {
              "Mode": {"value": "Blink", "keys": [{"time": 0, "value": 0}, {"time": "1b", "value": "On", "flags": ["hold"]}]},
              "Alpha": {"value": 0.5,
                        "keys": [{"time": 0, "value": 0, "flags": ["smooth"], "tension": 0.25, "continuity": -0.5,
                                  "bias": 0.75, "ease_in": 0.1, "ease_out": 0.2},
                                 {"time": "2b", "value": 1, "flags": ["linear"]},
                                 {"time": "4b", "value": 0.25, "flags": ["hold"]},
                                 {"time": "5b", "value": 0.75, "flags": 0}],
                        "start_range": "repeat", "end_range": "loop"},
              "Position": [10, 20],
              "Axis": {"value": [0, 1, 0], "keys": [{"time": "1b", "value": [1, 2, 3]}, {"time": "3b", "value": [3, 2, 1]}]},
              "Tint": [1, 0.5, 0.25, 0.75],
              "Caption": "hi there",
              "Picture": {"value": "red.png", "offset": "1b", "scale": 0.5,
                          "keys": [{"time": 0, "file": "red.png"},
                                   {"time": "2b", "file": "blue", "offset": 100, "scale": 2}]}
            },
            "More": {"$flags": 65, "Speed": {"value": 3, "animated": true}, "Speed#2": 7}
          }},
         {"class": "Test Effect", "name": "second", "gizmos": {"Attributes": {"Value": 2.5, "File": "blob"}}}
       ]},
      {"name": "Bottom", "span": [], "effects": []}
    ]
  }
})";
}

// Puts the two pictures and show.json in one temporary folder, so the description's plain file
// names red.png and blue.png are found beside it.
struct Fixture {
  TempDir dir;
  std::string description;
  Fixture()
  {
    // red.png is 8 by 4 and blue.png 4 by 4, each one solid colour. The round-trip test compares
    // the dumped red.png byte for byte with this file.
    EXPECT_TRUE(write_solid_png(dir.file("red.png"), 8, 4, 255, 0, 0));
    EXPECT_TRUE(write_solid_png(dir.file("blue.png"), 4, 4, 0, 0, 255));
    description = dir.file("show.json");
    // The blob import is saved with the name "blob contents", which the load and info tests look
    // for.
    write_text_file(description, every_kind_description(test_import_data("blob contents")));
  }
};

// Builds the description file at path into a document, then writes it to memory. On a build
// failure it returns an empty vector and copies the builder's error. Callers therefore test for
// emptiness and stream error as the reason.
std::vector<uint8_t> build_bytes(ToolSessionC& session, const std::string& path, std::string& error)
{
  // Each call starts from an empty document. Comparing the bytes of two calls therefore compares
  // only what the two descriptions produce.
  ShowDocumentC document;
  DescriptionBuilderC builder(session.get_registry());
  std::vector<uint8_t> bytes;
  if (!builder.build_file(path, document)) {
    error = builder.get_error();
    return bytes;
  }
  // This check is EXPECT because ASSERT cannot be used in a function that returns a value.
  // write_memory returning 0 means success; on failure the bytes produced so far are still
  // returned.
  EXPECT_EQ(0, DocumentWriterC::write_memory(document, bytes));
  return bytes;
}

} // namespace

// Builds the full description and loads it through the session's own loader. It then checks the
// loaded objects value by value, showing the builder wrote what the player reads.
TEST(KvtoolDocument, DescriptionLoadsThroughThePlayersLoader)
{
  Fixture fixture;
  auto session = make_session();
  std::string error;
  std::vector<uint8_t> bytes = build_bytes(*session, fixture.description, error);
  ASSERT_FALSE(bytes.empty()) << error;

  std::vector<std::string> load_errors;
  // load returns 0 on success and gathers texts in load_errors. With every class registered there
  // must be none.
  ASSERT_EQ(0, session->load(bytes, load_errors));
  // gtest evaluates the text after << only when the check fails. front() is therefore reached only
  // when the list holds something.
  EXPECT_TRUE(load_errors.empty()) << load_errors.front();
  DemoPlayerC& player = session->get_player();
  EXPECT_EQ("tune.mp3", player.get_music_file());
  CompositionC* composition = player.get_composition();
  ASSERT_NE(nullptr, composition);
  EXPECT_STREQ("Main", composition->get_name());
  EXPECT_EQ(320, composition->get_layout_width());
  // "16b" at 1024 ticks a beat is 16384.
  EXPECT_EQ(16 * 1024, composition->get_end_time());
  ASSERT_EQ(2, composition->get_label_count());
  // Labels come back ordered by time. "intro" at "1s" is 2048 ticks and comes before "drop" at
  // "4b" (4096), though it was written second.
  EXPECT_EQ(2048, composition->get_label_time(0));
  EXPECT_STREQ("intro", composition->get_label_name(0));

  ASSERT_EQ(2, composition->get_layer_count());
  LayerTrackC* top = composition->get_layer(0);
  EXPECT_STREQ("Top", top->get_name());
  // 21 is 0x15, the form the info test expects for this layer.
  EXPECT_EQ(21, top->get_flags());
  // The span's "offset": "1b" is 1024 ticks.
  EXPECT_EQ(1024, top->get_time_segment()->get_offset());
  // The span keys fall at 0, 4096, 6144 and 16384 ("8s"). Time 1024 lies in the first on stretch.
  // Time 4106 lies between 4096 and 6144, where the layer is off.
  EXPECT_TRUE(top->get_time_segment()->is_active(1024));
  EXPECT_FALSE(top->get_time_segment()->is_active(4 * 1024 + 10));
  // An empty span has no keys, so the layer is off even at 0.
  EXPECT_FALSE(composition->get_layer(1)->get_time_segment()->is_active(0));
  ASSERT_EQ(2, top->get_effect_count());
  // This is an ASSERT because the static_cast below is only sound once the class id matches.
  ASSERT_EQ(CID_ALL_KINDS_EFFECT, top->get_effect(0)->get_class_id());
  AllKindsEffectC* every = static_cast<AllKindsEffectC*>(top->get_effect(0));
  EXPECT_STREQ("every kind", every->get_name());
  EXPECT_EQ(37u, every->get_flags());
  EXPECT_STREQ("second", top->get_effect(1)->get_name());

  // Values as the effect reads them at a time.
  EXPECT_EQ(1, static_cast<IntParameterC*>(every->parameter(0, 0))->get_value(1500));
  // Alpha's key at "2b" is at 2048 with value 1.
  EXPECT_FLOAT_EQ(1.0f, static_cast<FloatParameterC*>(every->parameter(0, 1))->get_value(2048));
  // At 4196 the hold key at 4096 still gives 0.25. The next key comes at "5b", 5120.
  EXPECT_FLOAT_EQ(0.25f, static_cast<FloatParameterC*>(every->parameter(0, 1))->get_value(4096 + 100));
  Vec2C position = static_cast<Vector2ParameterC*>(every->parameter(0, 2))->get_value(0);
  EXPECT_FLOAT_EQ(10.0f, position.x);
  EXPECT_FLOAT_EQ(20.0f, position.y);
  // Index 4 is Tint; index 3, Axis, is not read here.
  RgbaC tint = static_cast<ColorParameterC*>(every->parameter(0, 4))->get_value(0);
  EXPECT_FLOAT_EQ(0.75f, tint.a);
  EXPECT_STREQ("hi there", static_cast<TextParameterC*>(every->parameter(0, 5))->get_val(0, nullptr, 0));
  FileParameterC* picture = static_cast<FileParameterC*>(every->parameter(0, 6));
  // At 100 the key at 0 applies; it names red.png.
  ASSERT_NE(nullptr, picture->get_file(100));
  EXPECT_STREQ("red.png", picture->get_file(100)->get_importable()->get_filename());
  // At 3000 the key at 2048 applies. It names the import "blue" by its "name" entry, while the
  // importable's file name is its stored_name.
  ASSERT_NE(nullptr, picture->get_file(3000));
  EXPECT_STREQ("C:\\Demo\\blue.png", picture->get_file(3000)->get_importable()->get_filename());
  // "$flags" sets the gizmo's own flags; 65 is 0x41.
  EXPECT_EQ(65u, every->get_gizmo(1)->get_flags());
  EXPECT_FLOAT_EQ(3.0f, static_cast<FloatParameterC*>(every->parameter(1, 0))->get_value(0));
  // "Speed#2" lands on parameter 1 of gizmo 1, and "Speed" on parameter 0.
  EXPECT_FLOAT_EQ(7.0f, static_cast<FloatParameterC*>(every->parameter(1, 1))->get_value(0));

  // Imports: a folder with a nested folder, parents as entry numbers.
  ImportListC* imports = player.get_import_list();
  // Folders count as entries, numbered depth first. That gives 0 Pictures, 1 red.png, 2 Nested, 3
  // blue.png and 4 blob.
  ASSERT_EQ(5, imports->get_handle_count());
  EXPECT_TRUE(imports->get_handle(0)->get_flags() & IMPORT_FLAG_FOLDER);
  EXPECT_EQ(0, imports->get_handle(1)->get_parent());
  EXPECT_EQ(0, imports->get_handle(2)->get_parent());
  EXPECT_EQ(2, imports->get_handle(3)->get_parent());
  // -1 marks an entry at the top level, outside any folder.
  EXPECT_EQ(-1, imports->get_handle(4)->get_parent());
  // The base64 payload came back as an importable carrying the saved name.
  EXPECT_EQ("blob contents", static_cast<TestImportC*>(imports->get_handle(4)->get_importable())->name);
  TestEffectC* second = static_cast<TestEffectC*>(top->get_effect(1));
  // "File": "blob" resolves by import name to the very handle at entry 4, compared by pointer.
  EXPECT_EQ(imports->get_handle(4), second->file_parameter()->get_file(0));
}

// Builds and loads the document, then dumps it in both forms. It rebuilds each dump, demands the
// same bytes, and checks the dumped JSON still says what the description said.
TEST(KvtoolDocument, BuildOfDumpIsByteForByteAndDumpKeepsTheMeaning)
{
  Fixture fixture;
  auto session = make_session();
  std::string error;
  std::vector<uint8_t> first = build_bytes(*session, fixture.description, error);
  ASSERT_FALSE(first.empty()) << error;
  std::vector<std::string> load_errors;
  // The document is loaded once; both forms are dumped from the same loaded player.
  ASSERT_EQ(0, session->load(first, load_errors));

  // The short form (the default) and the full form both rebuild the document.
  for (bool full : {false, true}) {
    SCOPED_TRACE(full ? "full form" : "short form");
    TempDir out;
    DemoPlayerC& player = session->get_player();
    // A fresh dumper is used for each form. set_full(true) selects the full form; the short form
    // leaves out what a new object holds anyway.
    DescriptionDumperC dumper(session->get_registry());
    dumper.set_full(full);
    nlohmann::ordered_json dumped;
    // dump fills dumped for the target folder and base name "show". write_files then writes the
    // imported files there, so it runs after dump.
    ASSERT_TRUE(dumper.dump(player.get_music_file(), player.get_device_set(), player.get_import_list(),
                            player.get_composition(), out.path(), "show", dumped))
        << dumper.get_error();
    ASSERT_TRUE(dumper.write_files(false)) << dumper.get_error();
    // to_text turns the JSON into the text saved as show.json, which the rebuild below reads.
    write_text_file(out.file("show.json"), DescriptionDumperC::to_text(dumped));

    // The pictures are written out under their stored names.
    std::vector<uint8_t> picture;
    // red.png's stored name is a relative path, so the file lands beside show.json with its
    // original bytes.
    EXPECT_TRUE(read_whole_file(out.file("red.png"), picture));
    std::vector<uint8_t> original;
    EXPECT_TRUE(read_whole_file(fixture.dir.file("red.png"), original));
    EXPECT_EQ(original, picture);
    // A stored name that is no relative path goes into the dump's own folder and is kept.
    EXPECT_TRUE(read_whole_file(out.file("show.files/blue.png"), picture));
    EXPECT_EQ("show.files/blue.png", dumped["imports"][0]["items"][1]["items"][0]["file"]);
    EXPECT_EQ("C:\\Demo\\blue.png", dumped["imports"][0]["items"][1]["items"][0]["stored_name"]);

    // The rebuilt bytes must equal the first build. This holds only if the dump keeps everything
    // the writer stores.
    std::vector<uint8_t> second = build_bytes(*session, out.file("show.json"), error);
    ASSERT_FALSE(second.empty()) << error;
    EXPECT_EQ(first, second);

    // The description says what the original said.
    const nlohmann::ordered_json& values =
        dumped["composition"]["layers"][0]["effects"][0]["gizmos"]["Values"];
    // Choices by name in the short form.
    EXPECT_EQ(full ? nlohmann::ordered_json(2) : nlohmann::ordered_json("Blink"), values["Mode"]["value"]);
    // Caption and Position were given without keys and come back as bare values.
    EXPECT_EQ("hi there", values["Caption"]);
    // Position is written as floats, 10.0 and 20.0, so the comparison uses doubles.
    EXPECT_EQ(nlohmann::ordered_json({10.0, 20.0}), values["Position"]);
    EXPECT_EQ("repeat", values["Alpha"]["start_range"]);
    EXPECT_EQ("loop", values["Alpha"]["end_range"]);
    // The key flag given as ["linear"] comes back as a list of names.
    EXPECT_EQ(nlohmann::ordered_json({"linear"}), values["Alpha"]["keys"][1]["flags"]);
    EXPECT_EQ(0.25, values["Alpha"]["keys"][0]["tension"]);
    // Imports are referred to by the file name part of what they store.
    EXPECT_EQ("blue.png", values["Picture"]["keys"][1]["file"]);
    EXPECT_EQ("stencil", dumped["imports"][0]["items"][0]["settings"]["transparency"]);
    EXPECT_EQ("Nested", dumped["imports"][0]["items"][1]["folder"]);
    EXPECT_EQ(true, dumped["composition"]["layers"][0]["effects"][0]["gizmos"]["More"]["Speed"]["animated"]);
    // The value given as "Speed#2": 7 is written back under the same name.
    EXPECT_EQ(7.0, dumped["composition"]["layers"][0]["effects"][0]["gizmos"]["More"]["Speed#2"]);
    // What a new object holds is left out of the short form only.
    const nlohmann::ordered_json& composition = dumped["composition"];
    // tempo and time_setting_a appear only in the full form. The description's tempo of 120 is
    // therefore what a new composition holds.
    EXPECT_EQ(full, composition.contains("tempo"));
    EXPECT_EQ(full, composition.contains("time_setting_a"));
    // The second effect was given no span, so its span is a new one's and only the full form
    // writes it.
    EXPECT_EQ(full, dumped["composition"]["layers"][0]["effects"][1].contains("span"));
    // The description names no devices, so they too appear only in the full form.
    EXPECT_EQ(full, dumped.contains("devices"));
  }
}

// Round-trips the player's built-in classes. It skips unless X-Image is registered, and adds
// RotoSphere and RotoBox only when they exist as well.
TEST(KvtoolDocument, BuiltinEffectsRoundTripWhenRegistered)
{
  // Passing false leaves only the player's own classes in the registry.
  auto session = make_session(false);
  if (!find_class_by_name(session->get_registry(), "X-Image"))
    GTEST_SKIP() << "X-Image is not registered with the built-in classes yet";
  TempDir dir;
  ASSERT_TRUE(write_solid_png(dir.file("pic.png"), 16, 16, 0, 255, 0));
  // Position is keyed from [0, 0] at 0 to [100, 50] at "2b", which is 2048 ticks.
  std::string text = R"({"imports": ["pic.png"], "composition": {"layers": [{"effects": [
      {"class": "X-Image", "gizmos": {"Transform": {"Position": {"keys": [{"time": 0, "value": [0, 0]},
                                                                       {"time": "2b", "value": [100, 50]}]}},
                                    "Attributes": {"Image Source": "pic.png", "Fill Color": [1, 1, 1, 0.5]}}}]}]}})";
  // rfind("]}]}}") finds the ']' that closes the effects array. Inserting before it appends one
  // more effect, with no gizmos, for each of these classes that is registered.
  for (const char* name : {"RotoSphere", "RotoBox"}) {
    if (find_class_by_name(session->get_registry(), name))
      text.insert(text.rfind("]}]}}"), std::string(R"(, {"class": ")") + name + R"("})");
  }
  write_text_file(dir.file("show.json"), text);
  std::string error;
  std::vector<uint8_t> first = build_bytes(*session, dir.file("show.json"), error);
  ASSERT_FALSE(first.empty()) << error;
  std::vector<std::string> load_errors;
  ASSERT_EQ(0, session->load(first, load_errors));
  DemoPlayerC& player = session->get_player();
  TempDir out;
  DescriptionDumperC dumper(session->get_registry());
  nlohmann::ordered_json dumped;
  // No set_full call, so this is the short form.
  ASSERT_TRUE(dumper.dump(player.get_music_file(), player.get_device_set(), player.get_import_list(),
                          player.get_composition(), out.path(), "show", dumped));
  ASSERT_TRUE(dumper.write_files(false)) << dumper.get_error();
  write_text_file(out.file("show.json"), DescriptionDumperC::to_text(dumped));
  // Equal bytes show the built-ins' parameters survive the short form's omissions.
  EXPECT_EQ(first, build_bytes(*session, out.file("show.json"), error)) << error;
}

TEST(KvtoolDocument, TimesInBarsBeatsAndAroundLabels)
{
  ShowTempo tempo(120, 4); // a beat is 1024 ticks, a bar 4096, a second 2048
  // "drop zone" begins with "drop", yet each resolves to its own label: "drop" to 8192 and "drop
  // zone" to 100. "drops" below is refused, so a label is not matched by prefix.
  tempo.labels = {{"drop", 8192}, {"drop zone", 100}};
  struct Case {
    nlohmann::json value;
    int ticks;
  };
  // "3:2" is bar 3 beat 2 counted from 1: 2 bars of 4096 plus 1 beat of 1024 is 9216. "1:2.5" is
  // 1.5 beats, 1536. A number without a unit is ticks, so "drop zone+10" is 110. Minutes use 2048
  // ticks a second: "1m30s" is 90 × 2048 = 184320, and "drop+1m" is 8192 + 122880 = 131072.
  const Case cases[] = {
      {512, 512},          {"100t", 100},           {"1.5b", 1536},        {"2beats", 2048},     {"2bar", 8192},
      {"1bars", 4096},     {"0.5s", 1024},          {"1:1", 0},            {"3:2", 9216},        {"1:2.5", 1536},
      {"drop", 8192},      {"drop+2b", 10240},      {"drop-1bar", 4096},   {"drop+0.5s", 9216},  {"drop zone", 100},
      {"drop zone+10", 110}, {"2m", 245760},        {"1m30s", 184320},     {"0.5m", 61440},      {"-1m30s", -184320},
      {"drop+1m", 131072},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value.dump());
    // The -1 start differs from every expected result, so a parse that returns true without
    // writing ticks fails the check.
    int ticks = -1;
    std::string error;
    EXPECT_TRUE(parse_show_time(c.value, tempo, ticks, error)) << error;
    EXPECT_EQ(c.ticks, ticks);
  }
  // Bars and beats count from 1, so "0:1" and "1:0" fail. With 4 divisions "1:5" names a fifth
  // beat that does not exist. A "+" with nothing or no time after it fails too. So do a unit with
  // no number, minutes followed by a negative or unitless part, and "1ms".
  const char* bad[] = {"0:1", "1:5", "1:0", "drops", "drop+", "drop+x", "2:", "b", "m", "1m-5s", "1m5", "1ms"};
  for (const char* text : bad) {
    int ticks = 0;
    std::string error;
    EXPECT_FALSE(parse_show_time(nlohmann::json(text), tempo, ticks, error)) << text;
    // Every refusal comes with a message.
    EXPECT_FALSE(error.empty());
  }
  // On the command line a bare number has no unit and is refused; the other forms stand.
  for (const char* text : {"10", "2.5", "-3"}) {
    int ticks = 0;
    std::string error;
    EXPECT_FALSE(parse_command_line_time(text, tempo, ticks, error)) << text;
    // The message suggests the seconds form of the same text, such as "10s" for "10".
    EXPECT_NE(std::string::npos, error.find("\"" + std::string(text) + "s\" for seconds")) << error;
  }
  // Every string case parses the same on the command line. Only 512, the one case that is a JSON
  // number, is left out.
  for (const Case& c : cases) {
    int ticks = -1;
    std::string error;
    if (c.value.is_string()) {
      EXPECT_TRUE(parse_command_line_time(c.value.get<std::string>(), tempo, ticks, error) && ticks == c.ticks)
          << c.value << ": " << error;
    }
  }
  // format_bar_beat reverses the bar:beat form. 0 is "1:1", and 9216 is two bars and one beat past
  // it, "3:2".
  EXPECT_EQ("1:1", format_bar_beat(0, tempo));
  EXPECT_EQ("3:2", format_bar_beat(9216, tempo));
  // A position between beats prints its beat with two decimals: 1536 is 1.5 beats, so beat 2.50.
  EXPECT_EQ("1:2.50", format_bar_beat(1536, tempo));

  // In a description: labels may be placed from other labels in any order, and keys and
  // spans use them.
  auto session = make_session();
  TempDir dir;
  ShowDocumentC document;
  DescriptionBuilderC builder(session->get_registry());
  // build_text takes the text, the file name used in errors and the folder for relative paths.
  // "break" refers to "drop", which is written after it. drop = "3:1" = 8192, break = drop + 1 bar
  // = 12288, and end = break + 2 bars = 20480.
  ASSERT_TRUE(builder.build_text(R"({"composition": {"end": "end", "labels": [
      {"time": "drop+1bar", "name": "break"}, {"time": "3:1", "name": "drop"}, {"time": "break+2bar", "name": "end"}],
      "layers": [{"span": ["drop-1b", "break"], "effects": [{"class": "All Kinds", "span": ["2:1", "drop"],
        "gizmos": {"Values": {"Alpha": {"keys": [{"time": "drop+2b", "value": 1}]}}}}]}]}})",
                                 "show.json", dir.path(), document))
      << builder.get_error();
  CompositionC* composition = document.m_composition;
  ASSERT_EQ(3, composition->get_label_count());
  // The labels are ordered by time, so "drop" (8192) is label 0 though it was written second.
  EXPECT_EQ(8192, composition->get_label_time(0));
  EXPECT_STREQ("break", composition->get_label_name(1));
  EXPECT_EQ(12288, composition->get_label_time(1));
  // The composition's "end": "end" takes the label's 20480.
  EXPECT_EQ(20480, composition->get_end_time());
  ActiveSpanC* span = composition->get_layer(0)->get_time_segment();
  // "drop-1b" is 8192 − 1024 = 7168.
  EXPECT_EQ(7168, span->get_key(0)->get_time());
  EXPECT_EQ(12288, span->get_key(1)->get_time());
  AllKindsEffectC* effect = static_cast<AllKindsEffectC*>(composition->get_layer(0)->get_effect(0));
  // "2:1" is one bar in, 4096.
  EXPECT_EQ(4096, effect->get_time_segment()->get_key(0)->get_time());
  // "drop+2b" is 8192 + 2048 = 10240.
  EXPECT_EQ(10240, effect->parameter(0, 1)->get_controller()->get_key(0)->get_time());

  // A label that leads back to itself, and an unknown label, are errors naming the path.
  EXPECT_FALSE(builder.build_text(R"({"composition": {"labels": [{"time": "b+1b", "name": "a"}, {"time": "a+1b", "name": "b"}]}})",
                                  "show.json", dir.path(), document));
  // Column 38 is the opening quote of label 0's "time" value. The 37 characters before it are
  // {"composition": {"labels": [{"time": followed by a blank.
  EXPECT_EQ(0u, builder.get_error().find("show.json:1:38: /composition/labels/0/time: ")) << builder.get_error();
  // "outro" is no label. The error lists the known ones, here only "intro".
  EXPECT_FALSE(builder.build_text(R"({"composition": {"labels": [{"time": 0, "name": "intro"}], "layers": [{"span": ["outro"]}]}})",
                                  "show.json", dir.path(), document));
  EXPECT_NE(std::string::npos, builder.get_error().find("labels: \"intro\"")) << builder.get_error();
}

// "flags": "linear" for one flag, true/false for on/off choices, and labels written without
// the leading blanks some classes give them.
TEST(KvtoolDocument, ShorthandsForOneFlagAndOnOffBuildLikeTheLongForm)
{
  // Only the player's own classes are needed, since the test names X-Image alone.
  auto session = make_session(false);
  if (!find_class_by_name(session->get_registry(), "X-Image"))
    GTEST_SKIP() << "X-Image is not registered with the built-in classes yet";
  TempDir dir;
  // The Blur parameters are named here without the two leading blanks the class gives them, which
  // the long form writes as "  Frames#2" and "  Step".
  const std::string shorthand = R"({"composition": {"layers": [{"effects": [{"class": "X-Image", "gizmos": {
      "Render": {"Blending": true, "Depth Test": false, "Clear Depth Buffer": false},
      "Border": {"Border": true}, "Blur": {"Frames#2": 5, "Step": 7},
      "Transform": {"Position": {"keys": [{"time": 0, "value": [0, 0], "flags": "linear"}]}}}}]}]}})";
  const std::string long_form = R"({"composition": {"layers": [{"effects": [{"class": "X-Image", "gizmos": {
      "Render": {"Blending": "Enabled", "Depth Test": "Disabled", "Clear Depth Buffer": "Off"},
      "Border": {"Border": 1}, "Blur": {"  Frames#2": 5, "  Step": 7},
      "Transform": {"Position": {"keys": [{"time": 0, "value": [0, 0], "flags": ["linear"]}]}}}}]}]}})";
  write_text_file(dir.file("short.json"), shorthand);
  write_text_file(dir.file("long.json"), long_form);
  std::string error;
  std::vector<uint8_t> first = build_bytes(*session, dir.file("short.json"), error);
  ASSERT_FALSE(first.empty()) << error;
  // Both forms must give identical bytes, showing the shorthands are read as their long forms.
  EXPECT_EQ(build_bytes(*session, dir.file("long.json"), error), first) << error;

  // GL_TRUE is 0 for the colour masks: true there would mean the opposite, so it is refused.
  ShowDocumentC document;
  DescriptionBuilderC builder(session->get_registry());
  // The builder refuses rather than storing a value that means the opposite.
  EXPECT_FALSE(builder.build_text(R"({"composition": {"layers": [{"effects": [{"class": "X-Image",
      "gizmos": {"Render": {"Red Color Mask": true}}}]}]}})", "show.json", dir.path(), document));
  EXPECT_NE(std::string::npos, builder.get_error().find("not an on/off parameter")) << builder.get_error();
}

// Builds a document whose imports hold a whole composition and a raster of it. It loads the
// document, checks how the references resolve, and rebuilds the dump byte for byte.
TEST(KvtoolDocument, NestedScenesRoundTripThroughTheirStoredForm)
{
  auto session = make_session();
  // The player registers the nested-scene classes; kvtool uses them as they are.
  ASSERT_NE(nullptr, find_class_by_name(session->get_registry(), "Scene"));
  ASSERT_NE(nullptr, find_class_by_name(session->get_registry(), "Scene to Image"));
  TempDir dir;
  ASSERT_TRUE(write_solid_png(dir.file("red.png"), 4, 4, 255, 0, 0));
  // The "Scene" import carries a composition under "scene". "Scene to Image" names that import as
  // its "source", and the outer effect uses the raster by its import name.
  write_text_file(dir.file("show.json"), R"({
    "imports": [
      "red.png",
      {"class": "Scene", "name": "inner", "scene": {
        "name": "Inner", "size": [100, 50], "tempo": 90, "end": "2b",
        "layers": [{"name": "inside", "effects": [
          {"class": "All Kinds", "span": [0, "2b"], "gizmos": {"Values": {"Picture": "red.png", "Alpha": 0.5}}}]}]}},
      {"class": "Scene to Image", "name": "inner raster", "source": "inner"}
    ],
    "composition": {"layers": [{"effects": [
      {"class": "All Kinds", "gizmos": {"Values": {"Picture": "inner raster"}}}]}]}})");
  std::string error;
  std::vector<uint8_t> first = build_bytes(*session, dir.file("show.json"), error);
  ASSERT_FALSE(first.empty()) << error;
  std::vector<std::string> load_errors;
  ASSERT_EQ(0, session->load(first, load_errors));
  EXPECT_TRUE(load_errors.empty());

  DemoPlayerC& player = session->get_player();
  ImportListC* imports = player.get_import_list();
  // Three entries: red.png, the scene and its raster.
  ASSERT_EQ(3, imports->get_handle_count());
  ASSERT_EQ(CID_SCENE_IMPORT, imports->get_handle(1)->get_importable()->get_class_id());
  ASSERT_EQ(CID_SCENE_TO_IMAGE, imports->get_handle(2)->get_importable()->get_class_id());
  // The scene's file name is its composition's name "Inner", not its import name "inner". The
  // raster's file name is its import name.
  EXPECT_STREQ("Inner", imports->get_handle(1)->get_importable()->get_filename());
  EXPECT_STREQ("inner raster", imports->get_handle(2)->get_importable()->get_filename());
  CompositionC* inner = static_cast<SceneImportC*>(imports->get_handle(1)->get_importable())->get_composition();
  ASSERT_NE(nullptr, inner);
  EXPECT_EQ(90, inner->get_beats_per_minute());
  EXPECT_EQ(8, inner->get_time_setting_a());
  ASSERT_EQ(1, inner->get_layer_count());
  ASSERT_EQ(1, inner->get_layer(0)->get_effect_count());
  AllKindsEffectC* nested = static_cast<AllKindsEffectC*>(inner->get_layer(0)->get_effect(0));
  // The effect inside the scene reaches entry 0 of the same import list. Names inside a scene
  // therefore resolve against the document's imports.
  EXPECT_EQ(imports->get_handle(0), static_cast<FileParameterC*>(nested->parameter(0, 6))->get_file(0));
  // The raster's source is the scene's handle itself.
  EXPECT_EQ(imports->get_handle(1), static_cast<SceneToImageImportC*>(imports->get_handle(2)->get_importable())->get_source_scene());
  AllKindsEffectC* outer = static_cast<AllKindsEffectC*>(player.get_composition()->get_layer(0)->get_effect(0));
  EXPECT_EQ(imports->get_handle(2), static_cast<FileParameterC*>(outer->parameter(0, 6))->get_file(0));

  TempDir out;
  DescriptionDumperC dumper(session->get_registry());
  nlohmann::ordered_json dumped;
  ASSERT_TRUE(dumper.dump(player.get_music_file(), player.get_device_set(), imports, player.get_composition(),
                          out.path(), "show", dumped))
      << dumper.get_error();
  ASSERT_TRUE(dumper.write_files(false)) << dumper.get_error();
  // The dump writes the scene back inline. Its picture is named "red.png", and the raster's source
  // is named "Inner", the scene's file name.
  EXPECT_EQ("Inner", dumped["imports"][1]["scene"]["name"]);
  EXPECT_EQ("red.png", dumped["imports"][1]["scene"]["layers"][0]["effects"][0]["gizmos"]["Values"]["Picture"]);
  EXPECT_EQ("Inner", dumped["imports"][2]["source"]);
  write_text_file(out.file("show.json"), DescriptionDumperC::to_text(dumped));
  // Rebuilding from that dump must still give the original bytes.
  EXPECT_EQ(first, build_bytes(*session, out.file("show.json"), error)) << error;
}

TEST(KvtoolDocument, ErrorsNameTheFileThePathAndTheFault)
{
  auto session = make_session();
  TempDir dir;
  ASSERT_TRUE(write_solid_png(dir.file("red.png"), 4, 4, 255, 0, 0));
  struct Case {
    const char* text;
    const char* path;
    const char* fault;
  };
  // Each case holds a one-line text, the JSON pointer the error must name, and a piece of the
  // fault. "Mode" accepts 0 to 3, so -1 and 9 fail. "KUBIC" exists as choice 3 yet the range stops
  // at 2. That message quotes the parameter's stored name with its two leading blanks.
  const Case cases[] = {
      {R"({"imports": ["missing.png"]})", "/imports/0/file", "not found"},
      {R"({"imports": [{"file": "red.png", "class": "No Such Importer"}]})", "/imports/0/class", "unknown class"},
      {R"({"composition": {"layers": [{"effects": [{"class": "Nope"}]}]}})", "/composition/layers/0/effects/0/class",
       "unknown class \"Nope\""},
      {R"({"composition": {"layers": [{"effects": [{"class": "PNG Image"}]}]}})",
       "/composition/layers/0/effects/0/class", "is not an effect"},
      {R"({"composition": {"layers": [{"effects": [{"class": "All Kinds", "gizmos": {"Values": {"Colour": 1}}}]}]}})",
       "/composition/layers/0/effects/0/gizmos/Values/Colour", "has no parameter \"Colour\""},
      {R"({"composition": {"layers": [{"effects": [{"class": "All Kinds", "gizmos": {"Nope": {}}}]}]}})",
       "/composition/layers/0/effects/0/gizmos/Nope", "has no gizmo \"Nope\""},
      {R"({"composition": {"layers": [{"effects": [{"class": "All Kinds", "gizmos": {"Values": {"Alpha": "high"}}}]}]}})",
       "/composition/layers/0/effects/0/gizmos/Values/Alpha", "expects a number"},
      {R"({"composition": {"layers": [{"effects": [{"class": "All Kinds", "gizmos": {"Values": {"Position": [1]}}}]}]}})",
       "/composition/layers/0/effects/0/gizmos/Values/Position", "expects [x, y]"},
      {R"({"composition": {"layers": [{"effects": [{"class": "All Kinds", "gizmos": {"Values": {"Mode": "Loud"}}}]}]}})",
       "/composition/layers/0/effects/0/gizmos/Values/Mode", "not a choice"},
      {R"({"composition": {"layers": [{"effects": [{"class": "All Kinds", "gizmos": {"Values": {"Picture": "nothing"}}}]}]}})",
       "/composition/layers/0/effects/0/gizmos/Values/Picture", "no import named \"nothing\""},
      {R"({"composition": {"end": "12x"}})", "/composition/end", "not a time"},
      {R"({"composition": {"layers": [{"span": ["1b", "2q"]}]}})", "/composition/layers/0/span/1", "not a time"},
      {R"({"imports": ["red.png", "red.png"]})", "/imports/1", "second import named"},
      {R"({"imports": [{"file": "red.png", "settings": {"transparency": "glass"}}]})", "/imports/0/settings",
       "transparency must be one of"},
      {R"({"layers": []})", "/layers", "unknown entry"},
      // Traps that used to pass silently.
      {R"({"composition": {"name": "a", "end": "4b", "name": "b"}})", "/composition/name", "\"name\" is given twice"},
      {R"({"composition": {"labels": [{"time": 0, "name": "x"}, {"time": 1, "name": "y", "time": 2}]}})",
       "/composition/labels/1/time", "given twice"},
      {R"({"composition": {"end": 0}})", "/composition/end", "must be after 0"},
      {R"({"composition": {"end": "-2b"}})", "/composition/end", "must be after 0"},
      {R"({"composition": {"layers": [{"effects": [{"class": "All Kinds", "gizmos": {"Values": {"Mode": -1}}}]}]}})",
       "/composition/layers/0/effects/0/gizmos/Values/Mode", "value -1 is out of the range 0 to 3"},
      {R"({"composition": {"layers": [{"effects": [{"class": "All Kinds", "gizmos": {"Values": {"Mode": {"keys": [{"time": 0, "value": 9}]}}}}]}]}})",
       "/composition/layers/0/effects/0/gizmos/Values/Mode/keys/0/value", "out of the range"},
      {R"({"composition": {"layers": [{"effects": [{"class": "All Kinds", "gizmos": {"Values": {"Mode": true}}}]}]}})",
       "/composition/layers/0/effects/0/gizmos/Values/Mode", "not an on/off parameter"},
      // A choice whose value the range forbids: the parameter would store another choice.
      {R"({"composition": {"layers": [{"effects": [{"class": "X-Image", "gizmos": {"Blur": {"AlphaStep Type": "KUBIC"}}}]}]}})",
       "/composition/layers/0/effects/0/gizmos/Blur/AlphaStep Type",
       "choice \"KUBIC\" (3) is out of the range 0 to 2 of parameter \"  AlphaStep Type\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ShowDocumentC document;
    DescriptionBuilderC builder(session->get_registry());
    EXPECT_FALSE(builder.build_text(c.text, "show.json", dir.path(), document));
    const std::string& error = builder.get_error();
    EXPECT_EQ(0u, error.find("show.json:1:")) << error;
    EXPECT_NE(std::string::npos, error.find(std::string(": ") + c.path + ": ")) << error;
    EXPECT_NE(std::string::npos, error.find(c.fault)) << error;
    EXPECT_EQ(std::string::npos, error.find('\n')) << error;
    EXPECT_EQ(nullptr, document.m_composition);
  }

  ShowDocumentC document;
  DescriptionBuilderC builder(session->get_registry());
  EXPECT_FALSE(builder.build_text("{\n  \"music\": \"a.mp3\",,\n}", "broken.json", dir.path(), document));
  EXPECT_EQ(0u, builder.get_error().find("broken.json:2:")) << builder.get_error();
  EXPECT_NE(std::string::npos, builder.get_error().find("syntax error")) << builder.get_error();
}

// Line and column of the value at fault, wherever the fault is found: by the parser (a key
// given twice), at a value, at a value the builder supplies (the enclosing object's), after
// comments, and with characters of several bytes before it on its line.
TEST(KvtoolDocument, ErrorsGiveTheLineAndColumnOfTheValue)
{
  auto session = make_session();
  TempDir dir;
  struct Case {
    const char* text;
    const char* where;
  };
  const Case cases[] = {
      {"{\n  \"composition\": {\n    \"name\": \"a\",\n    \"name\": \"b\"}}",
       "show.json:4:13: /composition/name: \"name\" is given twice"},
      {"{\"composition\": {\n  // the end\n  \"name\": \"Gr\u00fc\u00dfe\", /* soon */ \"end\": 0}}",
       "show.json:3:38: /composition/end: the end time must be after 0"},
      {"{\"composition\": {\"layers\": [\n  {\"effects\": [\n    {\"class\": \"All Kinds\"},\n    {\"name\": \"x\"}]}]}}",
       "show.json:4:5: /composition/layers/0/effects/1: an effect needs a \"class\""},
      {"{\"composition\": {\"layers\": [{\"effects\": [{\"class\": \"All Kinds\", \"gizmos\": {\"Values\":\n"
       "  {\"Mode\": {\"keys\": [{\"time\": 0, \"value\": 1},\n                   {\"time\": 1, \"value\": 9}]}}}}]}]}}",
       "show.json:3:41: /composition/layers/0/effects/0/gizmos/Values/Mode/keys/1/value: value 9 is out of the range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ShowDocumentC document;
    DescriptionBuilderC builder(session->get_registry());
    EXPECT_FALSE(builder.build_text(c.text, "show.json", dir.path(), document));
    // find must return 0, so each error starts with the file, line, column, path and fault in that
    // order.
    EXPECT_EQ(0u, builder.get_error().find(c.where)) << builder.get_error();
  }
}

// Names that are not found come with the closest name that exists, when one is close.
TEST(KvtoolDocument, UnknownNamesSuggestTheClosestName)
{
  auto session = make_session();
  TempDir dir;
  struct Case {
    const char* gizmos;
    const char* fault;
  };
  const Case cases[] = {
      {R"("class": "X-Imag")", "unknown class \"X-Imag\" (did you mean \"X-Image\"?)"},
      {R"("class": "X-Image", "gizmos": {"Trasnform": {}})", "has no gizmo \"Trasnform\" (did you mean \"Transform\"?)"},
      {R"("class": "X-Image", "gizmos": {"Transform": {"positon": [0, 0]}})",
       "has no parameter \"positon\" (did you mean \"Position\"?)"},
      {R"("class": "X-Image", "gizmos": {"Render": {"Culling": "GL_BAKC"}})",
       "\"GL_BAKC\" is not a choice of this parameter (did you mean \"GL_BACK\"?)"},
      {R"("class": "X-Image", "gizmos": {"Render": {"Culling": "whatever"}})",
       "\"whatever\" is not a choice of this parameter (\"N/A\", \"GL_FRONT\", \"GL_BACK\")"},
  };
  // A near miss gets one suggestion. "whatever" is close to no choice, so all three choices are
  // listed instead.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gizmos);
    ShowDocumentC document;
    DescriptionBuilderC builder(session->get_registry());
    // Each case is spliced into a single effect of a single layer.
    EXPECT_FALSE(builder.build_text(std::string(R"({"composition": {"layers": [{"effects": [{)") + c.gizmos + "}]}]}}",
                                    "show.json", dir.path(), document));
    EXPECT_NE(std::string::npos, builder.get_error().find(c.fault)) << builder.get_error();
  }
}

TEST(KvtoolDocument, InfoReportsSettingsSpansImportsAndLoadErrors)
{
  Fixture fixture;
  auto session = make_session();
  std::string error;
  std::vector<uint8_t> bytes = build_bytes(*session, fixture.description, error);
  ASSERT_FALSE(bytes.empty()) << error;

  // Read by a program without the test effects: the layer keeps what it read before the
  // missing class, and the loader's texts are reported.
  auto plain = make_session(false);
  plain->get_registry().register_class(&test_import_desc());
  std::vector<std::string> load_errors;
  // load still returns 0 and leaves its texts in load_errors, which describe reports under "Load
  // errors:".
  ASSERT_EQ(0, plain->load(bytes, load_errors));
  DemoPlayerC& player = plain->get_player();
  std::string info = DocumentInfoC::describe(player.get_music_file(), player.get_device_set(),
                                             player.get_import_list(), player.get_composition(), load_errors);
  // end 16384 is 8.000s at 2048 ticks a second, and flags 0x15 is 21. The Top spans come from
  // offset 1024 and keys 0, 4096, 6144 and 16384. The blue picture is listed under its stored
  // name.
  for (const char* expected :
       {"Composition \"Main\"", "layout 320 x 240", "tempo 120 bpm, 4 divisions", "end 16384 (8.000s)",
        "label \"drop\" at 4096 (2.000s)", "[0] \"Top\" flags 0x15: offset 1024 (0.500s), on 0 (0.000s) to 4096 (2.000s), on 6144 (3.000s) to 16384 (8.000s)",
        "[1] \"Bottom\"", "never on", "#0 folder \"Pictures\"", "#1 PNG Image \"red.png\": ", "#3 PNG Image \"C:\\Demo\\blue.png\"",
        "#4 Test Import \"blob contents\": test", "OpenGL Device Driver", "Music: \"tune.mp3\"", "Load errors:"}) {
    EXPECT_NE(std::string::npos, info.find(expected)) << expected << "\n" << info;
  }
  EXPECT_FALSE(load_errors.empty());

  // With every class there: the names by which effects refer to imports, as a dump
  // writes them, beside each effect and each entry whose stored name differs.
  load_errors.clear();
  // The same bytes are loaded into the session with every test class.
  ASSERT_EQ(0, session->load(bytes, load_errors));
  DemoPlayerC& full = session->get_player();
  info = DocumentInfoC::describe(full.get_music_file(), full.get_device_set(), full.get_import_list(),
                                 full.get_composition(), load_errors);
  // The "uses" lines list imports as a dump names them: "blue.png", not the description's "blue".
  // Entry #3 adds that name because its stored name differs from it.
  for (const char* expected :
       {"(0) All Kinds \"every kind\"", "\n        uses \"red.png\", \"blue.png\"\n", "(1) Test Effect \"second\"",
        "\n        uses \"blob contents\"\n", "#1 PNG Image \"red.png\": ",
        "#3 PNG Image \"C:\\Demo\\blue.png\", named \"blue.png\": "}) {
    EXPECT_NE(std::string::npos, info.find(expected)) << expected << "\n" << info;
  }

  // chunk_tree is given the bytes and the signature length, and lays out every chunk as text.
  std::string tree = DocumentInfoC::chunk_tree(bytes, DOCUMENT_SIGNATURE_LENGTH);
  EXPECT_EQ(0u, tree.find("signature 14 bytes")) << tree;
  // A chunk's size counts its 12-byte header of three words plus its fields: 22 is 12 + 10.
  EXPECT_NE(std::string::npos, tree.find("\n0x4000 v0x10001 size 22 (10 bytes of fields)\n")) << tree;
  EXPECT_NE(std::string::npos, tree.find("\n0x2000 v0x10001 size ")) << tree;
  // The two-blank indent shows this chunk nested in the chunk above it.
  EXPECT_NE(std::string::npos, tree.find("\n  0x1002 v0x1 size 28 (16 bytes of fields)\n")) << tree;
}

TEST(KvtoolDocument, DamagedAndDeepInputGivesClearResults)
{
  // A chunk tree nested a thousand deep, then cut short.
  std::vector<uint8_t> data(DOCUMENT_SIGNATURE, DOCUMENT_SIGNATURE + DOCUMENT_SIGNATURE_LENGTH);
  const int levels = 1000;
  for (int i = 0; i < levels; ++i) {
    // Each chunk is three little-endian words: id 0x1000, version 1, and a size counting its own
    // 12 bytes plus every chunk inside it. The outermost is 12000 and the innermost 12.
    const uint32_t words[3] = {0x1000, 1, static_cast<uint32_t>(12 * (levels - i))};
    for (uint32_t word : words) {
      for (int b = 0; b < 4; ++b)
        data.push_back(static_cast<uint8_t>(word >> (8 * b)));
    }
  }
  std::string tree = DocumentInfoC::chunk_tree(data, DOCUMENT_SIGNATURE_LENGTH);
  // chunk_tree stops descending before a thousand levels and says so.
  EXPECT_NE(std::string::npos, tree.find("(deeper chunks not shown)")) << tree.substr(0, 400);
  // Cutting 20 bytes drops the innermost chunk and part of the one around it. The sizes above then
  // claim more than remains.
  data.resize(data.size() - 20);
  tree = DocumentInfoC::chunk_tree(data, DOCUMENT_SIGNATURE_LENGTH);
  EXPECT_NE(std::string::npos, tree.find("damaged")) << tree.substr(0, 400);
  // Five bytes are fewer than the 14 the signature needs, so nothing past it is read.
  EXPECT_EQ("signature 14 bytes, 5 bytes in all\nshorter than its signature\n",
            DocumentInfoC::chunk_tree(std::vector<uint8_t>(5, 0), DOCUMENT_SIGNATURE_LENGTH));

  // Folders nested deeper than anyone writes them.
  std::string text = "{\"imports\": [";
  // 100 nested folders pass the limit of 64 named in the error.
  for (int i = 0; i < 100; ++i)
    text += "{\"folder\": \"f\", \"items\": [";
  for (int i = 0; i < 100; ++i)
    text += "]}";
  text += "]}";
  auto session = make_session();
  ShowDocumentC document;
  DescriptionBuilderC builder(session->get_registry());
  EXPECT_FALSE(builder.build_text(text, "deep.json", ".", document));
  EXPECT_NE(std::string::npos, builder.get_error().find("nested more than 64 deep")) << builder.get_error();
  // Values nested far deeper than a description needs are refused where they go too deep.
  const std::string deep = "{\"composition\": {\"layers\": " + std::string(100000, '[') + std::string(100000, ']') + "}}";
  EXPECT_FALSE(builder.build_text(deep, "deep.json", ".", document));
  EXPECT_EQ(0u, builder.get_error().find("deep.json:1:538: /composition/layers/0/0/")) << builder.get_error().substr(0, 200);
  // The path in this error is very long, so only the message's size is streamed on failure.
  EXPECT_NE(std::string::npos, builder.get_error().find(": values are nested more than 512 deep")) << builder.get_error().size();

  // A document cut short loads as an error, not a crash.
  TempDir dir;
  write_text_file(dir.file("show.json"), R"({"composition": {"layers": [{"name": "one"}]}})");
  std::string error;
  std::vector<uint8_t> bytes = build_bytes(*session, dir.file("show.json"), error);
  ASSERT_FALSE(bytes.empty()) << error;
  // The cuts keep all but one byte, half, and 20 bytes, which is 6 past the 14-byte signature.
  // load must return nonzero each time.
  for (size_t cut : {bytes.size() - 1, bytes.size() / 2, static_cast<size_t>(20)}) {
    std::vector<uint8_t> shorter(bytes.begin(), bytes.begin() + cut);
    std::vector<std::string> load_errors;
    EXPECT_NE(0, session->load(shorter, load_errors)) << cut;
  }
}

#ifdef KV_SHOW_DOCUMENT
// Compiled only when the build defines KV_SHOW_DOCUMENT. It loads that file, dumps it with no
// warnings, and rebuilds it to the same bytes.
TEST(KvtoolDocument, ShippedShowDumpsAndRebuildsByteForByte)
{
  std::vector<uint8_t> shipped;
  ASSERT_TRUE(read_whole_file(KV_SHOW_DOCUMENT, shipped)) << "the build makes " KV_SHOW_DOCUMENT;
  // The show's 3D scene needs the keo module of the program's data folder.
  std::unique_ptr<ToolSessionC> session(new ToolSessionC(std::string(KOLVANE_BINARY_DIR) + "/app/data"));
  std::vector<std::string> load_errors;
  ASSERT_EQ(0, session->load(shipped, load_errors));
  EXPECT_TRUE(load_errors.empty());
  DemoPlayerC& player = session->get_player();
  TempDir out;
  DescriptionDumperC dumper(session->get_registry());
  nlohmann::ordered_json dumped;
  ASSERT_TRUE(dumper.dump(player.get_music_file(), player.get_device_set(), player.get_import_list(),
                          player.get_composition(), out.path(), "show", dumped))
      << dumper.get_error();
  // The text after << is evaluated only on failure, so front() is reached only when there is a
  // warning.
  EXPECT_TRUE(dumper.get_warnings().empty()) << dumper.get_warnings().front();
  ASSERT_TRUE(dumper.write_files(false)) << dumper.get_error();
  write_text_file(out.file("show.json"), DescriptionDumperC::to_text(dumped));
  std::string error;
  // Equal bytes show the builder and writer reproduce this file from its dump.
  EXPECT_EQ(shipped, build_bytes(*session, out.file("show.json"), error)) << error;
}
#endif
