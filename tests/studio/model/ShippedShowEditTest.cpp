// The shipped show edited through the model and through kvtool set and key: one edit
// changes one line, ten edits undone give the original bytes, a document saved with notes
// and editor settings draws the same frames as one without, an import in use stays.
#include "commands/ToolCommands.h"
#include "model/ShowModelC.h"
#include "session/ToolSessionC.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Reads in binary mode so the text comes back byte for byte, line endings included; a path that
// cannot be opened gives an empty string rather than an error.
std::string read_text(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

// Splits on '\n' with the newline dropped, so a trailing newline adds no empty entry; comparing
// two of these vectors index by index counts the lines an edit touched.
std::vector<std::string> lines_of(const std::string& text)
{
  std::vector<std::string> lines;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

// The shipped description with the files it names (built into KV_SHOW_DIR) in a folder of
// its own.
struct ShippedShow {
  // Copies the description from the source tree, then every other entry of KV_SHOW_DIR with
  // folders copied recursively, so the files the show names sit beside it and only this private
  // copy is ever edited.
  ShippedShow()
  {
    namespace fs = std::filesystem;
    fs::copy_file(KOLVANE_SOURCE_DIR "/demo/show.json", dir.file("show.json"));
    for (const auto& entry : fs::directory_iterator(KV_SHOW_DIR)) {
      const std::string name = entry.path().filename().string();
      // Both names are left out so the source-tree show.json just placed is not replaced and no
      // show.dmo sits in the folder.
      if (name != "show.json" && name != "show.dmo")
        fs::copy(entry.path(), dir.file(name), fs::copy_options::recursive);
    }
    path = dir.file("show.json");
  }
  TempDir dir;
  std::string path;
};

// Runs kvtool through the shell from inside directory, so relative names such as show.json resolve
// there. The arguments are pasted in unquoted, so callers quote their own paths and JSON. Every
// call gets --data appended, and std::system's raw status is returned, so callers only compare it
// with zero.
int run_kvtool(const std::string& arguments, const std::string& directory)
{
  std::string command = "cd '" + directory + "' && '" KVTOOL_PROGRAM "' " + arguments + " --data '" KV_DATA_DIR "'";
  return std::system(command.c_str());
}

} // namespace

// Each command is checked against the lines left by the previous one, so every edit must add
// exactly one changed line and keep the line count.
TEST(ShippedShowEdit, KvtoolSetAndKeyChangeOneLineEach)
{
  ShippedShow show;
  const std::vector<std::string> before = lines_of(read_text(show.path));
  struct Case {
    const char* arguments;
    const char* line;
  } cases[] = {
      {"set show.json 'backdrop/sky/Transform/Scale' '[1.5, 1.5]'", "\"Scale\": [1.5, 1.5]"},
      {"key show.json 'backdrop/sky/Transform/Position' --at drop '[330, 250]'", "{\"time\": \"64b\", \"value\": [330, 250]"},
      {"set show.json /composition/layers/0/effects/1/gizmos/Transform/Position '[150, 90]'", "\"value\": [150, 90]"},
  };
  std::vector<std::string> lines = before;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    ASSERT_EQ(0, run_kvtool(c.arguments, show.dir.path()));
    const std::vector<std::string> after = lines_of(read_text(show.path));
    // An equal line count means the tool rewrote one line in place instead of reflowing the file;
    // a reflow would fail here before any line is compared.
    ASSERT_EQ(lines.size(), after.size());
    int changed = 0;
    for (size_t i = 0; i < after.size(); ++i) {
      if (after[i] != lines[i]) {
        ++changed;
        // Every changed line must hold the expected fragment; for example, the key written at the
        // label "drop" appears with the time "64b".
        EXPECT_NE(std::string::npos, after[i].find(c.line)) << after[i];
      }
    }
    EXPECT_EQ(1, changed);
    // Carried forward so the next case counts only its own change.
    lines = after;
  }
  // A refused edit leaves the file alone.
  const std::string text = read_text(show.path);
  // A value that is not JSON must give a nonzero exit.
  EXPECT_NE(0, run_kvtool("set show.json 'backdrop/sky/Transform/Scale' oops", show.dir.path()));
  // A key delete the tool refuses must also give a nonzero exit, and neither refusal may touch the
  // bytes compared below.
  EXPECT_NE(0, run_kvtool("key show.json 'backdrop/sky/Transform/Position' --at 3b --delete", show.dir.path()));
  EXPECT_EQ(text, read_text(show.path));
}

// Ten edits of different kinds must each be exactly one undo step. Undoing all of them must return
// the opening text, and redoing all must return the saved text.
TEST(ShippedShowEdit, TenMixedEditsUndoToTheOriginalBytes)
{
  ShippedShow show;
  ShowModelC model(KV_DATA_DIR);
  std::string error;
  ASSERT_EQ(0, model.open(show.path, error)) << error;
  const std::string original = model.get_text();
  // Times are in units of 1024 per beat, so 100 * beat is 102400, which is beat 100.
  const int beat = 1024;
  ASSERT_TRUE(model.set_value("backdrop/sky/Transform/Scale", {1.2, 1.2}, ShowModelC::NO_TIME, error)) << error;
  ASSERT_TRUE(model.set_value("backdrop/sky/Transform/Position", {300, 210}, 100 * beat, error)) << error;
  ASSERT_TRUE(model.delete_key("backdrop/sky/Transform/Position", 128 * beat, error)) << error;
  ASSERT_TRUE(model.set_key("@screen/beat/screen star/Transform/Rotation", 4 * beat, 90, error)) << error;
  ASSERT_TRUE(model.apply_json("/composition/labels/7", nlohmann::ordered_json{{"time", "150b"}, {"name", "fade"}}, error)) << error;
  ASSERT_TRUE(model.add_layer("notes layer", error)) << error;
  ASSERT_TRUE(model.add_effect(6, "X-Image", error)) << error;
  ASSERT_TRUE(model.duplicate_effect(0, 1, error)) << error;
  ASSERT_TRUE(model.set_animated("backdrop/sky/Transform/Scale", true, 140 * beat, error)) << error;
  ASSERT_TRUE(model.set_notes("Edited by the studio's tests.", error)) << error;
  const std::string edited = model.get_text();
  ASSERT_EQ(0, model.save(error)) << error;
  // save writes exactly what get_text returns.
  EXPECT_EQ(edited, read_text(show.path));
  int undone = 0;
  // undo returns false once the history is empty, which ends the count.
  while (model.undo())
    ++undone;
  EXPECT_EQ(10, undone);
  EXPECT_EQ(original, model.get_text());
  while (model.redo())
    ;
  EXPECT_EQ(edited, model.get_text());
  // The model is clean again after all redos because its text matches what was saved, not because
  // of where it stands in the history.
  EXPECT_FALSE(model.is_dirty());
}

// One document is saved with notes and eight bytes of editor settings, and one without either.
// Each is rendered by its own kvtool process over two ranges, and every frame file must match byte
// for byte.
TEST(ShippedShowEdit, NotesAndEditorSettingsDrawTheSameFrames)
{
  ShippedShow show;
  ShowModelC model(KV_DATA_DIR);
  std::string error;
  ASSERT_EQ(0, model.open(show.path, error)) << error;
  ASSERT_TRUE(model.set_notes("Notes for the makers.", error)) << error;
  const std::vector<uint8_t> settings = {1, 2, 3, 4, 5, 6, 7, 8};
  ASSERT_EQ(0, model.save_document(show.dir.file("with.dmo"), settings, error)) << error;
  std::vector<uint8_t> with;
  ASSERT_TRUE(read_whole_file(show.dir.file("with.dmo"), with));
  // The notes and the editor settings open the document.
  ASSERT_GT(with.size(), 40u);
  // The little-endian 16-bit value built from bytes 14 and 15 must be 0x3000 when notes and
  // settings are stored.
  EXPECT_EQ(0x3000u, with[14] | with[15] << 8);
  const std::string stored(with.begin(), with.end());
  EXPECT_NE(std::string::npos, stored.find("Notes for the makers."));
  // With the notes cleared, get_document's bytes must not carry that value there and must be
  // shorter.
  ASSERT_TRUE(model.set_notes("", error)) << error;
  const std::vector<uint8_t> plain = model.get_document();
  EXPECT_NE(0x3000u, plain[14] | plain[15] << 8);
  EXPECT_LT(plain.size(), with.size());

  // Written beside with.dmo so both renders read the same folder and the same imported files.
  ASSERT_TRUE(write_whole_file(show.dir.file("plain.dmo"), plain.data(), plain.size()));
  // Each document drawn by a process of its own (effects share process-wide state, such as
  // the random generator, so two shows drawn in one process need not match).
  for (const char* range : {"--from 36b --to 40b", "--from 138b --to 142b"}) {
    SCOPED_TRACE(range);
    for (const char* name : {"plain", "with"})
      ASSERT_EQ(0, run_kvtool(std::string("render ") + name + ".dmo -o " + name + "-frames --size 160x120 --fps 2 " +
                                  range, show.dir.path()));
    int frames = 0;
    for (const auto& entry : std::filesystem::directory_iterator(show.dir.file("plain-frames"))) {
      const std::string name = entry.path().filename().string();
      // Names come from plain's frames. A frame missing from with-frames reads as empty and fails
      // the comparison.
      EXPECT_EQ(read_text(entry.path().string()), read_text(show.dir.file("with-frames/" + name))) << name;
      ++frames;
    }
    EXPECT_GE(frames, 4);
    // Removed so the next range compares only its own frames.
    std::filesystem::remove_all(show.dir.file("plain-frames"));
    std::filesystem::remove_all(show.dir.file("with-frames"));
  }
}

// remove_import must refuse an import that a parameter uses and a folder that still holds entries.
// Each refusal must name its reason and leave the text unchanged.
TEST(ShippedShowEdit, AnImportInUseIsNotRemoved)
{
  ShippedShow show;
  ShowModelC model(KV_DATA_DIR);
  std::string error;
  ASSERT_EQ(0, model.open(show.path, error)) << error;
  // Entry 1 is title.png in the folder "Text" (entry 0).
  const std::string original = model.get_text();
  EXPECT_FALSE(model.remove_import(1, error));
  EXPECT_NE(std::string::npos, error.find("\"title.png\" is in use: titles/title/Attributes/Image Source")) << error;
  EXPECT_FALSE(model.remove_import(0, error));
  EXPECT_NE(std::string::npos, error.find("not empty")) << error;
  EXPECT_EQ(original, model.get_text());
}
