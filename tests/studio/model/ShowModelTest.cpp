// The edit model on the starter show of `kvtool new`: every edit changes only its lines,
// undoes to the same bytes and redoes to the same text; refused edits change nothing; the
// history survives saving; outside changes rebase it.
#include "commands/ToolCommands.h"
#include "model/ShowModelC.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

namespace {

// Binary read, so comparisons with the model's text are exact.
std::string read_text(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

// Truncates and writes the bytes unchanged, standing in for another program saving the file.
void write_text(const std::string& path, const std::string& text)
{
  std::ofstream(path, std::ios::binary) << text;
}

// The edited stretch of a text, for messages.
std::string changed_part(const std::string& before, const std::string& after)
{
  // Measures the common prefix and then the common suffix, so failure messages show only the
  // edited stretch plus some context.
  size_t start = 0;
  while (start < before.size() && start < after.size() && before[start] == after[start])
    ++start;
  size_t tail = 0;
  // Bounding the suffix by start keeps it from overlapping the prefix. For example, before "abc"
  // and after "abXc" give start 2 and tail 1, because the check stops when 1 + 2 reaches before's
  // size.
  while (tail + start < before.size() && tail + start < after.size() &&
         before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
    ++tail;
  start = start > 40 ? start - 40 : 0;
  // Starts up to 40 characters before the change and ends 20 past it; substr clamps the count. For
  // the "abXc" example the count is 4 - 1 + 20 = 23, clamped to the whole "abXc", so the result is
  // "...abXc...".
  return "..." + after.substr(start, after.size() - tail + 20 - start) + "...";
}

// A directory holding `kvtool new`'s show.json and picture.png.
struct StarterShow {
  // Calls the command's own entry point in process with an argv built as the shell would pass it:
  // argc 3 and a null terminator.
  StarterShow()
  {
    std::string target = dir.file("show");
    const char* argv[] = {"kvtool", "new", target.c_str(), nullptr};
    EXPECT_EQ(0, command_new(3, const_cast<char**>(argv)));
    path = dir.file("show/show.json");
  }
  TempDir dir;
  std::string path;
};

const int BEAT = 1024;
// With 1024 units per beat, DROP is 8192. The cases below rely on this when they expect times
// written relative to "drop".
const int DROP = 8 * BEAT;  // the label "drop" at 3:1

using Edit = std::function<bool(ShowModelC&, std::string&)>;

} // namespace

// Each case starts from the opening text. It edits, checks the revision, the written fragment, the
// dirty flag and the reported change place. It then undoes to the exact original bytes, redoes to
// the same text, and undoes again so the next case starts clean.
TEST(ShowModel, EveryEditUndoesToTheSameBytesAndRedoes)
{
  StarterShow show;
  ShowModelC model(KV_DATA_DIR);
  std::string error;
  ASSERT_EQ(0, model.open(show.path, error)) << error;
  const std::string original = model.get_text();
  struct Case {
    const char* what;
    Edit edit;
    const char* written;  // a piece the edited text holds
  } cases[] = {
      {"static value by labels", [](ShowModelC& m, std::string& e) {
         return m.set_value("Pictures/still/Transform/Position", {100, 200}, ShowModelC::NO_TIME, e); },
       "\"Position\": [100, 200], \"Scale\""},
      {"static value by JSON pointer", [](ShowModelC& m, std::string& e) {
         // A path that starts with '/' is read as a JSON pointer into the text rather than as
         // layer and effect names.
         return m.set_value("/composition/layers/1/effects/0/gizmos/Effect/Sphere Size", 0.5, ShowModelC::NO_TIME, e); },
       "\"Sphere Size\": 0.5"},
      {"indices and case", [](ShowModelC& m, std::string& e) {
         // "#0" and "#1" pick a layer and an effect by index, and the lower-case parameter name
         // still writes the canonical "Fill Color".
         return m.set_value("#0/#1/attributes/fill color", {1, 0, 0, 1}, ShowModelC::NO_TIME, e); },
       "\"Fill Color\": [1, 0, 0, 1]"},
      {"value at a key's time of an animated parameter", [](ShowModelC& m, std::string& e) {
         // DROP is the time of an existing key, so that key's value is replaced and its flags are
         // kept.
         return m.set_value("Pictures/mover/Transform/Position", {1, 2}, DROP, e); },
       "{\"time\": \"drop\", \"value\": [1, 2], \"flags\": \"linear\"}"},
      {"a new key between keys, written from its neighbour's label", [](ShowModelC& m, std::string& e) {
         // There is no key at DROP + 4 beats, so a new key is added and its time is written
         // relative to the label as "drop+4b".
         return m.set_value("Pictures/mover/Transform/Position", {5, 6}, DROP + 4 * BEAT, e); },
       "\"time\": \"drop+4b\",\n"},
      {"a value at a time of a static parameter stays static", [](ShowModelC& m, std::string& e) {
         return m.set_value("Pictures/still/Transform/Scale", {3, 3}, DROP, e); },
       "\"Scale\": [3, 3]"},
      {"the first key of a static parameter", [](ShowModelC& m, std::string& e) {
         // The first key turns a plain value into an object that keeps the old value [2, 2] beside
         // the new key list.
         return m.set_key("Pictures/still/Transform/Scale", 2 * BEAT, {3, 3}, e); },
       "\"Scale\": {\"value\": [2, 2], \"keys\": [{\"time\": \"2b\", \"value\": [3, 3]}]}"},
      {"a key of a parameter not written yet", [](ShowModelC& m, std::string& e) {
         // The parameter has no entry yet, so only a key list is written, with time 0 as a bare
         // number.
         return m.set_key("Sphere/ball/Transform/Rotation", 0, 45, e); },
       "\"Rotation\": {\"keys\": [{\"time\": 0, \"value\": 45}]}"},
      {"delete a key", [](ShowModelC& m, std::string& e) {
         return m.delete_key("Pictures/mover/Transform/Rotation", 16 * BEAT, e); },
       "\"Rotation\": {\"keys\": [{\"time\": 0, \"value\": 0, \"flags\": \"linear\"}],"},
      {"move a key past another", [](ShowModelC& m, std::string& e) {
         return m.move_key("Pictures/mover/Transform/Position", 0, DROP + 12 * BEAT, e); },
       "{\"time\": \"drop+2bar\", \"value\": [40, 60]},"},
      {"stop animating", [](ShowModelC& m, std::string& e) {
         return m.set_animated("Pictures/mover/Transform/Rotation", false, ShowModelC::NO_TIME, e); },
       "\"animated\": false}}"},
      {"start animating a static value", [](ShowModelC& m, std::string& e) {
         // Starting animation at 4 beats puts one key there holding the current value, and the
         // value is kept as well.
         return m.set_animated("Pictures/still/Transform/Position", true, 4 * BEAT, e); },
       "\"Position\": {\"value\": [160, 180], \"keys\": [{\"time\": \"4b\", \"value\": [160, 180]}]}"},
      {"a composition setting", [](ShowModelC& m, std::string& e) { return m.apply_json("/composition/tempo", 140, e); },
       "\"tempo\": 140,"},
      {"a label appended", [](ShowModelC& m, std::string& e) {
         // Index 1 appends after the existing "drop" label.
         return m.apply_json("/composition/labels/1", nlohmann::ordered_json{{"time", "5:1"}, {"name", "out"}}, e); },
       "{\"time\": \"3:1\", \"name\": \"drop\"}, {\"time\": \"5:1\", \"name\": \"out\"}]"},
      {"a span removed", [](ShowModelC& m, std::string& e) { return m.remove_json("/composition/end", e); }, "\"tempo\": 120, \n    \"color\""},
      {"add a layer", [](ShowModelC& m, std::string& e) { return m.add_layer("Extra", e); },
       "\"name\": \"Extra\",\n        \"effects\": []"},
      {"add an effect", [](ShowModelC& m, std::string& e) { return m.add_effect(1, "RotoBox", e); }, "{\n          \"class\": \"RotoBox\"\n        }"},
      {"remove an effect", [](ShowModelC& m, std::string& e) { return m.remove_effect(0, 0, e); },
       "{\"name\": \"Pictures\", \"effects\": [\n        {\"class\": \"X-Image\", \"name\": \"mover\""},
      {"remove a layer", [](ShowModelC& m, std::string& e) { return m.remove_layer(1, e); }, "\"Blending\": true}}}]}\n    ]"},
      {"move a layer", [](ShowModelC& m, std::string& e) { return m.move_layer(1, 0, e); }, "\"layers\": [\n      {\n        \"name\": \"Sphere\""},
      {"duplicate an effect", [](ShowModelC& m, std::string& e) { return m.duplicate_effect(1, 0, e); }, "\"name\": \"ball copy\""},
      {"rename an import and its uses", [](ShowModelC& m, std::string& e) { return m.rename_import(0, "pic", e); },
       "\"imports\": [{\"file\": \"picture.png\", \"name\": \"pic\"}]"},
      {"notes", [](ShowModelC& m, std::string& e) { return m.set_notes("first draft", e); }, "\"notes\": \"first draft\""},
      {"a key's flags replaced and its TCB and ease added", [](ShowModelC& m, std::string& e) {
         // The given fields are merged into the key at DROP: flags are replaced, and tension and
         // ease_in are added.
         return m.set_key_fields("Pictures/mover/Transform/Position", DROP,
                                 nlohmann::ordered_json{{"flags", "hold"}, {"tension", 0.5}, {"ease_in", 1}}, e); },
       "{\"time\": \"drop\", \"value\": [600, 60], \"flags\": \"hold\", \"tension\": 0.5, \"ease_in\": 1},"},
      {"a key's flags removed (back to the default)", [](ShowModelC& m, std::string& e) {
         // A null field removes it from the key, and the key falls back to the default flags.
         return m.set_key_fields("Pictures/mover/Transform/Rotation", 0, nlohmann::ordered_json{{"flags", nullptr}}, e); },
       "\"Rotation\": {\"keys\": [{\"time\": 0, \"value\": 0}, {\"time\": \"4bar\""},
      {"move an effect down its layer", [](ShowModelC& m, std::string& e) { return m.move_effect(0, 0, 1, e); },
       "\"effects\": [\n        {\"class\": \"X-Image\", \"name\": \"mover\""},
      {"the whole text replaced (an autosave restored)", [](ShowModelC& m, std::string& e) {
         // Replacing "\"tempo\": 120", which is 12 characters, and adding a trailing comment give
         // a whole new text that becomes one undo step through replace_text.
         std::string text = m.get_text();
         text.replace(text.find("\"tempo\": 120"), 12, "\"tempo\": 99");
         return m.replace_text(text + "// restored\n", "Restore the autosave", e); },
       "\"tempo\": 99"},
  };
  // Before any edit there is no change place to report.
  EXPECT_EQ("", model.get_change());
  int revision = model.get_revision();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(c.edit(model, error)) << error;
    // Each successful edit moves the revision forward by exactly one.
    EXPECT_EQ(++revision, model.get_revision());
    const std::string edited = model.get_text();
    EXPECT_NE(std::string::npos, edited.find(c.written)) << changed_part(original, edited);
    EXPECT_TRUE(model.is_dirty());
    // Where the edit was made; undo and redo name the same place.
    const std::string change = model.get_change();
    // Only the whole-text replacement reports an empty change place; every other edit must name
    // one.
    EXPECT_EQ(c.what == std::string("the whole text replaced (an autosave restored)"), change.empty()) << change;
    ASSERT_TRUE(model.undo());
    EXPECT_EQ(original, model.get_text());
    EXPECT_FALSE(model.is_dirty());
    // Undo reports the same change place as the edit, and the redo below repeats it.
    EXPECT_EQ(change, model.get_change());
    ASSERT_TRUE(model.redo());
    EXPECT_EQ(edited, model.get_text());
    EXPECT_EQ(change, model.get_change());
    ASSERT_TRUE(model.undo());
    // Read back after the undo rather than assumed, since undo and redo also move the revision.
    revision = model.get_revision();
  }
}

// All cases share one model, so the text, revision and empty history are checked after every
// refusal. A refusal that changed anything would be caught at its own case.
TEST(ShowModel, RefusedEditsChangeNothingAndSayWhy)
{
  StarterShow show;
  ShowModelC model(KV_DATA_DIR);
  std::string error;
  ASSERT_EQ(0, model.open(show.path, error)) << error;
  const std::string original = model.get_text();
  const int revision = model.get_revision();
  struct Case {
    Edit edit;
    const char* reason;
  } cases[] = {
      {[](ShowModelC& m, std::string& e) { return m.set_value("Pictures/still/Transfrom/Position", 1, ShowModelC::NO_TIME, e); },
       "did you mean \"Transform\""},
      {[](ShowModelC& m, std::string& e) { return m.set_value("Pictures/nothing/Transform/Position", 1, ShowModelC::NO_TIME, e); },
       "no effect named \"nothing\""},
      {[](ShowModelC& m, std::string& e) { return m.set_value("Pictures/still/Transform", 1, ShowModelC::NO_TIME, e); },
       "LAYER/EFFECT/GIZMO/PARAMETER"},
      {[](ShowModelC& m, std::string& e) { return m.set_value("Pictures/still/Render/Culling", "GL_SIDEWAYS", ShowModelC::NO_TIME, e); },
       "Culling"},
      {[](ShowModelC& m, std::string& e) { return m.delete_key("Pictures/mover/Transform/Rotation", 5, e); }, "no key at"},
      {[](ShowModelC& m, std::string& e) { return m.remove_import(0, e); }, "\"picture.png\" is in use: Pictures/still"},
      {[](ShowModelC& m, std::string& e) { return m.set_animated("Pictures/still/Transform/Rotation", true, 0, e); },
       "write a value first"},
      {[](ShowModelC& m, std::string& e) { return m.move_layer(0, 5, e); }, "no layer 5"},
      {[](ShowModelC& m, std::string& e) { return m.move_effect(0, 1, 2, e); }, "no effect 2 on layer 0"},
      {[](ShowModelC& m, std::string& e) {
         // Time 5 holds no key, so there is nothing to change.
         return m.set_key_fields("Pictures/mover/Transform/Position", 5, nlohmann::ordered_json{{"tension", 1}}, e); },
       "no key at"},
      {[](ShowModelC& m, std::string& e) {
         // A key's time is refused as a field; the message points to moving the key instead.
         return m.set_key_fields("Pictures/mover/Transform/Position", 0, nlohmann::ordered_json{{"time", 1}}, e); },
       "moving the key"},
      {[](ShowModelC& m, std::string& e) { return m.replace_text("{\"composition\": ", "Restore", e); }, "show.json:"},
  };
  for (const Case& c : cases) {
    // Cleared each time so a message left by an earlier case cannot satisfy the search.
    error.clear();
    EXPECT_FALSE(c.edit(model, error));
    EXPECT_NE(std::string::npos, error.find(c.reason)) << error;
    EXPECT_EQ(original, model.get_text());
    EXPECT_EQ(revision, model.get_revision());
    EXPECT_FALSE(model.can_undo());
  }
}

// Two edits are saved with the history kept. An outside change on disk then overlaps one step, and
// reloading drops that step and keeps the other. Changing an imported file reloads the same text
// with the history kept, and autosave writes to its own path.
TEST(ShowModel, HistorySurvivesSavingAndOutsideChangesRebaseIt)
{
  StarterShow show;
  ShowModelC model(KV_DATA_DIR);
  std::string error;
  ASSERT_EQ(0, model.open(show.path, error)) << error;
  const std::string original = model.get_text();
  ASSERT_TRUE(model.set_value("Sphere/ball/Effect/Sphere Size", 0.3, ShowModelC::NO_TIME, error)) << error;
  ASSERT_TRUE(model.apply_json("/composition/tempo", 100, error)) << error;
  // The undo label names the latest step, here the JSON pointer that was set.
  EXPECT_EQ("Set /composition/tempo", model.get_undo_label());
  ASSERT_EQ(0, model.save(error)) << error;
  EXPECT_FALSE(model.is_dirty());
  EXPECT_EQ(model.get_text(), read_text(show.path));
  EXPECT_TRUE(model.can_undo());

  // Nothing changed on disk since: no reload.
  std::string message;
  // The disk still holds what was saved, so nothing is reloaded.
  EXPECT_FALSE(model.reload_if_changed(message));
  // Another program changes the sphere's size at the end of the file: the tempo's step
  // lies before it and stays; the size's step overlaps it and is dropped.
  std::string outside = model.get_text();
  // The fragment "\"Sphere Size\": 0.3" is 18 characters, so the replace below swaps exactly it
  // for 0.35.
  const size_t size_at = outside.find("\"Sphere Size\": 0.3");
  ASSERT_NE(std::string::npos, size_at);
  outside.replace(size_at, 18, "\"Sphere Size\": 0.35");
  outside += "\n// changed elsewhere\n";
  write_text(show.path, outside);
  EXPECT_TRUE(model.changed_on_disk());
  // Set just before the reload to show that reloading keeps the selection.
  model.selection().layer = 1;
  const int revision = model.get_revision();
  EXPECT_TRUE(model.reload_if_changed(message));
  EXPECT_NE(std::string::npos, message.find("1 undo step")) << message;
  EXPECT_EQ(outside, model.get_text());
  // Adopting the disk text counts as one revision, and the model is clean because it now matches
  // the file.
  EXPECT_EQ(revision + 1, model.get_revision());
  EXPECT_EQ(1, model.selection().layer);
  EXPECT_FALSE(model.is_dirty());
  ASSERT_TRUE(model.undo());
  // Undoing the tempo step against the outside text restores tempo 120 and keeps the outside
  // comment, so the step was rebased rather than replaced by an old snapshot.
  EXPECT_NE(std::string::npos, model.get_text().find("\"tempo\": 120,"));
  EXPECT_NE(std::string::npos, model.get_text().find("// changed elsewhere"));
  EXPECT_FALSE(model.can_undo());

  // An imported file changed: the document is rebuilt from the same text.
  ASSERT_TRUE(model.redo());
  const std::string text = model.get_text();
  std::string picture = read_text(show.dir.file("show/picture.png"));
  // Sixteen zero bytes change picture.png without touching show.json, yet reload_if_changed still
  // reports a change.
  write_text(show.dir.file("show/picture.png"), picture + std::string(16, '\0'));
  EXPECT_TRUE(model.reload_if_changed(message));
  EXPECT_EQ(text, model.get_text());
  EXPECT_TRUE(model.can_undo());

  // Autosave goes beside the description, never over it.
  EXPECT_FALSE(ShowModelC::has_autosave(show.path));
  // Autosave writes the current text to autosave_path.
  ASSERT_EQ(0, model.autosave(error)) << error;
  EXPECT_TRUE(ShowModelC::has_autosave(show.path));
  EXPECT_EQ(text, read_text(ShowModelC::autosave_path(show.path)));
  // The description on disk still holds the outside text, not the autosaved one.
  EXPECT_EQ(outside, read_text(show.path));
  (void)original;
}
