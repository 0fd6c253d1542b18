#include "SceneTestSupport.h"

#include "composition/LayerTrackC.h"
#include "EffectHelpers.h"
#include "imports/ImportHandleC.h"
#include "NestedDrawScope.h"
#include "params/FileParameterC.h"
#include "player/BuiltinClasses.h"
#include "player/DemoPlayerC.h"
#include "registry/WellKnownIds.h"
#include "SceneEffectC.h"
#include "SceneImportC.h"
#include "SceneToImageImportC.h"
#include "session/DocumentWriterC.h"
#include "stream/ChunkReaderC.h"
#include "stream/ChunkWriterC.h"
#include "XImageEffectC.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

const RgbaC BLUE(0.0f, 0.0f, 1.0f, 1.0f);
const RgbaC RED(1.0f, 0.0f, 0.0f, 1.0f);
const RgbaC GREEN(0.0f, 1.0f, 0.0f, 1.0f);
const RgbaC WHITE(1.0f, 1.0f, 1.0f, 1.0f);

std::vector<uint8_t> write_document(DeviceSetC* devices, ImportListC* imports, CompositionC* composition)
{
  ChunkWriterC writer;
  writer.open_memory(DOCUMENT_SIGNATURE, DOCUMENT_SIGNATURE_LENGTH);
  EXPECT_EQ(0, DocumentWriterC::write(&writer, "", devices, imports, composition));
  std::vector<uint8_t> bytes = writer.get_data();
  writer.close();
  return bytes;
}

struct LoadedPlayer {
  DemoPlayerC player;
  LoadedPlayer()
  {
    register_builtin_classes(player.get_registry());
    player.init(nullptr, false);
  }
};

ImportHandleC* add_picture(ImportListC* imports, ImportHandleC* scene, const char* name)
{
  SceneToImageImportC* picture = new SceneToImageImportC();
  picture->set_name(name);
  picture->set_source(scene);
  return imports->add_importable(picture, 0);
}

XImageEffectC* add_mapped(LayerTrackC* layer, ImportHandleC* picture, float x, float y, float scale)
{
  XImageEffectC* image = add_quad(layer, x, y, WHITE, scale);
  file_param(image->get_gizmo(1), XImageEffectC::IMAGE_SOURCE)->set_file(0, picture);
  return image;
}

CompositionC* composition_of(ImportHandleC* scene)
{
  return static_cast<SceneImportC*>(scene->get_importable())->get_composition();
}

} // namespace

TEST(NestedDocument, RegisteredInThePlayersOrderAfterTheBuiltInClasses)
{
  LoadedPlayer loaded;
  ClassRegistryC& registry = loaded.player.get_registry();
  const int n = registry.get_class_count();
  ASSERT_GE(n, 3);
  EXPECT_STREQ("Scene", registry.get_class(n - 3)->get_name());
  EXPECT_STREQ("Scene to Image", registry.get_class(n - 2)->get_name());
  EXPECT_STREQ("Scene Effect", registry.get_class(n - 1)->get_name());
  EXPECT_EQ(CLASS_TYPE_SCENE_IMPORTER, registry.get_class(n - 3)->get_class_type());
  EXPECT_EQ(CLASS_TYPE_SCENE_TO_IMAGE, registry.get_class(n - 2)->get_class_type());
  EXPECT_EQ(CLASS_TYPE_EFFECT, registry.get_class(n - 1)->get_class_type());
  EXPECT_STREQ("int://SceneToImageImport.html", registry.get_class(n - 2)->get_help_filename());
}

TEST(NestedDocument, SavedLoadedRewrittenByteForByteAndDrawn)
{
  SceneBench bench;
  ASSERT_NE(bench.device(), nullptr) << bench.error();
  ImportListC* imports = new ImportListC();
  CompositionC* nested = make_composition(100, 50, RED);
  nested->set_name("Inner");
  add_quad(add_layer(nested), 100.0f, 25.0f, GREEN);
  ImportHandleC* scene = add_scene(imports, nested, "inner");
  ImportHandleC* picture = add_picture(imports, scene, "inner picture");
  CompositionC* parent = make_composition(300, 200, BLUE, false);
  add_scene_effect(add_layer(parent), scene, 150.0f, 150.0f, 1.0f, 1.0f);
  add_mapped(add_layer(parent), picture, 150.0f, 50.0f, 1.0f);
  const std::vector<uint8_t> first = write_document(bench.devices(), imports, parent);
  parent->release();
  imports->release();

  LoadedPlayer loaded;
  ASSERT_EQ(0, loaded.player.load_from_memory(first.data(), static_cast<int>(first.size())));
  ImportListC* list = loaded.player.get_import_list();
  ASSERT_EQ(2, list->get_handle_count());
  ASSERT_EQ(CID_SCENE_IMPORT, list->get_handle(0)->get_importable()->get_class_id());
  ASSERT_EQ(CID_SCENE_TO_IMAGE, list->get_handle(1)->get_importable()->get_class_id());
  EXPECT_STREQ("Inner", list->get_handle(0)->get_importable()->get_filename());
  EXPECT_STREQ("100 x 50, 1 layers", list->get_handle(0)->get_importable()->get_info());
  SceneToImageImportC* loaded_picture = static_cast<SceneToImageImportC*>(list->get_handle(1)->get_importable());
  EXPECT_EQ(list->get_handle(0), loaded_picture->get_source_scene());
  EXPECT_EQ(list->get_handle(0), loaded_picture->get_reference_file(0));
  EXPECT_EQ(first, write_document(loaded.player.get_device_set(), list, loaded.player.get_composition()));

  bench.device()->activate();
  loaded.player.get_composition()->initialize_effects(INITIALIZE_START, bench.devices(), nullptr);
  for (int i = 0; i < list->get_handle_count(); ++i)
    list->get_handle(i)->get_importable()->initialize(INITIALIZE_START, bench.devices(), nullptr);
  bench.frame(loaded.player.get_composition(), 0);
  EXPECT_COLOUR(bench, 110, 150, 255, 0, 0);
  EXPECT_COLOUR(bench, 190, 150, 0, 255, 0);
  EXPECT_COLOUR(bench, 110, 50, 255, 0, 0);
  EXPECT_COLOUR(bench, 190, 50, 0, 255, 0);
  EXPECT_COLOUR(bench, 150, 100, 0, 0, 255);
}

TEST(NestedDocument, SceneListsItsReferenceFilesInDocumentOrder)
{
  ImportListC* imports = new ImportListC();
  ImportHandleC* p = add_picture(imports, nullptr, "p");
  ImportHandleC* q = add_scene(imports, make_composition(10, 10, RED), "q");
  ImportHandleC* r = add_scene(imports, make_composition(10, 10, RED), "r");
  ImportHandleC* r2 = add_scene(imports, make_composition(10, 10, RED), "r2");
  CompositionC* composition = make_composition(100, 100, RED);
  LayerTrackC* first = add_layer(composition);
  add_mapped(first, p, 0.0f, 0.0f, 1.0f);
  SceneEffectC* animated = add_scene_effect(first, nullptr, 0.0f, 0.0f, 1.0f, 1.0f);
  FileParameterC* parameter = file_param(animated->get_gizmo(1), SceneEffectC::SCENE);
  parameter->add_flags(PARAM_ANIMATED);
  parameter->set_file(0, q);
  parameter->set_file(100, r2);
  add_scene_effect(add_layer(composition), r, 0.0f, 0.0f, 1.0f, 1.0f);
  SceneImportC* scene = static_cast<SceneImportC*>(add_scene(imports, composition, "s")->get_importable());
  // Effects are added on top (index 0): the first layer holds the scene effect, then the
  // X-Image. An animated parameter lists its keys' files in key order.
  ASSERT_EQ(4, scene->get_reference_file_count());
  EXPECT_EQ(q, scene->get_reference_file(0));
  EXPECT_EQ(r2, scene->get_reference_file(1));
  EXPECT_EQ(p, scene->get_reference_file(2));
  EXPECT_EQ(r, scene->get_reference_file(3));
  EXPECT_EQ(nullptr, scene->get_reference_file(4));
  EXPECT_EQ(nullptr, scene->get_reference_file(-1));
  imports->release();
}

// Damaged input: scenes that show each other in a cycle (in place and through a picture),
// and a chain of a thousand scenes each showing the next. The document loads and draws;
// drawing stops at a scene already being drawn and at the nesting limit.
TEST(NestedDocument, CyclesAndAThousandDeepChainLoadAndDrawBounded)
{
  SceneBench bench;
  ASSERT_NE(bench.device(), nullptr) << bench.error();
  ImportListC* imports = new ImportListC();
  const int chain = 1000;
  std::vector<ImportHandleC*> scenes;
  for (int i = 0; i < chain; ++i) {
    const float red = static_cast<float>((i % 12) + 1) * 20.0f / 255.0f;
    scenes.push_back(add_scene(imports, make_composition(100, 100, RgbaC(red, 0.0f, 0.0f, 1.0f)), "link"));
  }
  for (int i = 0; i + 1 < chain; ++i)
    add_scene_effect(add_layer(composition_of(scenes[i])), scenes[i + 1], 50.0f, 50.0f, 1.0f, 1.0f);
  ImportHandleC* a = add_scene(imports, make_composition(100, 100, RED), "a");
  ImportHandleC* b = add_scene(imports, make_composition(100, 100, GREEN), "b");
  ImportHandleC* picture_of_b = add_picture(imports, b, "b picture");
  LayerTrackC* in_a = add_layer(composition_of(a));
  add_scene_effect(in_a, b, 50.0f, 50.0f, 0.5f, 0.5f);
  add_mapped(in_a, picture_of_b, 15.0f, 15.0f, 0.2f);
  add_scene_effect(add_layer(composition_of(b)), a, 50.0f, 50.0f, 0.5f, 0.5f);

  CompositionC* parent = make_composition(300, 200, BLUE, false);
  LayerTrackC* layer = add_layer(parent);
  add_scene_effect(layer, scenes[0], 70.0f, 100.0f, 1.0f, 1.0f);
  add_scene_effect(layer, a, 220.0f, 100.0f, 1.0f, 1.0f);
  const std::vector<uint8_t> bytes = write_document(bench.devices(), imports, parent);
  parent->release();
  imports->release();

  LoadedPlayer loaded;
  ASSERT_EQ(0, loaded.player.load_from_memory(bytes.data(), static_cast<int>(bytes.size())));
  bench.frame(loaded.player.get_composition(), 0);
  EXPECT_EQ(0, NestedDrawScope::depth());
  // The chain is drawn down to the limit: the deepest scene drawn covers the rectangle.
  const int deepest = ((MAX_NESTED_SCENE_DEPTH - 1) % 12 + 1) * 20;
  EXPECT_COLOUR(bench, 70, 100, deepest, 0, 0);
  EXPECT_COLOUR(bench, 25, 55, deepest, 0, 0);
  // a (red) shows b (green) at half size; b's view of a is refused, as is the picture's
  // view of a inside b: the picture in a's corner is plain green.
  EXPECT_COLOUR(bench, 175, 140, 255, 0, 0);
  EXPECT_COLOUR(bench, 220, 100, 0, 255, 0);
  EXPECT_COLOUR(bench, 185, 65, 0, 255, 0);
}

// Damaged input: eight levels of scenes, each showing the next one eight times (in place,
// or through a picture mapped by eight X-Images; the levels' sizes differ so that their
// pictures do not share a buffer). Without a limit on the draws of a frame that is
// 8 + 8^2 + ... + 8^8 nested draws. Each frame draws exactly the budget, and the budget
// starts again with the next frame. The draws are taken in drawing order: the first
// rectangle drawn shows its scene; the last one is refused and shows the parent's colour
// in place, or the picture's last finished image through a picture.
TEST(NestedDocument, FanOutOfEightByEightLevelsDrawsWithinTheFrameBudget)
{
  SceneBench bench;
  ASSERT_NE(bench.device(), nullptr) << bench.error();
  const int levels = 8;
  const int fan_out = 8;
  for (bool pictures : {false, true}) {
    SCOPED_TRACE(pictures ? "through pictures" : "in place");
    ImportListC* imports = new ImportListC();
    std::vector<ImportHandleC*> shown; // what a level's effects show: a scene or its picture
    for (int level = 0; level < levels; ++level) {
      const int size = pictures ? 4 << level : 100;
      ImportHandleC* scene = add_scene(imports, make_composition(size, size, RED), "level");
      shown.push_back(pictures ? add_picture(imports, scene, "level picture") : scene);
    }
    auto scene_of = [&](int level) {
      ImportHandleC* handle = shown[level];
      if (pictures)
        handle = static_cast<SceneToImageImportC*>(handle->get_importable())->get_source_scene();
      return composition_of(handle);
    };
    // A composition shows level k eight times in a row, each `side` wide: a rectangle or
    // a picture is as large as the shown layout times its scale.
    auto fill = [&](CompositionC* composition, int level, float y, float side) {
      LayerTrackC* layer = add_layer(composition);
      const float width = static_cast<float>(composition->get_layout_width());
      const float scale = side / static_cast<float>(scene_of(level)->get_layout_width());
      for (int i = 0; i < fan_out; ++i) {
        const float x = width * (i + 0.5f) / fan_out;
        if (pictures)
          add_mapped(layer, shown[level], x, y, scale);
        else
          add_scene_effect(layer, shown[level], x, y, scale, scale);
      }
    };
    for (int level = 0; level + 1 < levels; ++level) {
      const float width = static_cast<float>(scene_of(level)->get_layout_width());
      fill(scene_of(level), level + 1, width * 0.1f, width * 0.1f);
    }
    CompositionC* parent = make_composition(300, 200, BLUE, false);
    fill(parent, 0, 100.0f, 30.0f);
    const std::vector<uint8_t> bytes = write_document(bench.devices(), imports, parent);
    parent->release();
    imports->release();

    LoadedPlayer loaded;
    ASSERT_EQ(0, loaded.player.load_from_memory(bytes.data(), static_cast<int>(bytes.size())));
    for (int frame = 0; frame < 2; ++frame) {
      bench.frame(loaded.player.get_composition(), frame);
      EXPECT_EQ(MAX_NESTED_DRAWS_PER_FRAME, NestedDrawScope::frame_draw_count()) << "frame " << frame;
      EXPECT_EQ(0, NestedDrawScope::depth());
    }
    // Each effect is added on top (index 0) and the last index is drawn first: the first
    // rectangle (x 18.75) got its scene, the last one (x 281.25) was refused.
    EXPECT_COLOUR(bench, 19, 110, 255, 0, 0);
    if (pictures)
      EXPECT_COLOUR(bench, 281, 110, 255, 0, 0);
    else
      EXPECT_COLOUR(bench, 281, 110, 0, 0, 255);
  }
}
