// The shipped document as the build makes it: the player's own loader reads it with no
// error text, its timing follows the music's structure, it uses every built-in effect
// class, every kind of image transparency and both ways of showing a nested scene, and
// kvtool renders it offscreen into frames that show what the description puts there.
#include <gtest/gtest.h>

#include "anim/ActiveSpanC.h"
#include "anim/AnimControllerC.h"
#include "anim/AnimKeyC.h"
#include "anim/AnimTcbKeyC.h"
#include "BuiltinClassIds.h"
#include "composition/CompositionC.h"
#include "composition/LayerTrackC.h"
#include "contracts/EffectBaseC.h"
#include "contracts/GizmoBaseC.h"
#include "FileText.h"
#include "imports/ImportableBaseC.h"
#include "imports/ImportHandleC.h"
#include "imports/ImportListC.h"
#include "params/ParameterC.h"
#include "player/BuiltinClasses.h"
#include "player/DemoPlayerC.h"
#include "PngPixels.h"
#include "registry/WellKnownIds.h"
#include "stream/ChunkReaderC.h"
#include "TempDir.h"
#include "TextureImportC.h"

#include <nlohmann/json.hpp>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string SHOW_DIR = KV_SHOW_DIR;
const ClassIdentC KEO_SCENE_IMPORT(0x7031F600, 0x748B4C00);

std::vector<uint8_t> read_file(const std::string& path)
{
  std::ifstream file(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

class ShippedDocument : public ::testing::Test {
protected:
  void SetUp() override
  {
    std::vector<uint8_t> bytes = read_file(SHOW_DIR + "/show.dmo");
    ASSERT_FALSE(bytes.empty()) << "no document at " << SHOW_DIR << "/show.dmo";
    register_builtin_classes(player.get_registry());
    // The show's 3D scene needs the keo module from the program's data folder.
    player.get_registry().load_plugins(KV_DATA_DIR);
    ASSERT_TRUE(player.init(nullptr, false));
    ChunkReaderC reader(&player.get_registry());
    ASSERT_EQ(reader.open_memory(bytes.data(), static_cast<int>(bytes.size()), DOCUMENT_SIGNATURE,
                                 DOCUMENT_SIGNATURE_LENGTH),
              READ_OK);
    result = player.load_document(&reader);
    for (int i = 0; i < reader.get_error_count(); ++i)
      errors.push_back(reader.get_error_text(i));
  }

  DemoPlayerC player;
  int result = -1;
  std::vector<std::string> errors;
};

nlohmann::json read_structure()
{
  return nlohmann::json::parse(read_file_text(SHOW_DIR + "/structure.json"), nullptr, false);
}

} // namespace

TEST_F(ShippedDocument, LoadsWithoutErrorText)
{
  EXPECT_TRUE(result == READ_OK || result == READ_NO_CHUNK) << "result " << result;
  for (const std::string& error : errors)
    ADD_FAILURE() << "load error: " << error;
  ASSERT_NE(player.get_composition(), nullptr);
  EXPECT_STREQ(player.get_composition()->get_name(), "Main Scene");
  EXPECT_EQ(player.get_music_file(), "show.mp3");
  ASSERT_NE(player.get_device_set(), nullptr);
}

TEST_F(ShippedDocument, TimingFollowsTheMusic)
{
  CompositionC* composition = player.get_composition();
  ASSERT_NE(composition, nullptr);
  nlohmann::json structure = read_structure();
  ASSERT_TRUE(structure.is_object());
  EXPECT_EQ(composition->get_beats_per_minute(), structure["tempo"].get<int>());
  const int ticks_per_beat = composition->get_beat_divisions() * 256;
  const int music_end = structure["end_beat"].get<int>() * ticks_per_beat;
  // The show ends just after the last chord has started to ring, within a bar.
  EXPECT_GE(composition->get_end_time(), music_end);
  EXPECT_LE(composition->get_end_time(), music_end + 4 * ticks_per_beat);
  const double seconds = composition->get_end_time() / (256.0 * composition->get_beat_divisions() *
                                                          composition->get_beats_per_minute() / 60.0);
  EXPECT_GE(seconds, 60.0);
  EXPECT_LE(seconds, 90.0);

  // Every section of the music has a label at its first beat.
  std::map<int, std::string> labels;
  for (int i = 0; i < composition->get_label_count(); ++i)
    labels[composition->get_label_time(i)] = composition->get_label_name(i);
  for (const auto& section : structure["sections"]) {
    const int time = section["beat"].get<int>() * ticks_per_beat;
    ASSERT_TRUE(labels.count(time)) << "no label at the " << section["name"] << " section";
    EXPECT_EQ(labels[time], section["name"].get<std::string>());
  }
}

TEST_F(ShippedDocument, UsesEveryEffectClassAndTransparencyKind)
{
  CompositionC* composition = player.get_composition();
  ASSERT_NE(composition, nullptr);
  std::set<std::string> classes;
  for (int l = 0; l < composition->get_layer_count(); ++l) {
    LayerTrackC* layer = composition->get_layer(l);
    for (int e = 0; e < layer->get_effect_count(); ++e)
      classes.insert(layer->get_effect(e)->get_class_name());
  }
  EXPECT_EQ(classes, (std::set<std::string>{"X-Image", "RotoSphere", "RotoBox", "Scene Effect", "KEO Player"}));

  ImportListC* imports = player.get_import_list();
  ASSERT_NE(imports, nullptr);
  std::set<int> modes;
  std::set<std::string> importers;
  for (int i = 0; i < imports->get_handle_count(); ++i) {
    ImportableBaseC* importable = imports->get_handle(i)->get_importable();
    if (!importable)
      continue; // a folder
    importers.insert(importable->get_class_name());
    ClassIdentC id = importable->get_class_id();
    if (id == CID_SCENE_IMPORT || id == CID_SCENE_TO_IMAGE)
      continue;
    if (id == KEO_SCENE_IMPORT) {
      EXPECT_STREQ(importable->get_info(), "7 nodes, 7 meshes, 1 cameras, 4 materials, 2 lights");
      continue;
    }
    ASSERT_TRUE(id == CID_PNG_IMPORT || id == CID_JPG_IMPORT) << imports->get_handle(i)->get_name();
    TextureImportC* texture = static_cast<TextureImportC*>(importable);
    EXPECT_GT(texture->get_width(), 0) << imports->get_handle(i)->get_name() << " decoded";
    const int mode = texture->get_transparency_mode();
    modes.insert(mode >= TRANSPARENCY_BLEND1 ? TRANSPARENCY_BLEND1 : mode);
  }
  EXPECT_EQ(importers, (std::set<std::string>{"PNG Image", "JPG Image", "Scene", "Scene to Image", "KEO 3D Scene"}));
  EXPECT_TRUE(modes.count(TRANSPARENCY_ALPHA));
  EXPECT_TRUE(modes.count(TRANSPARENCY_STENCIL));
  EXPECT_TRUE(modes.count(TRANSPARENCY_BLEND1));
  EXPECT_TRUE(modes.count(TRANSPARENCY_SOLID));
}

TEST_F(ShippedDocument, AnimatesWithEveryKindOfKeyRangeAndSpan)
{
  CompositionC* composition = player.get_composition();
  ASSERT_NE(composition, nullptr);
  std::set<std::string> seen;
  std::set<std::string> gizmos;
  for (int l = 0; l < composition->get_layer_count(); ++l) {
    LayerTrackC* layer = composition->get_layer(l);
    if (layer->get_time_segment()->get_offset() != 0)
      seen.insert("layer offset");
    for (int e = 0; e < layer->get_effect_count(); ++e) {
      EffectBaseC* effect = layer->get_effect(e);
      if (effect->get_time_segment()->get_offset() != 0)
        seen.insert("effect offset");
      for (int g = 0; g < effect->get_gizmo_count(); ++g) {
        GizmoBaseC* gizmo = effect->get_gizmo(g);
        if (!gizmo)
          continue;
        gizmos.insert(gizmo->get_name());
        for (int p = 0; p < gizmo->get_parameter_count(); ++p) {
          AnimControllerC* controller = gizmo->get_parameter(p) ? gizmo->get_parameter(p)->get_controller() : nullptr;
          if (!controller || controller->get_key_count() == 0)
            continue;
          for (int range : {controller->get_start_range(), controller->get_end_range()}) {
            if (range == RANGE_REPEAT)
              seen.insert("repeat");
            if (range == RANGE_LOOP)
              seen.insert("loop");
          }
          for (int k = 0; k < controller->get_key_count(); ++k) {
            AnimKeyC* key = controller->get_key(k);
            if (key->get_flags() & KEY_FLAG_LINEAR)
              seen.insert("linear");
            if (key->get_flags() & KEY_FLAG_HOLD)
              seen.insert("hold");
            if (key->get_key_class() == KEY_CLASS_FILE)
              seen.insert("file");
            if (key->get_key_class() != KEY_CLASS_TCB || !(key->get_flags() & KEY_FLAG_SMOOTH))
              continue;
            AnimTcbKeyC* tcb = static_cast<AnimTcbKeyC*>(key);
            if (tcb->get_tension() != 0.0f)
              seen.insert("tension");
            if (tcb->get_continuity() != 0.0f)
              seen.insert("continuity");
            if (tcb->get_bias() != 0.0f)
              seen.insert("bias");
            if (tcb->get_ease_in() != 0.0f || tcb->get_ease_out() != 0.0f)
              seen.insert("ease");
          }
        }
      }
    }
  }
  EXPECT_EQ(seen, (std::set<std::string>{"layer offset", "effect offset", "repeat", "loop", "linear", "hold", "file",
                                         "tension", "continuity", "bias", "ease"}));
  EXPECT_EQ(gizmos, (std::set<std::string>{"Transform", "Attributes", "Render", "Border", "Blur", "Effect", "Fog"}));
}

namespace {

struct Frame {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
};

bool read_png_frame(const std::string& path, Frame& frame)
{
  return read_png_pixels(path, frame.width, frame.height, frame.rgb, PNG_FORMAT_RGB);
}

// Renders one frame of the shipped document at `time` with kvtool into `folder`.
bool render_frame(const std::string& folder, const std::string& time, Frame& frame, std::string& output,
                  const std::string& size = "640x480")
{
  // One frame a second from `time` to half a beat later: exactly one frame, at `time`.
  const std::string until = time.substr(0, time.size() - 1) + ".5b";
  const std::string log = folder + "/render.log";
  // A whole drawing program: in sanitizer builds its exit-time leak check trips over Mesa's
  // threads, so only memory errors are checked here (kvtool's own tests check its leaks).
  const std::string command = std::string("ASAN_OPTIONS=detect_leaks=0 '") + KV_KVTOOL + "' render '" + SHOW_DIR + "/show.dmo' -o '" + folder +
                              "' --fps 1 --size " + size + " --from " + time + " --to " + until + " > '" + log + "' 2>&1";
  int status = std::system(command.c_str());
  std::ifstream text(log);
  std::stringstream buffer;
  buffer << text.rdbuf();
  output = buffer.str();
  return status == 0 && read_png_frame(folder + "/frame_000000.png", frame);
}

// Pixels of the frame in the box (fractions of the size, y up) that satisfy the predicate.
template <typename Predicate>
double share(const Frame& frame, double x0, double y0, double x1, double y1, Predicate predicate)
{
  int count = 0;
  int total = 0;
  for (int y = static_cast<int>((1.0 - y1) * frame.height); y < static_cast<int>((1.0 - y0) * frame.height); ++y) {
    for (int x = static_cast<int>(x0 * frame.width); x < static_cast<int>(x1 * frame.width); ++x) {
      const uint8_t* p = &frame.rgb[(static_cast<size_t>(y) * frame.width + x) * 3];
      count += predicate(p[0], p[1], p[2]) ? 1 : 0;
      ++total;
    }
  }
  return total ? static_cast<double>(count) / total : 0.0;
}

} // namespace

TEST(ShippedShowFrames, DrawWhatTheDescriptionPlaces)
{
  struct Case {
    const char* time;
    const char* what;
    double x0, y0, x1, y1; // where to look, fractions of the frame, y up
    bool (*test)(int r, int g, int b);
    double at_least;
  };
  const Case cases[] = {
      // The title's gold letters in the upper half during the intro.
      {"24b", "gold title", 0.1, 0.5, 0.9, 0.8, [](int r, int g, int b) { return r > 180 && g > 120 && b < 120; },
       0.03},
      // The aurora backdrop fills the frame: green dominant somewhere in the sky.
      {"24b", "aurora", 0.0, 0.0, 1.0, 1.0, [](int r, int g, int b) { return g > 80 && g > r + 20 && g > b; }, 0.02},
      // The wire sphere while the music builds: cyan lines at the centre.
      {"40b", "wire sphere", 0.3, 0.3, 0.7, 0.7, [](int r, int g, int b) { return b > 150 && g > 150 && r < 150; },
       0.005},
      // The stencil-cut stars beside the planet in the drop: pale stars, no magenta key.
      {"72b", "stars", 0.0, 0.0, 1.0, 1.0, [](int r, int g, int b) { return r > 150 && g > 140 && b > 70 && b < r; },
       0.01},
      {"72b", "no stencil key", 0.0, 0.0, 1.0, 1.0, [](int r, int g, int b) { return r > 230 && g < 30 && b > 230; },
       -1.0},
      // From the drop on the box's faces show the screen scene ("Scene to Image"): its
      // panel tinted deep blue, where the plain panel is slate grey.
      {"72b", "screen scene on the box", 0.29, 0.01, 0.57, 0.40,
       [](int r, int g, int b) { return b > 40 && b > r + 28 && b > g + 25 && r < 40 && g < 40; }, 0.3},
      // The flashback window ("Scene Effect") during the credits: the small title and the
      // light blue subtitle over the nested scene's dark sky, upper left.
      {"104b", "flashback title", 0.19, 0.74, 0.45, 0.82, [](int r, int g, int b) { return r > 180 && g > 120 && b < 120; },
       0.15},
      {"104b", "flashback subtitle", 0.22, 0.67, 0.41, 0.71,
       [](int r, int g, int b) { return b > 180 && g > 130 && r < 170 && b > r + 40; }, 0.03},
      // Flying in, the window is cut at the layout's left edge: only a strip of it shows.
      {"98b", "window at the left edge", 0.0, 0.6, 0.0625, 0.92,
       [](int r, int g, int b) { return b > 40 && b > r + 28 && b > g + 25 && r < 40 && g < 40; }, 0.05},
      // The 3D scene's window while the music builds: a dark screen with cyan lines.
      {"40b", "3D window screen", 0.62, 0.1, 0.95, 0.35,
       [](int r, int g, int b) { return r < 15 && g < 25 && b > 20 && b < 45; }, 0.5},
      {"40b", "3D window lines", 0.62, 0.1, 0.95, 0.35,
       [](int r, int g, int b) { return r < 120 && g > 200 && b > 230; }, 0.01},
      // The lit scene in the outro: its blue panel floor below the planet.
      {"140b", "3D floor", 0.0, 0.0, 1.0, 0.3, [](int r, int g, int b) { return b > 60 && b > r + 20 && g < 140; },
       0.03},
  };
  TempDir temp;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.time) + ": " + c.what);
    const std::string folder = temp.path() + "/" + c.time;
    std::filesystem::create_directories(folder);
    Frame frame;
    std::string output;
    ASSERT_TRUE(render_frame(folder, c.time, frame, output)) << output;
    EXPECT_EQ(frame.width, 640);
    EXPECT_EQ(frame.height, 480);
    const double found = share(frame, c.x0, c.y0, c.x1, c.y1, c.test);
    if (c.at_least < 0.0)
      EXPECT_EQ(found, 0.0);
    else
      EXPECT_GE(found, c.at_least);
  }
}

TEST(ShippedShowFrames, WideWindowMarginsHoldOnlyTheBackground)
{
  // 854 x 480 (16:9): the 640 x 480 layout is centred with 107 pixels of margin on each
  // side, which must show the composition's clear colour (0.01, 0.01, 0.04) and nothing else.
  // At 98b and 126b the flashback window (a nested scene) crosses the layout's edge.
  TempDir temp;
  for (const char* time : {"8b", "24b", "40b", "56b", "72b", "96b", "98b", "120b", "126b", "140b"}) {
    SCOPED_TRACE(time);
    const std::string folder = temp.path() + "/" + time;
    std::filesystem::create_directories(folder);
    Frame frame;
    std::string output;
    ASSERT_TRUE(render_frame(folder, time, frame, output, "854x480")) << output;
    ASSERT_EQ(frame.width, 854);
    ASSERT_EQ(frame.height, 480);
    int drawn = 0;
    for (int y = 0; y < frame.height; ++y) {
      for (int x = 0; x < frame.width; ++x) {
        if (x >= 106 && x < 748)
          continue;
        const uint8_t* p = &frame.rgb[(static_cast<size_t>(y) * frame.width + x) * 3];
        if (p[0] > 8 || p[1] > 8 || p[2] > 16)
          ++drawn;
      }
    }
    EXPECT_EQ(drawn, 0) << "pixels drawn into the margins";
  }
}
