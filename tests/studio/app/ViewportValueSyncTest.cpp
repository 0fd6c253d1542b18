// The viewport after an edit that changed only values (copied onto its drawing session)
// shows exactly the picture of a session freshly loaded with the rebuilt document; edits
// of anything else load the document. The real studio on a copy of the shipped show,
// drawn by Mesa through SDL's offscreen driver, pixels read back.
#include "app/StudioAppC.h"
#include "app/ViewportViewC.h"
#include "GraphicsDriverC.h"
#include "model/ShowModelC.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Each test runs the studio on its own copy of the show folder. Copy failures are ignored through
// the error code, so a bad folder shows up as open() failing. SetUp ends with one step so the
// viewport holds the loaded show before any edit.
class ViewportValueSyncTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    // The 0 argument keeps any drivers already set in the environment. These values let SDL run
    // without a display or sound device.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    char folder[] = "/tmp/kolvane-viewport-sync-XXXXXX";
    // mkdtemp rewrites the XXXXXX in place, which is why the template is a writable array rather
    // than a literal.
    ASSERT_NE(mkdtemp(folder), nullptr);
    m_folder = folder;
    std::error_code failed;
    for (const auto& entry : fs::directory_iterator(KV_SHOW_DIR, failed)) {
      if (entry.is_regular_file() && entry.path().extension() != ".dmo")
        fs::copy_file(entry.path(), m_folder / entry.path().filename(), failed);
    }
    StudioOptions options;
    options.show = (m_folder / "show.json").string();
    options.plugin_directory = KV_DATA_DIR;
    options.width = 640;
    options.height = 480;
    m_studio.reset(new StudioAppC(options));
    std::string error;
    ASSERT_TRUE(m_studio->open(error)) << error;
    ASSERT_TRUE(m_studio->step());
  }
  void TearDown() override
  {
    // The studio is destroyed before the folder it reads from is removed. A failure to remove is
    // ignored.
    m_studio.reset();
    std::error_code failed;
    fs::remove_all(m_folder, failed);
  }

  int ticks(const std::string& text)
  {
    int t = 0;
    std::string error;
    // Times such as "10b" are parsed in the context of this parameter path. If parsing fails the
    // check fails and 0 is answered.
    EXPECT_TRUE(model().parse_time("titles/title/Transform/Position", text, t, error)) << error;
    return t;
  }
  ShowModelC& model() { return m_studio->get_model(); }

  // The studio's viewport at t after taking in the model's current revision.
  std::vector<uint8_t> studio_picture(int t)
  {
    std::vector<uint8_t> pixels;
    // step() takes in the model's latest revision. Without it the viewport would render the state
    // from before the edit.
    m_studio->step();
    m_studio->get_viewport().render(t);
    EXPECT_TRUE(m_studio->get_viewport().read_pixels(pixels));
    return pixels;
  }
  // A drawing session of its own, loaded with the model's document, at t.
  std::vector<uint8_t> fresh_picture(int t)
  {
    // A separate session loads the current document into its own device. The studio's device is
    // reactivated afterwards so its next render uses its own context.
    ViewportViewC fresh(KV_DATA_DIR);
    std::string error;
    std::vector<uint8_t> pixels;
    EXPECT_TRUE(fresh.open(model().get_document(), 640, 480, error)) << error;
    fresh.render(t);
    EXPECT_TRUE(fresh.read_pixels(pixels));
    m_studio->get_viewport().get_device()->activate();
    return pixels;
  }

  fs::path m_folder;
  std::unique_ptr<StudioAppC> m_studio;
};

// values_only means the edit must not reload the viewport, so its load count stays unchanged.
// changes_picture means the new picture must differ from the one before the edit.
struct EditCase {
  const char* name;
  std::function<bool(ShowModelC&, std::string&)> edit;
  bool values_only;
  bool changes_picture;
};

TEST_F(ViewportValueSyncTest, EditedPictureEqualsFreshLoad)
{
  const int at = ticks("10b");
  const std::vector<EditCase> cases = {
      {"static value", [](ShowModelC& m, std::string& e) {
         return m.set_value("titles/title/Transform/Position", {300, 280}, ShowModelC::NO_TIME, e); }, true, true},
      {"key value", [&](ShowModelC& m, std::string& e) {
         return m.set_key("titles/title/Transform/Scale", ticks("12b"), {1.4, 1.4}, e); }, true, true},
      {"key added", [&](ShowModelC& m, std::string& e) {
         return m.set_key("titles/title/Transform/Rotation", ticks("10b"), 40, e); }, true, true},
      {"key fields", [&](ShowModelC& m, std::string& e) {
         return m.set_key_fields("titles/title/Transform/Scale", ticks("8b"),
                                 nlohmann::ordered_json{{"tension", 0.4}, {"bias", nullptr}}, e); }, true, true},
      {"key deleted", [&](ShowModelC& m, std::string& e) {
         return m.delete_key("titles/title/Transform/Rotation", ticks("10b"), e); }, true, true},
      {"animated off", [&](ShowModelC& m, std::string& e) {
         return m.set_animated("titles/title/Attributes/Fill Color", false, ticks("10b"), e); }, true, true},
      {"effect span", [](ShowModelC& m, std::string& e) {
         return m.apply_json("/composition/layers/0/effects/0/span", nlohmann::ordered_json::array({"8b", "9b"}), e); },
       true, true},
      {"undo", [](ShowModelC& m, std::string&) { return m.undo(); }, true, true},
      {"redo", [](ShowModelC& m, std::string&) { return m.redo(); }, true, true},
      {"layer name", [](ShowModelC& m, std::string& e) {
         return m.apply_json("/composition/layers/0/name", "renamed", e); }, false, false},
      // (The sky covers the background at that time.)
      {"composition colour", [](ShowModelC& m, std::string& e) {
         return m.apply_json("/composition/color", nlohmann::ordered_json::array({0.5, 0.1, 0.1, 1}), e); },
       false, false},
      {"layer added", [](ShowModelC& m, std::string& e) { return m.add_layer("more", e); }, false, false},
  };
  // before moves forward after each case, so every edit is compared with the picture left by the
  // previous one. For example, undo brings back the rotation key that was deleted, so the picture
  // changes.
  std::vector<uint8_t> before = studio_picture(at);
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    const int loads = m_studio->get_viewport().get_load_count();
    std::string error;
    ASSERT_TRUE(c.edit(model(), error)) << error;
    const std::vector<uint8_t> after = studio_picture(at);
    // Every case is checked both ways. A values-only edit must not raise the load count, and any
    // other edit must raise it.
    EXPECT_EQ(m_studio->get_viewport().get_load_count() == loads, c.values_only);
    EXPECT_EQ(after != before, c.changes_picture);
    // Whether the values were copied over or the document reloaded, the result has to match a
    // session loaded fresh from the rebuilt document.
    EXPECT_TRUE(after == fresh_picture(at));
    before = after;
  }
}

} // namespace
