// The scene player with real OpenGL (SDL's offscreen driver): a lit and fogged cube seen
// through a target camera in the drawing modes, the border, the camera choice, the lighting
// switch, the gizmos collected from the scene, scene ticks, placement, the stored form, and
// scenes with more lights or deeper graphs than OpenGL offers.
#include "BorderGizmoC.h"
#include "effect/PlayerAttributesGizmoC.h"
#include "effect/PlayerTransformGizmoC.h"
#include "effect/ScenePlayerC.h"
#include "FxTestSupport.h"
#include "gizmos/CAGizmoC.h"
#include "gizmos/FogGizmoC.h"
#include "gizmos/LightGizmoC.h"
#include "importer/SceneImporterC.h"
#include "imports/ImportHandleC.h"
#include "model/SceneDataC.h"
#include "model/SceneLightC.h"
#include "model/SceneMaterialC.h"
#include "objects/SceneObjectC.h"
#include "params/FileParameterC.h"
#include "params/IntParameterC.h"
#include "RenderGizmoC.h"
#include "time/TimeBaseC.h"
#include "tracks/SceneTimeBase.h"

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <string>

namespace {

// Path to the cube scene; KOLVANE_SOURCE_DIR comes from the build, so the data is read from the
// source tree, not the build tree.
const std::string CUBE = std::string(KOLVANE_SOURCE_DIR) + "/tests/plugins/keo/data/cube.keo";

// Each test gets a fresh GL context, an importer with the cube loaded, a handle that passes it to
// the player, and a player that fills the 400 x 200 window. Members are destroyed in reverse
// order, so the player goes before the handle; the importer is only freed by release() in
// TearDown.
class ScenePlayerTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    // Without an offscreen GL device, every test of this fixture is skipped, and the reason is
    // printed.
    if (!gl.device())
      GTEST_SKIP() << gl.error();
    // Stderr is captured from here on so the importer's and player's messages stay out of the test
    // output; TearDown ends the capture.
    testing::internal::CaptureStderr();
    // A failed load stops the test before its body runs, so no test draws an empty scene by
    // accident.
    ASSERT_TRUE(importer->load_file(CUBE.c_str(), nullptr));
    handle.set_importable(importer);
    // The player covers the whole 400 x 200 window.
    set_vec2(player.get_attributes_gizmo(), PlayerAttributesGizmoC::SIZE, 400.0f, 200.0f);
    // Faces wound counter-clockwise are kept (the default culls them).
    set_int(player.get_render_gizmo(), RenderGizmoC::CULL_FACE, 0);
    // The scene is set after the size and culling, so the camera choices and scene gizmos are
    // built from the loaded cube.
    player.set_default_file(0, &handle);
  }
  void TearDown() override
  {
    // Ends the capture started in SetUp and discards the text.
    testing::internal::GetCapturedStderr();
    // The handle lets go of the importer before it is released, so it never refers to a released
    // importer.
    handle.set_importable(nullptr);
    importer->release();
    reset_scene_time_base();
  }

  // One frame: clear through begin_frame, then let the player draw at the given host time in ticks
  // of time_base.
  void draw(int time = 0)
  {
    gl.begin_frame();
    player.eval_state(time, gl.devices(), &time_base);
  }

  GLScene gl;
  // 2048 ticks per second, as the tick test shows.
  TimeBaseC time_base{120, 4, 0};
  // Freed with release() in TearDown, not with delete.
  SceneImporterC* importer = new SceneImporterC();
  ImportHandleC handle;
  ScenePlayerC player;
};

// Counts the window pixels that are not black.
int lit_pixels()
{
  // Drawing must finish before the pixels are read back.
  glFinish();
  std::vector<unsigned char> rgba(400 * 200 * 4);
  // Rows are read without padding, so the 400 x 200 x 4 buffer matches exactly.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, 400, 200, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  int count = 0;
  for (size_t i = 0; i < rgba.size(); i += 4)
    count += (rgba[i] | rgba[i + 1] | rgba[i + 2]) != 0;
  return count;
}

} // namespace

TEST_F(ScenePlayerTest, LitFoggedCubeThroughTheCameraInMaterialAndWireframeModes)
{
  // Material mode, lit by the omni light at the camera: the front face at 90 units is red,
  // plus the ambient share (0.2 x 0.25).
  set_int(player.get_attributes_gizmo(), PlayerAttributesGizmoC::MODE, ScenePlayerC::MODE_MATERIAL);
  set_int(player.get_render_gizmo(), RenderGizmoC::LIGHTING, 1);
  draw();
  // Red is 255, and green and blue are 255 x 0.05 = 12.75, about 13, from the ambient share alone.
  EXPECT_TRUE(near_colour(gl.pixel_at(-30, 10), 255, 13, 13, 6)) << describe(gl.pixel_at(-30, 10));
  // Near the top-left corner the cube does not reach, so the background stays black.
  EXPECT_TRUE(near_colour(gl.pixel_at(-150, 80), 0, 0, 0)) << describe(gl.pixel_at(-150, 80));
  EXPECT_EQ(player.get_lights_used(), 1);
  EXPECT_FALSE(glIsEnabled(GL_LIGHT0)); // switched off again after the scene
  // Fog is left disabled while its mode is 0.
  EXPECT_FALSE(glIsEnabled(GL_FOG));

  // Linear blue fog from 0 to 200: at 90 units the face keeps 55 % of its colour.
  set_int(player.get_fog_gizmo(), FogGizmoC::MODE, 1);
  set_color(player.get_fog_gizmo(), FogGizmoC::COLOR, 0.0f, 0.0f, 1.0f, 1.0f);
  set_float(player.get_fog_gizmo(), FogGizmoC::START, 0.0f);
  set_float(player.get_fog_gizmo(), FogGizmoC::END, 200.0f);
  draw();
  // Fog factor (200 - 90) / 200 = 0.55, so blue is 0.55 x 13 + 0.45 x 255 = 121.9, about 122, and
  // green is 0.55 x 13, about 7.
  EXPECT_TRUE(near_colour(gl.pixel_at(-30, 10), 146, 7, 122, 8)) << describe(gl.pixel_at(-30, 10));

  // Wireframe in the player's colour: the face inside is empty, its edge (x = 90 x 10 / 90
  // ... 53.6 pixels from the centre) yellow.
  set_int(player.get_fog_gizmo(), FogGizmoC::MODE, 0);
  set_int(player.get_render_gizmo(), RenderGizmoC::LIGHTING, 0);
  set_int(player.get_attributes_gizmo(), PlayerAttributesGizmoC::MODE, ScenePlayerC::MODE_WIRE_WIRECOLOR);
  set_color(player.get_attributes_gizmo(), PlayerAttributesGizmoC::WIRE_COLOR, 1.0f, 1.0f, 0.0f, 1.0f);
  draw();
  EXPECT_TRUE(near_colour(gl.pixel_at(-30, 10), 0, 0, 0)) << describe(gl.pixel_at(-30, 10));
  bool edge = false;
  // A few pixels around the computed edge are scanned, since rasterising can put the line on
  // either side of 53.6.
  for (int x = -56; x <= -51; ++x)
    edge = edge || near_colour(gl.pixel_at(static_cast<float>(x), 20), 255, 255, 0);
  EXPECT_TRUE(edge);

  // Mode 0 uses the object's own wire colour (green in the file).
  set_int(player.get_attributes_gizmo(), PlayerAttributesGizmoC::MODE, ScenePlayerC::MODE_WIRE_COLORED);
  draw();
  edge = false;
  for (int x = -56; x <= -51; ++x)
    edge = edge || near_colour(gl.pixel_at(static_cast<float>(x), 20), 0, 255, 0);
  EXPECT_TRUE(edge);
  // None of the draws above left a GL error.
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ScenePlayerTest, AnObjectWithoutMaterialIsInvisibleInEveryMode)
{
  SceneObjectC* cube = static_cast<SceneObjectC*>(importer->get_scene()->find_item("Cube"));
  ASSERT_NE(cube, nullptr);
  // Index 1 is past the single material, so the object has none.
  cube->set_material_index(1); // the scene has one material
  for (int mode = 0; mode < PlayerAttributesGizmoC::MODE_COUNT; ++mode) {
    SCOPED_TRACE(mode);
    set_int(player.get_attributes_gizmo(), PlayerAttributesGizmoC::MODE, mode);
    draw();
    EXPECT_EQ(lit_pixels(), 0);
  }
  // Index 0 gives it the material back; every mode then shows more than 100 lit pixels.
  cube->set_material_index(0);
  for (int mode = 0; mode < PlayerAttributesGizmoC::MODE_COUNT; ++mode) {
    SCOPED_TRACE(mode);
    set_int(player.get_attributes_gizmo(), PlayerAttributesGizmoC::MODE, mode);
    draw();
    EXPECT_GT(lit_pixels(), 100);
  }
}

TEST_F(ScenePlayerTest, BorderUnderTheSceneAndNoSceneBeyondTheLastCamera)
{
  set_int(player.get_attributes_gizmo(), PlayerAttributesGizmoC::MODE, ScenePlayerC::MODE_MATERIAL);
  set_vec2(player.get_attributes_gizmo(), PlayerAttributesGizmoC::SIZE, 200.0f, 100.0f);
  set_int(player.get_border_gizmo(), BorderGizmoC::BORDER, 1);
  set_color(player.get_border_gizmo(), BorderGizmoC::COLOR, 0.0f, 0.0f, 1.0f, 1.0f);
  draw();
  // Lighting is at its default here, so the face is pure red over the border quad.
  EXPECT_TRUE(near_colour(gl.pixel_at(0, 0), 255, 0, 0)) << describe(gl.pixel_at(0, 0)); // unlit cube
  // Inside the border but beyond the cube, the blue quad shows.
  EXPECT_TRUE(near_colour(gl.pixel_at(95, 45), 0, 0, 255)) << describe(gl.pixel_at(95, 45));  // border
  EXPECT_TRUE(near_colour(gl.pixel_at(110, 60), 0, 0, 0));                                       // outside
  // The quad reaches 2 units beyond the 200 x 100 size on each side: -100 - 2 and 50 + 2.
  EXPECT_EQ(player.get_border_quad()[0].x, -102.0f);
  EXPECT_EQ(player.get_border_quad()[2].y, 52.0f);

  // "Camera" 1 selects none of the one camera: only the border.
  set_int(player.get_attributes_gizmo(), PlayerAttributesGizmoC::CAMERA, 1);
  draw();
  // With no camera the scene is skipped, and the centre shows the border.
  EXPECT_TRUE(near_colour(gl.pixel_at(0, 0), 0, 0, 255)) << describe(gl.pixel_at(0, 0));

  // Without a scene: the border only, scene tick 0.
  FileParameterC* scene = static_cast<FileParameterC*>(player.get_attributes_gizmo()->get_parameter(5));
  scene->set_file(0, nullptr);
  set_int(player.get_attributes_gizmo(), PlayerAttributesGizmoC::CAMERA, 0);
  // 4096 ticks is two seconds, yet without a scene the tick stays 0.
  draw(4096);
  EXPECT_EQ(player.get_scene_tick(), 0);
  EXPECT_TRUE(near_colour(gl.pixel_at(0, 0), 0, 0, 255)) << describe(gl.pixel_at(0, 0));
}

TEST_F(ScenePlayerTest, LightingValue255KeepsTheEarlierLightingState)
{
  // With -1 the player neither enables nor disables GL_LIGHTING; it keeps whatever state it finds,
  // and uses no lights.
  set_int(player.get_render_gizmo(), RenderGizmoC::LIGHTING, -1);
  gl.begin_frame();
  glEnable(GL_LIGHTING);
  player.eval_state(0, gl.devices(), &time_base);
  EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
  EXPECT_EQ(player.get_lights_used(), 0);
  glDisable(GL_LIGHTING);
  player.eval_state(0, gl.devices(), &time_base);
  EXPECT_FALSE(glIsEnabled(GL_LIGHTING));

  // 0 forces lighting off even when it was on before the draw.
  set_int(player.get_render_gizmo(), RenderGizmoC::LIGHTING, 0);
  glEnable(GL_LIGHTING);
  player.eval_state(0, gl.devices(), &time_base);
  EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
}

TEST_F(ScenePlayerTest, SceneChangeListsTheSceneGizmosAndOffersItsCameras)
{
  // Five gizmos of the player's own, then the scene's light gizmo (id 5) and the cube's gizmo (id
  // 6), both reparented to the player.
  ASSERT_EQ(player.get_gizmo_count(), 7);
  GizmoBaseC* light = player.get_gizmo(5);
  GizmoBaseC* attributes = player.get_gizmo(6);
  EXPECT_EQ(light, importer->get_light(0)->get_light_gizmo());
  EXPECT_STREQ(light->get_name(), "Light: Omni01");
  EXPECT_EQ(light->get_id(), 5);
  EXPECT_EQ(light->get_parent(), &player);
  EXPECT_EQ(attributes, importer->get_scene()->find_item("Cube")->get_ca_gizmo());
  EXPECT_STREQ(attributes->get_name(), "Cube");
  EXPECT_EQ(attributes->get_id(), 6);
  // Indices past the count give null.
  EXPECT_EQ(player.get_gizmo(7), nullptr);

  // Parameter 2 is the camera choice; its labels are the scene's camera names, and its maximum
  // equals their count, so the value 1 means no camera.
  IntParameterC* camera = static_cast<IntParameterC*>(player.get_attributes_gizmo()->get_parameter(2));
  ASSERT_EQ(camera->get_label_count(), 1);
  EXPECT_STREQ(camera->get_label_name(0), "Camera01");
  EXPECT_EQ(camera->get_max(), 1);

  // A change of "FPS" sets the file's time scale: 10 plays the 30-frame scene at a third.
  FileParameterC* scene = static_cast<FileParameterC*>(player.get_attributes_gizmo()->get_parameter(5));
  EXPECT_FLOAT_EQ(scene->get_time_scale(0), 1.0f);
  set_int(player.get_attributes_gizmo(), PlayerAttributesGizmoC::FPS, 10);
  EXPECT_FLOAT_EQ(scene->get_time_scale(0), 3.0f);
  // 0 returns the scale to 1.
  set_int(player.get_attributes_gizmo(), PlayerAttributesGizmoC::FPS, 0);
  EXPECT_FLOAT_EQ(scene->get_time_scale(0), 1.0f);

  // Without a scene the lists are empty.
  scene->set_file(0, nullptr);
  // Only the player's own five gizmos remain.
  EXPECT_EQ(player.get_gizmo_count(), 5);
  EXPECT_EQ(camera->get_label_count(), 0);
}

TEST(ScenePlayer, SceneTicksPlacementAndHitTest)
{
  TimeBaseC time_base(120, 4, 0); // 2048 ticks per second
  // 2048 ticks is one second: 10 frames x 160 = 1600.
  EXPECT_EQ(ScenePlayerC::scene_tick(&time_base, 2048, 10, 160, 0), 1600);
  // The last argument adds whole frames: 1600 + 2 x 160 = 1920.
  EXPECT_EQ(ScenePlayerC::scene_tick(&time_base, 2048, 10, 160, 2), 1920);
  // Half a second at 25 fps is 12.5 frames, x 160 = 2000.
  EXPECT_EQ(ScenePlayerC::scene_tick(&time_base, 1024, 25, 160, 0), 2000);
  // 2343.75 is cut down to 2343.
  EXPECT_EQ(ScenePlayerC::scene_tick(&time_base, 1000, 30, 160, 0), 2343); // 14.648... frames
  // 0 fps gives tick 0 instead of a division.
  EXPECT_EQ(ScenePlayerC::scene_tick(&time_base, 2048, 0, 160, 0), 0);

  ScenePlayerC player;
  set_vec2(player.get_transform_gizmo(), PlayerTransformGizmoC::POSITION, 10.0f, 20.0f);
  set_vec2(player.get_transform_gizmo(), PlayerTransformGizmoC::SCALE, 2.0f, 1.0f);
  set_vec2(player.get_attributes_gizmo(), PlayerAttributesGizmoC::SIZE, 100.0f, 50.0f);
  // An empty device set lets eval_state update the placement without any GL context.
  DeviceSetC none;
  player.eval_state(0, &none, &time_base);
  EXPECT_FLOAT_EQ(player.get_aspect(), 2.0f);
  Box2C box;
  player.get_bbox(box);
  // Half size 50 x 2 = 100 around x = 10 gives -90 to 110; half height 25 x 1 around y = 20 gives
  // -5 to 45.
  EXPECT_FLOAT_EQ(box.min.x, -90.0f);
  EXPECT_FLOAT_EQ(box.min.y, -5.0f);
  EXPECT_FLOAT_EQ(box.max.x, 110.0f);
  EXPECT_FLOAT_EQ(box.max.y, 45.0f);
  // Both box corners count as hits; just past the right edge does not.
  EXPECT_TRUE(player.hit_test(Vec2C(-90.0f, -5.0f)));
  EXPECT_TRUE(player.hit_test(Vec2C(110.0f, 45.0f)));
  EXPECT_FALSE(player.hit_test(Vec2C(110.5f, 0.0f)));
  // (1, 1) scaled by 2 and moved by 10 gives x = 12.
  EXPECT_EQ(player.get_transform_matrix().transform(Vec2C(1.0f, 1.0f)).x, 12.0f);

  set_vec2(player.get_transform_gizmo(), PlayerTransformGizmoC::SCALE, 0.0f, 1.0f);
  player.eval_state(0, &none, &time_base);
  // A zero x scale yields an aspect of 1.
  EXPECT_FLOAT_EQ(player.get_aspect(), 1.0f);

  EXPECT_EQ(player.get_default_param(DEFAULT_PARAM_POSITION), player.get_transform_gizmo()->get_parameter(0));
  EXPECT_EQ(player.get_default_param(DEFAULT_PARAM_SCALE), player.get_transform_gizmo()->get_parameter(1));
  // The player offers position and scale but no rotation.
  EXPECT_EQ(player.get_default_param(DEFAULT_PARAM_ROTATION), nullptr);
}

TEST(ScenePlayer, StoredFormRoundTripsTheFiveGizmos)
{
  ScenePlayerC player;
  set_int(player.get_attributes_gizmo(), PlayerAttributesGizmoC::MODE, 4);
  set_int(player.get_attributes_gizmo(), PlayerAttributesGizmoC::FPS, 25);
  set_int(player.get_fog_gizmo(), FogGizmoC::MODE, 2);
  set_int(player.get_border_gizmo(), BorderGizmoC::BORDER, 1);
  set_vec2(player.get_transform_gizmo(), PlayerTransformGizmoC::SCALE, 3.0f, 2.0f);
  player.set_name("scene");
  const FxBytes stored = save_one_chunk(player);
  // Six child chunks, each listed as its id with the value 1.
  const std::vector<std::pair<uint32_t, uint32_t>> expected = {
      {0x1000, 1}, {0x2000, 1}, {0x3000, 1}, {0x4000, 1}, {0x5000, 1}, {0x6000, 1}};
  EXPECT_EQ(one_chunk_children(stored), expected);

  ScenePlayerC loaded;
  ASSERT_EQ(load_one_chunk(loaded, stored), 0);
  // Saving the loaded player again gives the same bytes.
  EXPECT_EQ(save_one_chunk(loaded), stored);
  EXPECT_EQ(loaded.get_attributes_gizmo()->get_mode(0), 4);
  EXPECT_EQ(loaded.get_attributes_gizmo()->get_fps(0), 25);
  // Fog mode 2 reads back as GL_EXP.
  EXPECT_EQ(loaded.get_fog_gizmo()->get_FogMode(0), GL_EXP);
  EXPECT_STREQ(loaded.get_name(), "scene");

  // Cut anywhere: an error, no crash.
  for (size_t size = 14; size < stored.size(); ++size) {
    ScenePlayerC cut;
    load_one_chunk(cut, FxBytes(stored.begin(), stored.begin() + static_cast<long>(size)));
  }
}

TEST_F(ScenePlayerTest, ThousandsOfLightsAndNodesNestedThousandsDeep)
{
  set_int(player.get_render_gizmo(), RenderGizmoC::LIGHTING, 1);
  set_int(player.get_attributes_gizmo(), PlayerAttributesGizmoC::MODE, ScenePlayerC::MODE_MATERIAL);
  SceneDataC* scene = importer->get_scene();
  // Far more lights than GL_MAX_LIGHTS.
  for (int i = 0; i < 3000; ++i)
    scene->lights.push_back(new SceneLightC());
  // 3000 objects, each the child of the one before, the last one a cube.
  SceneObjectC* cube = static_cast<SceneObjectC*>(scene->find_item("Cube"));
  // Each node has unit scale and no position set, so the chain still places the leaf where the
  // cube was.
  SceneItemC* parent = nullptr;
  for (int i = 0; i < 3000; ++i) {
    SceneObjectC* node = new SceneObjectC();
    node->set_name(("Node" + std::to_string(i)).c_str());
    node->set_scale(Vec3C(1.0f, 1.0f, 1.0f));
    if (parent)
      parent->add_child(node);
    else
      scene->roots.push_back(node);
    parent = node;
  }
  SceneObjectC* leaf = new SceneObjectC();
  leaf->set_mesh_index(cube->get_mesh_index());
  leaf->set_position(Vec3C(0.0f, 0.0f, 0.0f));
  leaf->set_scale(Vec3C(1.0f, 1.0f, 1.0f));
  parent->add_child(leaf);
  // Ids are assigned again to cover the 3001 new items.
  importer->assign_item_ids();
  // Index 7 matches no material, so the original cube draws nothing.
  cube->set_material_index(7); // only the deep one shows
  // Set again so the player rebuilds from the changed scene.
  player.set_default_file(0, &handle);

  GLint depth_before = 0, max_lights = 0;
  gl.begin_frame();
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth_before);
  glGetIntegerv(GL_MAX_LIGHTS, &max_lights);
  player.eval_state(0, gl.devices(), &time_base);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  GLint depth_after = 0;
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth_after);
  // The modelview stack is as deep after the 3000-level graph as before.
  EXPECT_EQ(depth_after, depth_before);
  // Lights in use stop at the GL maximum.
  EXPECT_EQ(player.get_lights_used(), max_lights);
  // The same red as the first test shows that the deeply nested leaf is drawn in the cube's place.
  EXPECT_TRUE(near_colour(gl.pixel_at(-30, 10), 255, 13, 13, 6)) << describe(gl.pixel_at(-30, 10));
}
