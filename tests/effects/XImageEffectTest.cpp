// The X-Image effect: geometry of its quads, drawing in real OpenGL with pixels read back
// (images from the real PNG importer, or a size-only importable where a test is about
// geometry), the border and blur copies, image maps, and its stored form.
#include "FxTestSupport.h"

#include "BlurGizmoC.h"
#include "BorderGizmoC.h"
#include "imports/ImportHandleC.h"
#include "params/FileParameterC.h"
#include "params/IntParameterC.h"
#include "params/ParamGizmoC.h"
#include "params/Vector2ParameterC.h"
#include "persist/UndoRecorderC.h"
#include "PngImportC.h"
#include "registry/ClassDescC.h"
#include "registry/WellKnownIds.h"
#include "RenderGizmoC.h"
#include "TempDir.h"
#include "XImageEffectC.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

// Gizmo indexes follow the order DescriptorAndGizmos checks: Transform, Attributes, Render,
// Border, Blur; the tests reach every gizmo through these five helpers.
GizmoBaseC* transform(XImageEffectC& e) { return e.get_gizmo(0); }
GizmoBaseC* attributes(XImageEffectC& e) { return e.get_gizmo(1); }
GizmoBaseC* render(XImageEffectC& e) { return e.get_gizmo(2); }
GizmoBaseC* border(XImageEffectC& e) { return e.get_gizmo(3); }
GizmoBaseC* blur(XImageEffectC& e) { return e.get_gizmo(4); }

// Compares each coordinate within 1e-3, so float results of rotation and averaging pass; `what`
// names the point in the failure message.
void expect_point(const Vec2C& p, float x, float y, const char* what)
{
  EXPECT_NEAR(p.x, x, 1e-3) << what;
  EXPECT_NEAR(p.y, y, 1e-3) << what;
}

// Averages the four image corners, points 0 to 3; points 4 to 7 hold the border corners and are
// left out. Example: with "UL Shift" (0, 10) the y values are -64, -64, 64, 74, so the centre y is
// 10 / 4 = 2.5.
Vec2C centre(const ImageQuadC& quad)
{
  return Vec2C((quad.points[0].x + quad.points[1].x + quad.points[2].x + quad.points[3].x) * 0.25f,
               (quad.points[0].y + quad.points[1].y + quad.points[2].y + quad.points[3].y) * 0.25f);
}

// A 256 x 128 PNG in four quadrants: top-left red, top-right green, bottom-left blue,
// bottom-right white.
FxBytes quadrant_pixels(int w, int h)
{
  // Row-major RGBA, four bytes a pixel, with row 0 first; size_t keeps w * h * 4 from overflowing
  // int. With h = 128, rows 0 to 63 count as top.
  FxBytes rgba(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
      const bool top = y < h / 2;
      const bool left = x < w / 2;
      p[0] = (top && left) || (!top && !left) ? 255 : 0;
      p[1] = (top && !left) || (!top && !left) ? 255 : 0;
      p[2] = !top ? 255 : 0;
      p[3] = 255;
    }
  }
  return rgba;
}

// Adds nothing of its own: the GL tests use GLSceneTest's draw and expect_colour.
class XImageGL : public GLSceneTest {};

} // namespace

TEST(XImageEffect, DescriptorAndGizmos)
{
  PluginClass::ClassDescC* desc = get_x_image_desc();
  ASSERT_NE(desc, nullptr);
  EXPECT_STREQ(desc->get_name(), "X-Image");
  EXPECT_STREQ(desc->get_description(), "X-Image effect");
  EXPECT_EQ(desc->get_class_type(), CLASS_TYPE_EFFECT);
  EXPECT_TRUE(desc->get_class_id() == ClassIdentC(0x18DA039D, 0xA74B471F));
  EXPECT_TRUE(desc->get_super_class_id() == SC_EFFECT);
  EXPECT_STREQ(desc->get_help_filename(), "res://img_help.html");
  EXPECT_EQ(desc->get_extension_count(), 0);
  ASSERT_EQ(desc->get_required_device_count(), 1);
  EXPECT_TRUE(desc->get_required_device(0) == CID_OPENGL_DEVICE);

  ObjectRootC* object = desc->create_instance();
  ASSERT_NE(object, nullptr);
  XImageEffectC* effect = static_cast<XImageEffectC*>(object);
  EXPECT_TRUE(effect->get_class_id() == ClassIdentC(0x18DA039D, 0xA74B471F));
  EXPECT_STREQ(effect->get_class_name(), "X-Image");
  ASSERT_EQ(effect->get_gizmo_count(), 5);
  const char* names[5] = {"Transform", "Attributes", "Render", "Border", "Blur"};
  // Only the Attributes gizmo reports id 1; the other four report 0.
  const int ids[5] = {0, 1, 0, 0, 0};
  for (int i = 0; i < 5; ++i) {
    ASSERT_NE(effect->get_gizmo(i), nullptr);
    EXPECT_STREQ(effect->get_gizmo(i)->get_name(), names[i]);
    EXPECT_EQ(effect->get_gizmo(i)->get_id(), ids[i]);
    EXPECT_EQ(effect->get_gizmo(i)->get_parent(), effect);
  }
  EXPECT_EQ(effect->get_gizmo(5), nullptr);

  // Each row names a gizmo index and parameter id, then the expected name, type, style and
  // increment; an increment of 0 means the increment is not checked.
  const struct {
    int gizmo, id;
    const char* name;
    int type;
    uint32_t style;
    float increment;
  } rows[] = {{0, 0, "Position", 3, 0x81, 0.1f},  {0, 1, "Pivot", 3, 0x301, 0.1f},   {0, 2, "Rotation", 2, 0x41, 1.0f},
              {0, 3, "Scale", 3, 0x21, 0.01f},    {0, 4, "UL Shift", 3, 1, 1.0f},     {0, 5, "UR Shift", 3, 1, 1.0f},
              {0, 6, "BR Shift", 3, 1, 1.0f},     {0, 7, "BL Shift", 3, 1, 1.0f},     {1, 0, "Fill Color", 5, 0x10, 0},
              {1, 1, "Image Source", 7, 8, 1.0f}, {1, 2, "Image Maps", 7, 8, 1.0f},   {1, 3, "Selection", 1, 2, 1.0f}};
  for (const auto& row : rows) {
    ParameterC* p = effect->get_gizmo(row.gizmo)->get_parameter(row.id);
    ASSERT_NE(p, nullptr) << row.name;
    EXPECT_EQ(p->get_id(), row.id);
    EXPECT_STREQ(p->get_name(), row.name);
    EXPECT_EQ(p->get_type(), row.type) << row.name;
    EXPECT_EQ(p->get_style(), row.style) << row.name;
    EXPECT_TRUE(p->get_flags() & PARAM_ANIMATABLE) << row.name;
    if (row.increment > 0) {
      EXPECT_FLOAT_EQ(p->get_increment(), row.increment) << row.name;
    }
  }
  // The "Image Maps" file parameter only accepts importables of the SC_IMAGE_MAP super class, as
  // ImageMapsFillTheSelectionAndCutTheTexture shows when it offers an image.
  FileParameterC* maps = static_cast<FileParameterC*>(attributes(*effect)->get_parameter(2));
  EXPECT_TRUE(maps->get_super_class_filter() == SC_IMAGE_MAP);
  // "Selection" starts at -1, whose single label means the whole image; map names are appended
  // after it once maps are set.
  IntParameterC* selection = static_cast<IntParameterC*>(attributes(*effect)->get_parameter(3));
  EXPECT_EQ(selection->get_value(0), -1);
  ASSERT_EQ(selection->get_label_count(), 1);
  EXPECT_STREQ(selection->get_label_name(0), "whole image");

  // Default params 1 to 4 map to Position, Rotation, Scale and Pivot, which are transform
  // parameters 0, 2, 3 and 1; index 5 has none.
  EXPECT_EQ(effect->get_default_param(1), transform(*effect)->get_parameter(0));
  EXPECT_EQ(effect->get_default_param(2), transform(*effect)->get_parameter(2));
  EXPECT_EQ(effect->get_default_param(3), transform(*effect)->get_parameter(3));
  EXPECT_EQ(effect->get_default_param(4), transform(*effect)->get_parameter(1));
  EXPECT_EQ(effect->get_default_param(5), nullptr);
  // An instance made by create_instance is given back with release rather than deleted.
  effect->release();
}

TEST(XImageEffect, QuadGeometryFromTheTransform)
{
  // Geometry only: a size-only importable of the test's own.
  SizeOnlyImageC image(256, 128);
  ImportHandleC handle;
  handle.set_importable(&image);
  XImageEffectC effect;
  // Slot 0 of the default file is the "Image Source" parameter, as the PNG test confirms.
  effect.set_default_file(0, &handle);
  DeviceSetC no_devices;

  // No devices and a null last argument are enough to build geometry; no drawing happens here.
  effect.eval_state(640, &no_devices, nullptr);
  EXPECT_EQ(image.last_time, 640) << "the importable is brought to the file time";
  ASSERT_EQ(effect.get_quads().size(), 1u);
  const ImageQuadC& quad = effect.get_quads()[0];
  // A 256 x 128 image is centred on the origin with half sizes 128 and 64, and its corners run
  // counter-clockwise from bottom-left.
  expect_point(quad.points[0], -128, -64, "bottom-left");
  expect_point(quad.points[1], 128, -64, "bottom-right");
  expect_point(quad.points[2], 128, 64, "top-right");
  expect_point(quad.points[3], -128, 64, "top-left");
  for (int i = 0; i < 4; ++i)
    EXPECT_TRUE(quad.points[4 + i] == quad.points[i]) << "border off: border points are the image points";
  const Vec2C tex[4] = {Vec2C(0, 0), Vec2C(1, 0), Vec2C(1, 1), Vec2C(0, 1)};
  for (int i = 0; i < 4; ++i)
    EXPECT_TRUE(effect.get_tex_coords()[i] == tex[i]);
  Box2C box;
  effect.get_bbox(box);
  EXPECT_TRUE(box == Box2C(Vec2C(-128, -64), Vec2C(128, 64)));
  EXPECT_TRUE(effect.hit_test(Vec2C(0, 0)));
  EXPECT_TRUE(effect.hit_test(Vec2C(-120, 60)));
  // x = -130 lies past the left edge at -128.
  EXPECT_FALSE(effect.hit_test(Vec2C(-130, 0)));

  struct Case {
    const char* what;
    Vec2C position, pivot, scale, ul_shift;
    float rotation;
    Vec2C centre;
    Box2C box;
  } cases[] = {
      // The centre is offset by the pivot, then rotated.
      {"pivot and rotation", Vec2C(0, 0), Vec2C(10, 0), Vec2C(1, 1), Vec2C(0, 0), 90, Vec2C(0, 10),
       Box2C(Vec2C(-64, -118), Vec2C(64, 138))},
      // Scale after rotation stretches along the layout's x axis: wider, not taller.
      {"scale after rotation", Vec2C(0, 0), Vec2C(0, 0), Vec2C(2, 1), Vec2C(0, 0), 90, Vec2C(0, 0),
       Box2C(Vec2C(-128, -128), Vec2C(128, 128))},
      {"position", Vec2C(30, -20), Vec2C(0, 0), Vec2C(1, 1), Vec2C(0, 0), 0, Vec2C(30, -20),
       Box2C(Vec2C(-98, -84), Vec2C(158, 44))},
      // Entirely below and left of the origin: the box does not reach it.
      {"below left", Vec2C(-300, -200), Vec2C(0, 0), Vec2C(1, 1), Vec2C(0, 0), 0, Vec2C(-300, -200),
       Box2C(Vec2C(-428, -264), Vec2C(-172, -136))},
      // "UL Shift" (0, 10) moves only the top-left corner up.
      {"upper left shift", Vec2C(0, 0), Vec2C(0, 0), Vec2C(1, 1), Vec2C(0, 10), 0, Vec2C(0, 2.5f),
       Box2C(Vec2C(-128, -64), Vec2C(128, 74))},
  };
  // Every case sets all five transform parameters, so nothing carries over from the previous case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    set_vec2(transform(effect), 0, c.position.x, c.position.y);
    set_vec2(transform(effect), 1, c.pivot.x, c.pivot.y);
    set_float(transform(effect), 2, c.rotation);
    set_vec2(transform(effect), 3, c.scale.x, c.scale.y);
    set_vec2(transform(effect), 4, c.ul_shift.x, c.ul_shift.y);
    effect.eval_state(0, &no_devices, nullptr);
    ASSERT_EQ(effect.get_quads().size(), 1u);
    expect_point(centre(effect.get_quads()[0]), c.centre.x, c.centre.y, "centre");
    effect.get_bbox(box);
    expect_point(box.min, c.box.min.x, c.box.min.y, "box min");
    expect_point(box.max, c.box.max.x, c.box.max.y, "box max");
  }
  // Only the top-left corner moved in the last case.
  expect_point(effect.get_quads()[0].points[3], -128, 74, "top-left");
  expect_point(effect.get_quads()[0].points[2], 128, 64, "top-right");
  // The last case has zero position and pivot, so m[2] of the matrix stays (0, 0).
  const Affine2C m = effect.get_transform_matrix();
  EXPECT_TRUE(m.m[2] == Vec2C(0, 0));
}

TEST_F(XImageGL, PngImageCoversItsSizeOnceCullingIsOff)
{
  TempDir dir;
  const std::string path = dir.file("quadrants.png");
  // The file is written to a temporary directory and read back by the real PNG importer, so the
  // texture goes through actual decoding.
  ASSERT_TRUE(write_png_rgba(path, 256, 128, quadrant_pixels(256, 128)));
  PngImportC png;
  ASSERT_TRUE(png.load_file(path.c_str(), nullptr));
  ImportHandleC handle;
  handle.set_importable(&png);
  XImageEffectC effect;
  // A result of -1 would mean the file was not taken.
  ASSERT_NE(effect.set_default_file(0, &handle), -1);
  ASSERT_EQ(static_cast<FileParameterC*>(attributes(effect)->get_parameter(1))->get_file(0), &handle);

  // Under the Render gizmo's defaults the unmirrored quad faces front and is culled.
  draw(effect);
  // Both points lie inside the quad, yet they read black because the quad is culled.
  expect_colour(-100, 50, 0, 0, 0);
  expect_colour(100, -50, 0, 0, 0);

  // A fresh effect for each variant, so only one of the two culling switches is off at a time.
  for (int variant = 0; variant < 2; ++variant) {
    SCOPED_TRACE(variant == 0 ? "CullFace 0" : "Culling 0");
    XImageEffectC drawn;
    drawn.set_default_file(0, &handle);
    set_int(render(drawn), variant == 0 ? RenderGizmoC::CULL_FACE : RenderGizmoC::CULLING, 0);
    draw(drawn);
    // Points at x ±120 and y ±60 fall inside the 256 x 128 quad, one in each quadrant.
    expect_colour(-120, 60, 255, 0, 0);   // top-left
    expect_colour(120, 60, 0, 255, 0);    // top-right
    expect_colour(-120, -60, 0, 0, 255);  // bottom-left
    expect_colour(120, -60, 255, 255, 255); // bottom-right
    // These three points lie just past the left, top and right edges, at x ±128 and y 64.
    expect_colour(-132, 0, 0, 0, 0);
    expect_colour(0, 68, 0, 0, 0);
    expect_colour(132, 0, 0, 0, 0);
  }

  // Mirrored by one negative scale component it runs clockwise and shows under the defaults.
  set_vec2(transform(effect), 3, -1, 1);
  draw(effect);
  expect_colour(-120, 60, 0, 255, 0);
  expect_colour(120, 60, 255, 0, 0);

  // A map rectangle cuts the texture: the top-left quadrant (pixel rows counted from the
  // bottom) fills the whole quad with red.
  TestImageMapC maps({{"top left", {0, 64, 128, 64, 128, 128, 0, 128}}});
  ImportHandleC maps_handle;
  maps_handle.set_importable(&maps);
  // The scale is reset to unmirrored and culling is turned off so that the quad shows.
  set_vec2(transform(effect), 3, 1, 1);
  set_int(render(effect), RenderGizmoC::CULL_FACE, 0);
  static_cast<FileParameterC*>(attributes(effect)->get_parameter(2))->set_file(0, &maps_handle);
  // Selection 0 picks the first and only map; setting it back to -1 below restores the whole image
  // for the tint check.
  set_int(attributes(effect), 3, 0);
  draw(effect);
  expect_colour(-120, 60, 255, 0, 0);
  expect_colour(120, -60, 255, 0, 0);
  expect_colour(0, 0, 255, 0, 0);
  set_int(attributes(effect), 3, -1);

  // The fill colour tints the texture.
  set_vec2(transform(effect), 3, 1, 1);
  set_int(render(effect), RenderGizmoC::CULL_FACE, 0);
  // A magenta fill multiplies the white bottom-right texel (255, 255, 255) by (1, 0, 1), giving
  // (255, 0, 255).
  set_color(attributes(effect), 0, 1.0f, 0.0f, 1.0f, 1.0f);
  draw(effect);
  expect_colour(120, -60, 255, 0, 255);
}

TEST_F(XImageGL, NoImageDrawsAFiftyUnitQuadInTheFillColour)
{
  XImageEffectC effect;
  set_int(render(effect), RenderGizmoC::CULL_FACE, 0);
  set_color(attributes(effect), 0, 0.0f, 1.0f, 0.0f, 1.0f);
  // With no image the quad is 50 units wide, so half size 25. Moved to x = 50, it spans x 25 to 75
  // and y -25 to 25.
  set_vec2(transform(effect), 0, 50, 0);
  draw(effect);
  expect_colour(50, 0, 0, 255, 0);
  // Points near the corners, inside the 25 to 75 range.
  expect_colour(73, 23, 0, 255, 0);
  expect_colour(27, -23, 0, 255, 0);
  // x = 77 lies past the right edge at 75, and the origin lies left of the left edge at 25.
  expect_colour(77, 0, 0, 0, 0);
  expect_colour(0, 0, 0, 0, 0);
}

TEST_F(XImageGL, BorderIsDrawnUnderTheImage)
{
  // Geometry and colour only: a size-only 100 x 100 importable, drawn in the fill colour.
  SizeOnlyImageC image(100, 100);
  ImportHandleC handle;
  handle.set_importable(&image);
  XImageEffectC effect;
  effect.set_default_file(0, &handle);
  set_color(attributes(effect), 0, 0.0f, 1.0f, 0.0f, 1.0f);
  set_int(border(effect), BorderGizmoC::BORDER, 1);
  set_color(border(effect), BorderGizmoC::COLOR, 1.0f, 0.0f, 0.0f, 1.0f);

  // Under the defaults the image itself is culled and only the border shows.
  draw(effect);
  // The size-only importable records the flags of the last request it was given.
  EXPECT_EQ(image.last_flags, 0x30) << "linear filtering, clamped";
  const ImageQuadC& quad = effect.get_quads()[0];
  // The default border reaches 2 units past each edge of the 100 x 100 image: 50 + 2 = 52.
  expect_point(quad.points[4], -52, -52, "border bottom-left");
  expect_point(quad.points[6], 52, 52, "border top-right");
  // Red at the centre shows that the border is a filled quad behind the image, not only a frame.
  expect_colour(0, 0, 255, 0, 0);

  set_int(render(effect), RenderGizmoC::CULL_FACE, 0);
  draw(effect);
  expect_colour(0, 0, 0, 255, 0);
  expect_colour(48, 48, 0, 255, 0);
  // x = 51 lies in the 2-unit band between the image edge at 50 and the border edge at 52, and x =
  // 54 is outside both.
  expect_colour(51, 0, 255, 0, 0);
  expect_colour(-51, -51, 255, 0, 0);
  expect_colour(54, 0, 0, 0, 0);
  Box2C box;
  effect.get_bbox(box);
  // The bounding box covers the border, not just the image.
  EXPECT_TRUE(box == Box2C(Vec2C(-52, -52), Vec2C(52, 52)));

  // Border shifts per corner, with "Size" 0: the bottom-right corner of the border moves.
  set_int(border(effect), BorderGizmoC::SIZE, 0);
  set_vec2(border(effect), BorderGizmoC::BR_SHIFT, 20, -20);
  draw(effect);
  expect_point(effect.get_quads()[0].points[5], 70, -70, "border bottom-right");
  expect_point(effect.get_quads()[0].points[4], -50, -50, "border bottom-left");
  // (60, -60) lies outside the image but inside the stretched border.
  expect_colour(60, -60, 255, 0, 0);

  // "Clear Color Buffer" on erases the border drawn before in the same render.
  set_int(render(effect), RenderGizmoC::CLEAR_COLOR_BUFFER, 1);
  draw(effect);
  expect_colour(60, -60, 0, 0, 0);
  expect_colour(0, 0, 0, 255, 0);
}

TEST_F(XImageGL, BlurCopiesAreDrawnHighestFirst)
{
  XImageEffectC effect;
  set_int(render(effect), RenderGizmoC::CULL_FACE, 0);
  // Blending is on so the alpha of each copy shows in the read-back colours.
  set_int(render(effect), RenderGizmoC::BLENDING, 1);
  GizmoBaseC* b = blur(effect);
  set_int(b, BlurGizmoC::ENABLED, 1);
  // The group's switch id is the base; the offsets below select the group's frame count (+1), its
  // step modes (+3, +5) and its alpha step (+4).
  const int time = BlurGizmoC::switch_id(BlurGizmoC::GROUP_TIME);
  set_int(b, time, 1);
  set_int(b, time + 1, 3);
  set_int(b, time + 3, BlurGizmoC::STEP_LINEAR);
  set_int(b, time + 5, BlurGizmoC::STEP_LINEAR);
  const int move = BlurGizmoC::switch_id(BlurGizmoC::GROUP_MOVE_X);
  draw(effect, 2000);
  // Three frames give three quads, stored lowest alpha first, so the alpha 1 copy is the last one
  // in the list.
  ASSERT_EQ(effect.get_quads().size(), 3u);
  EXPECT_NEAR(effect.get_quads()[0].colour.a, 0.8f, 1e-6);
  EXPECT_NEAR(effect.get_quads()[1].colour.a, 0.9f, 1e-6);
  EXPECT_NEAR(effect.get_quads()[2].colour.a, 1.0f, 1e-6);

  // Alpha step 0.5: only two copies.
  set_float(b, time + 4, 0.5f);
  draw(effect, 2000);
  EXPECT_EQ(effect.get_quads().size(), 2u);

  // Copies moved apart along x: the first copy (-50) sits left, at alpha 1 over black.
  set_int(b, time, 0);
  set_int(b, move, 1);
  set_int(b, move + 4, BlurGizmoC::STEP_LINEAR);
  set_int(b, move + 6, BlurGizmoC::STEP_LINEAR);
  draw(effect, 2000);
  ASSERT_EQ(effect.get_quads().size(), 2u);
  // Copy 1 comes first in the list and copy 0, at x -50, comes last. Each copy is a 50-unit quad,
  // so copy 0 spans x -75 to -25 and copy 1 spans -25 to 25.
  expect_point(centre(effect.get_quads()[0]), 0, 0, "copy 1");
  expect_point(centre(effect.get_quads()[1]), -50, 0, "copy 0");
  expect_colour(-50, 0, 255, 255, 255);
  // x = 20 is covered only by copy 1: 0.9 × 255 = 229.5, which reads as 230.
  expect_colour(20, 0, 230, 230, 230); // alpha 0.9 over black

  // Frames 0 draws nothing.
  set_int(b, move + 1, 0);
  draw(effect, 2000);
  EXPECT_TRUE(effect.get_quads().empty());
  expect_colour(0, 0, 0, 0, 0);
}

TEST_F(XImageGL, RandomBlurRepeatsForTheSameTime)
{
  XImageEffectC effect;
  GizmoBaseC* b = blur(effect);
  set_int(b, BlurGizmoC::ENABLED, 1);
  const int rotation = BlurGizmoC::switch_id(BlurGizmoC::GROUP_ROTATION);
  set_int(b, rotation, 1);
  set_int(b, rotation + 1, 4);
  const int scale = BlurGizmoC::switch_id(BlurGizmoC::GROUP_SCALE_X);
  set_int(b, scale, 1);
  // Collects every point of every quad, border points included, so any difference in any copy
  // shows up in the comparison.
  auto snapshot = [&effect]() {
    std::vector<float> values;
    for (const ImageQuadC& q : effect.get_quads())
      for (const Vec2C& p : q.points) {
        values.push_back(p.x);
        values.push_back(p.y);
      }
    return values;
  };
  draw(effect, 3000);
  const std::vector<float> first = snapshot();
  draw(effect, 1234);
  const std::vector<float> other = snapshot();
  draw(effect, 3000);
  // Drawing at 3000 again repeats the first result exactly, while 1234 gives different points. The
  // variation depends on the time, not on the number of calls.
  EXPECT_EQ(snapshot(), first);
  EXPECT_NE(other, first);
  // A non-empty result keeps the equality check from passing on two empty lists.
  EXPECT_FALSE(first.empty());
}

TEST(XImageEffect, ImageMapsFillTheSelectionAndCutTheTexture)
{
  SizeOnlyImageC image(200, 100);
  // The rectangles are given in image pixels, four corners each, with y counted from the bottom.
  TestImageMapC maps({{"left half", {0, 0, 100, 0, 100, 100, 0, 100}}, {"top right", {100, 50, 200, 50, 200, 100, 100, 100}}});
  ImportHandleC image_handle, maps_handle;
  image_handle.set_importable(&image);
  maps_handle.set_importable(&maps);
  XImageEffectC effect;
  effect.set_default_file(0, &image_handle);
  FileParameterC* maps_param = static_cast<FileParameterC*>(attributes(effect)->get_parameter(2));
  IntParameterC* selection = static_cast<IntParameterC*>(attributes(effect)->get_parameter(3));
  // Setting the maps notifies the gizmo, which rebuilds the selection list.
  EXPECT_EQ(maps_param->set_file(0, &maps_handle), 1);
  ASSERT_EQ(selection->get_label_count(), 3);
  EXPECT_EQ(selection->get_label_value(0), -1);
  EXPECT_STREQ(selection->get_label_name(0), "whole image");
  EXPECT_STREQ(selection->get_label_name(1), "left half");
  EXPECT_STREQ(selection->get_label_name(2), "top right");
  EXPECT_EQ(selection->get_min(), -1);
  // The range runs from -1, the whole image, to the map count minus one.
  EXPECT_EQ(selection->get_max(), 1);

  DeviceSetC no_devices;
  effect.eval_state(0, &no_devices, nullptr);
  EXPECT_TRUE(effect.get_tex_coords()[2] == Vec2C(1, 1)) << "selection -1 uses the whole image";
  selection->set_val(0, 1);
  effect.eval_state(0, &no_devices, nullptr);
  // "top right" spans (100, 50) to (200, 100) in a 200 x 100 image: 100 / 200 = 0.5 and 50 / 100 =
  // 0.5, giving texture corners (0.5, 0.5) to (1, 1).
  EXPECT_TRUE(effect.get_tex_coords()[0] == Vec2C(0.5f, 0.5f));
  EXPECT_TRUE(effect.get_tex_coords()[2] == Vec2C(1.0f, 1.0f));
  EXPECT_TRUE(effect.get_tex_coords()[3] == Vec2C(0.5f, 1.0f));

  // A maps importable put where the image belongs (a damaged document's file reference) is
  // not taken for an image.
  image_handle.set_importable(&maps);
  effect.eval_state(0, &no_devices, nullptr);
  ASSERT_EQ(effect.get_quads().size(), 1u);
  // The maps importable is not used as an image, so the effect falls back to the 50-unit quad
  // whose top-right corner is (25, 25).
  expect_point(effect.get_quads()[0].points[2], 25, 25, "the 50 x 50 quad");
  // And an image is not accepted as maps.
  ImportHandleC another_image;
  another_image.set_importable(&image);
  // The call still returns 1, but the file stays null and the list shrinks back to the single
  // whole-image label.
  EXPECT_EQ(maps_param->set_file(0, &another_image), 1);
  EXPECT_EQ(maps_param->get_file(0), nullptr);
  EXPECT_EQ(selection->get_label_count(), 1);
}

TEST(XImageEffect, SaveLoadCopyAndSnapshot)
{
  XImageEffectC effect;
  effect.set_name("logo");
  set_vec2(transform(effect), 0, 12, 34);
  set_float(transform(effect), 2, 45);
  set_color(attributes(effect), 0, 0.5f, 0.25f, 1.0f, 1.0f);
  set_int(render(effect), RenderGizmoC::CULLING, 0);
  set_int(border(effect), BorderGizmoC::SIZE, 17);
  set_int(blur(effect), BlurGizmoC::ENABLED, 1);
  const FxBytes document = save_one_chunk(effect);
  const auto chunks = one_chunk_children(document);
  // Six child chunks with ids 0x1000 to 0x6000, each paired with 1, in this order.
  const uint32_t ids[] = {0x1000, 0x2000, 0x3000, 0x4000, 0x5000, 0x6000};
  ASSERT_EQ(chunks.size(), 6u);
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(chunks[i], std::make_pair(ids[i], 1u));

  // Reads the values back through the gizmo indexes, so it works the same for a loaded effect, a
  // duplicate and the original.
  auto check = [](XImageEffectC& e, const char* what) {
    SCOPED_TRACE(what);
    EXPECT_STREQ(e.get_name(), "logo");
    Vec2C position;
    static_cast<Vector2ParameterC*>(e.get_gizmo(0)->get_parameter(0))->get_val(0, position);
    EXPECT_TRUE(position == Vec2C(12, 34));
    EXPECT_EQ(static_cast<IntParameterC*>(e.get_gizmo(2)->get_parameter(RenderGizmoC::CULLING))->get_value(0), 0);
    EXPECT_EQ(static_cast<IntParameterC*>(e.get_gizmo(3)->get_parameter(BorderGizmoC::SIZE))->get_value(0), 17);
    EXPECT_EQ(static_cast<IntParameterC*>(e.get_gizmo(4)->get_parameter(BlurGizmoC::ENABLED))->get_value(0), 1);
  };
  XImageEffectC loaded;
  ASSERT_EQ(load_one_chunk(loaded, document), 0);
  check(loaded, "loaded");

  XImageEffectC* copy = static_cast<XImageEffectC*>(effect.duplicate());
  check(*copy, "copy");
  // duplicate gives the copy its own Border parameters rather than shared ones.
  EXPECT_NE(copy->get_gizmo(3)->get_parameter(2), effect.get_gizmo(3)->get_parameter(2));
  copy->release();

  DataObjectC* snapshot = effect.clone();
  // A clone shares the gizmo objects with the original; the check after its release shows the
  // original's values survive it.
  EXPECT_EQ(static_cast<XImageEffectC*>(snapshot)->get_gizmo(2), effect.get_gizmo(2));
  snapshot->release();
  check(effect, "after the snapshot's release");

  // A document cut short inside the gizmos reports an error instead of reading past it.
  FxBytes cut(document.begin(), document.begin() + static_cast<long>(document.size() / 2));
  XImageEffectC damaged;
  EXPECT_NE(load_one_chunk(damaged, cut), 0);
}

namespace {

// An editor's undo recorder that keeps what it is given.
class KeepingRecorderC : public UndoRecorderC {
public:
  // Owns every snapshot it receives and releases each one when destroyed.
  ~KeepingRecorderC() override
  {
    for (DataObjectC* snapshot : snapshots)
      snapshot->release();
  }
  void add_snapshot(DataObjectC* snapshot) override { snapshots.push_back(snapshot); }
  // Object records are ignored; only snapshots are kept for the checks.
  void record_object(DataObjectC*, int) override {}
  std::vector<DataObjectC*> snapshots;
};

} // namespace

TEST(XImageEffect, DefaultFileRecordsUndoWhenARecorderIsAttached)
{
  SizeOnlyImageC image(10, 10);
  ImportHandleC handle;
  handle.set_importable(&image);
  XImageEffectC effect;
  FileParameterC* source = static_cast<FileParameterC*>(attributes(effect)->get_parameter(1));
  effect.set_default_file(0, &handle);
  EXPECT_EQ(source->get_file(0), &handle);

  KeepingRecorderC recorder;
  effect.set_undo(&recorder);
  // Clearing the source with a recorder attached must leave exactly one snapshot behind.
  effect.set_default_file(0, nullptr);
  EXPECT_EQ(source->get_file(0), nullptr);
  ASSERT_EQ(recorder.snapshots.size(), 1u);
  EXPECT_EQ(recorder.snapshots[0]->get_source(), source) << "a snapshot of the parameter before the change";
  EXPECT_EQ(source->get_undo(), nullptr) << "the parameter gets its own recorder back";
  // The recorder is declared after the effect and so is destroyed first; detaching it here keeps
  // the effect from holding a pointer to it.
  effect.set_undo(nullptr);
}
