#include "SceneTestSupport.h"

#include "composition/LayerTrackC.h"
#include "CoreTestUtil.h"
#include "EffectHelpers.h"
#include "imports/ImportHandleC.h"
#include "params/FileParameterC.h"
#include "params/IntParameterC.h"
#include "params/Vector2ParameterC.h"
#include "registry/WellKnownIds.h"
#include "SceneEffectC.h"
#include "SceneImportC.h"
#include "SceneToImageImportC.h"
#include "ViewportInterfaceC.h"
#include "XImageEffectC.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

using namespace coretest;

namespace {

const RgbaC BLUE(0.0f, 0.0f, 1.0f, 1.0f);
const RgbaC RED(1.0f, 0.0f, 0.0f, 1.0f);
const RgbaC GREEN(0.0f, 1.0f, 0.0f, 1.0f);
const RgbaC YELLOW(1.0f, 1.0f, 0.0f, 1.0f);

// A 100 x 50 red scene with a 50 x 50 green quad centred on its right edge (nested x 75 to
// 125, so its right half lies outside the nested layout).
ImportHandleC* red_scene_with_green_edge(ImportListC& imports)
{
  CompositionC* nested = make_composition(100, 50, RED);
  add_quad(add_layer(nested), 100.0f, 25.0f, GREEN);
  return add_scene(&imports, nested, "inner");
}

} // namespace

TEST(SceneEffect, NestedLayoutLandsOnItsRectangleClippedToTheParentLayout)
{
  for (int clear : {1, 0}) {
    SCOPED_TRACE(clear);
    SceneBench bench;
    ASSERT_NE(bench.device(), nullptr) << bench.error();
    ImportListC* imports = new ImportListC();
    ImportHandleC* scene = red_scene_with_green_edge(*imports);
    CompositionC* parent = make_composition(300, 200, BLUE, false);
    LayerTrackC* layer = add_layer(parent);
    // Rectangle (50, 50)-(250, 150): twice the nested size.
    SceneEffectC* placed = add_scene_effect(layer, scene, 150.0f, 100.0f, 2.0f, 2.0f, clear);
    // Rectangle (230, 5)-(330, 55): beyond the parent layout's right edge at 300.
    add_scene_effect(layer, scene, 280.0f, 30.0f, 1.0f, 1.0f, clear);
    bench.frame(parent, 0);

    const int fill[3] = {clear ? 255 : 0, 0, clear ? 0 : 255};
    EXPECT_COLOUR(bench, 60, 60, fill[0], fill[1], fill[2]);
    EXPECT_COLOUR(bench, 150, 145, fill[0], fill[1], fill[2]);
    EXPECT_COLOUR(bench, 45, 100, 0, 0, 255);
    EXPECT_COLOUR(bench, 150, 155, 0, 0, 255);
    // The green quad: nested x 75 to 100 is parent x 200 to 250; the rest is cut at B.
    EXPECT_COLOUR(bench, 205, 100, 0, 255, 0);
    EXPECT_COLOUR(bench, 245, 145, 0, 255, 0);
    EXPECT_COLOUR(bench, 255, 100, 0, 0, 255);
    // The second rectangle stops at the parent layout: its quad (parent x 305 to 355) and
    // its fill beyond x 300 are not drawn.
    EXPECT_COLOUR(bench, 290, 30, fill[0], fill[1], fill[2]);
    EXPECT_COLOUR(bench, 310, 30, 0, 0, 255);
    EXPECT_COLOUR(bench, 320, 30, 0, 0, 255);

    Box2C box;
    placed->get_bbox(box);
    EXPECT_EQ(Box2C(Vec2C(50.0f, 50.0f), Vec2C(250.0f, 150.0f)), box);
    EXPECT_TRUE(placed->hit_test(Vec2C(60.0f, 60.0f)));
    EXPECT_FALSE(placed->hit_test(Vec2C(45.0f, 100.0f)));
    EXPECT_EQ(Vec2C(250.0f, 150.0f), placed->get_transform_matrix().transform(Vec2C(50.0f, 25.0f)));
    // The parent's boxes are back.
    ViewportInterfaceC* viewport = static_cast<ViewportInterfaceC*>(bench.device()->get_interface(SC_VIEWPORT));
    EXPECT_EQ(Box2C(Vec2C(0.0f, 0.0f), Vec2C(300.0f, 200.0f)), viewport->get_layout_box());
    EXPECT_EQ(Box2C(Vec2C(-50.0f, -50.0f), Vec2C(350.0f, 250.0f)), viewport->get_view_box());
    parent->release();
    imports->release();
  }
}

// Effects leave their Render state behind: a RotoSphere's defaults leave face culling on
// (front faces culled) and its untextured sphere spills over the whole window. The fill
// that clears the nested layout is drawn all the same, and the culling stays for the
// effects after it.
TEST(SceneEffect, ClearLayoutFillsAfterARotoSphereLeavesCullingOn)
{
  SceneBench bench;
  ASSERT_NE(bench.device(), nullptr) << bench.error();
  ImportListC* imports = new ImportListC();
  ImportHandleC* scene = add_scene(imports, make_composition(100, 50, RED), "inner");
  CompositionC* parent = make_composition(300, 200, BLUE, false);
  LayerTrackC* layer = add_layer(parent);
  add_default_sphere(layer);                                   // drawn first
  add_scene_effect(layer, scene, 150.0f, 100.0f, 2.0f, 2.0f); // (50, 50)-(250, 150)
  bench.frame(parent, 0);
  EXPECT_COLOUR(bench, 55, 55, 255, 0, 0);
  EXPECT_COLOUR(bench, 150, 100, 255, 0, 0);
  EXPECT_COLOUR(bench, 245, 145, 255, 0, 0);
  // The sphere was drawn: outside the rectangle the parent's blue is covered somewhere.
  bool sphere_seen = false;
  for (int x = 5; x < 300 && !sphere_seen; x += 10)
    sphere_seen = !near_colour(bench.pixel_at(x, 175), 0, 0, 255);
  EXPECT_TRUE(sphere_seen);
  parent->release();
  imports->release();
}

TEST(SceneEffect, WithoutASceneA50By50RectangleAroundThePositionAndNothingDrawn)
{
  SceneBench bench;
  ASSERT_NE(bench.device(), nullptr) << bench.error();
  CompositionC* parent = make_composition(300, 200, BLUE, false);
  SceneEffectC* effect = add_scene_effect(add_layer(parent), nullptr, 100.0f, 80.0f, 2.0f, 1.0f);
  bench.frame(parent, 0);
  Box2C box;
  effect->get_bbox(box);
  EXPECT_EQ(Box2C(Vec2C(50.0f, 55.0f), Vec2C(150.0f, 105.0f)), box);
  EXPECT_TRUE(effect->hit_test(Vec2C(100.0f, 80.0f)));
  EXPECT_TRUE(effect->hit_test(Vec2C(55.0f, 100.0f)));
  EXPECT_FALSE(effect->hit_test(Vec2C(155.0f, 80.0f)));
  EXPECT_FALSE(effect->hit_test(Vec2C(100.0f, 110.0f)));
  EXPECT_COLOUR(bench, 100, 80, 0, 0, 255);
  parent->release();
}

TEST(SceneEffect, InactiveNestedLayerIsSkippedWhileLaterLayersAreDrawn)
{
  SceneBench bench;
  ASSERT_NE(bench.device(), nullptr) << bench.error();
  ImportListC* imports = new ImportListC();
  CompositionC* nested = make_composition(100, 50, RED);
  LayerTrackC* top = add_layer(nested);           // drawn last
  LayerTrackC* under = add_layer(nested, 0, 100); // drawn first, only before tick 100
  add_quad(top, 25.0f, 25.0f, GREEN, 0.4f);
  add_quad(under, 75.0f, 25.0f, YELLOW, 0.4f);
  ImportHandleC* scene = add_scene(imports, nested, "inner");
  CompositionC* parent = make_composition(300, 200, BLUE, false);
  add_scene_effect(add_layer(parent), scene, 150.0f, 100.0f, 1.0f, 1.0f);

  bench.frame(parent, 50);
  EXPECT_COLOUR(bench, 125, 100, 0, 255, 0);
  EXPECT_COLOUR(bench, 175, 100, 255, 255, 0);
  bench.frame(parent, 200);
  EXPECT_COLOUR(bench, 125, 100, 0, 255, 0);
  EXPECT_COLOUR(bench, 175, 100, 255, 0, 0);
  parent->release();
  imports->release();
}

TEST(SceneEffect, SceneParameterTakesOnlySceneEntries)
{
  ImportListC* imports = new ImportListC();
  ImportHandleC* scene = add_scene(imports, make_composition(10, 10, RED), "scene");
  ImportHandleC* picture = imports->add_importable(new SceneToImageImportC(), 0);
  SceneEffectC* effect = new SceneEffectC();
  FileParameterC* parameter = file_param(effect->get_gizmo(1), SceneEffectC::SCENE);
  ASSERT_NE(parameter, nullptr);
  effect->set_default_file(0, scene);
  EXPECT_EQ(scene, parameter->get_file(0));
  effect->set_default_file(0, picture);
  EXPECT_EQ(nullptr, parameter->get_file(0));
  effect->release();
  imports->release();
}

TEST(SceneEffect, SavesAndLoadsItsGizmos)
{
  SceneEffectC* effect = new SceneEffectC();
  effect->set_name("nested");
  static_cast<Vector2ParameterC*>(effect->get_default_param(DEFAULT_PARAM_POSITION))->set_val(0, Vec2C(12.0f, -3.0f));
  static_cast<Vector2ParameterC*>(effect->get_default_param(DEFAULT_PARAM_SCALE))->set_val(0, Vec2C(0.5f, 2.0f));
  int_parameter(effect->get_gizmo(1), SceneEffectC::CLEAR_LAYOUT)->set_val(0, 0);
  const Bytes payload = save_payload(effect);
  ASSERT_FALSE(payload.empty());
  // Chunks 0x1000 (base), 0x2000 (Transform), 0x3000 (Attributes), each of version 1.
  size_t at = 0;
  for (uint32_t id : {0x1000u, 0x2000u, 0x3000u}) {
    ASSERT_LT(at + 12, payload.size());
    uint32_t header[3];
    std::memcpy(header, payload.data() + at, 12);
    EXPECT_EQ(id, header[0]);
    EXPECT_EQ(1u, header[1]);
    at += header[2];
  }
  EXPECT_EQ(payload.size(), at);

  SceneEffectC* loaded = new SceneEffectC();
  PayloadLoader loader(payload);
  EXPECT_EQ(0, loader.load(loaded));
  EXPECT_STREQ("nested", loaded->get_name());
  EXPECT_EQ(Vec2C(12.0f, -3.0f), vec2_param(loaded->get_gizmo(0), SceneEffectC::POSITION, 0, Vec2C()));
  EXPECT_EQ(Vec2C(0.5f, 2.0f), vec2_param(loaded->get_gizmo(0), SceneEffectC::SCALE, 0, Vec2C()));
  EXPECT_EQ(0, int_param(loaded->get_gizmo(1), SceneEffectC::CLEAR_LAYOUT, 0, 1));
  EXPECT_EQ(payload, save_payload(loaded));
  effect->release();
  loaded->release();
}
