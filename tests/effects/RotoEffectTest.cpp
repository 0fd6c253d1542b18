// The RotoSphere and RotoBox effects: descriptors and parameters, the drawing rectangle,
// the modelview turn at a time read back from OpenGL, the cube's faces and their winding,
// culling seen through the depth buffer, and the stored form.
#include "FxTestSupport.h"

#include "imports/ImportHandleC.h"
#include "params/FileParameterC.h"
#include "params/FloatParameterC.h"
#include "params/IntParameterC.h"
#include "PngImportC.h"
#include "registry/ClassDescC.h"
#include "registry/WellKnownIds.h"
#include "RenderGizmoC.h"
#include "RotoBoxEffectC.h"
#include "RotoSphereEffectC.h"
#include "TempDir.h"

#include <GL/gl.h>
#include <cmath>
#include <vector>
#include <gtest/gtest.h>

namespace {

// Column-major 4 x 4 matrices as OpenGL keeps them.
struct Mat4 {
  double m[16];
};

// Index col * 4 + row with col == row == i gives 5 * i, so the ones land on 0, 5, 10 and 15, the
// diagonal.
Mat4 identity()
{
  Mat4 r{};
  for (int i = 0; i < 4; ++i)
    r.m[i * 5] = 1.0;
  return r;
}

// Returns a * b in column-major order, where element (row, col) lives at col * 4 + row. The right
// factor acts on a vertex first, as with each later glMultMatrix or glRotate call, so the expected
// chains below read in the order the effect issues its GL calls.
Mat4 multiply(const Mat4& a, const Mat4& b)
{
  Mat4 r{};
  for (int col = 0; col < 4; ++col)
    for (int row = 0; row < 4; ++row)
      for (int k = 0; k < 4; ++k)
        r.m[col * 4 + row] += a.m[k * 4 + row] * b.m[col * 4 + k];
  return r;
}

// Axis 0, 1 or 2 is x, y or z; i and j are the other two axes in cyclic order. For axis 2, i = 0
// and j = 1, which puts c at m[0] and m[5], s at (row 1, col 0) and -s at (row 0, col 1): a
// counter-clockwise turn like glRotate's.
Mat4 rotation(double degrees, int axis)
{
  const double a = degrees * M_PI / 180.0;
  const double c = std::cos(a), s = std::sin(a);
  Mat4 r = identity();
  const int i = (axis + 1) % 3, j = (axis + 2) % 3;
  r.m[i * 4 + i] = c;
  r.m[j * 4 + j] = c;
  r.m[i * 4 + j] = s;
  r.m[j * 4 + i] = -s;
  return r;
}

// The move sits in the last column, elements 12 to 14.
Mat4 translation(double x, double y, double z)
{
  Mat4 r = identity();
  r.m[12] = x;
  r.m[13] = y;
  r.m[14] = z;
  return r;
}

Mat4 scaling(double s)
{
  Mat4 r = identity();
  r.m[0] = r.m[5] = r.m[10] = s;
  return r;
}

// GL hands back floats while the expectation is built in doubles. The 1e-4 tolerance absorbs that
// rounding, and the message names the first element that differs.
void expect_modelview(const Mat4& expected)
{
  GLfloat actual[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, actual);
  for (int i = 0; i < 16; ++i)
    EXPECT_NEAR(actual[i], expected.m[i], 1e-4) << "element " << i;
}

// The ASSERTs return only from this helper, so a missing descriptor or instance ends this check
// but not the calling test. The instance it creates is released before returning.
void check_descriptor(PluginClass::ClassDescC* desc, const char* name, const char* description, ClassIdentC id,
                      const char* help)
{
  ASSERT_NE(desc, nullptr);
  EXPECT_STREQ(desc->get_name(), name);
  EXPECT_STREQ(desc->get_description(), description);
  EXPECT_EQ(desc->get_class_type(), CLASS_TYPE_EFFECT);
  EXPECT_TRUE(desc->get_class_id() == id);
  EXPECT_TRUE(desc->get_super_class_id() == SC_EFFECT);
  EXPECT_STREQ(desc->get_help_filename(), help);
  EXPECT_EQ(desc->get_extension_count(), 0);
  ASSERT_EQ(desc->get_required_device_count(), 1);
  EXPECT_TRUE(desc->get_required_device(0) == CID_OPENGL_DEVICE);
  ObjectRootC* object = desc->create_instance();
  ASSERT_NE(object, nullptr);
  EffectBaseC* effect = static_cast<EffectBaseC*>(object);
  EXPECT_TRUE(effect->get_class_id() == id);
  EXPECT_STREQ(effect->get_class_name(), name);
  object->release();
}

// These tests call draw and read scene, both from GLSceneTest.
class RotoGL : public GLSceneTest {};

} // namespace

TEST(RotoEffects, DescriptorsAndParameters)
{
  check_descriptor(get_roto_sphere_desc(), "RotoSphere", "RotoSphere effect", ClassIdentC(0x28DA139D, 0xA12B471F),
                   "res://rts_help.html");
  check_descriptor(get_roto_box_desc(), "RotoBox", "RotoBox effect", ClassIdentC(0x28DA139D, 0xA74B471F),
                   "res://rtb_help.html");

  RotoSphereEffectC sphere;
  RotoBoxEffectC box;
  EffectBaseC* effects[2] = {&sphere, &box};
  for (EffectBaseC* e : effects) {
    ASSERT_EQ(e->get_gizmo_count(), 4);
    const char* names[4] = {"Transform", "Attributes", "Render", "Effect"};
    // Ids are not positions: Render reports 0, the same id as Transform.
    const int ids[4] = {0, 1, 0, 3};
    for (int i = 0; i < 4; ++i) {
      EXPECT_STREQ(e->get_gizmo(i)->get_name(), names[i]);
      EXPECT_EQ(e->get_gizmo(i)->get_id(), ids[i]);
    }
    EXPECT_EQ(e->get_gizmo(4), nullptr);
    // Default parameter 2 is the Rotation of 180 that appears as the view's turn about z in
    // TurnsByAngleAndSpeedOverTime.
    EXPECT_FLOAT_EQ(static_cast<FloatParameterC*>(e->get_default_param(2))->get_value(0), 180.0f);
    EXPECT_STREQ(e->get_default_param(4)->get_name(), "Pivot");
    const char* effect_names[6] = {"X Angle", "Y Angle", "Z Angle", "X Speed", "Y Speed", "Z Speed"};
    for (int id = 0; id < 6; ++id)
      EXPECT_STREQ(e->get_gizmo(3)->get_parameter(id)->get_name(), effect_names[id]);
    EXPECT_EQ(e->get_gizmo(3)->get_parameter(3)->get_style(), 0x41u);
  }
  EXPECT_STREQ(sphere.get_gizmo(3)->get_parameter(7)->get_name(), "Sphere Size");
  EXPECT_STREQ(sphere.get_gizmo(3)->get_parameter(8)->get_name(), "Sphere Distance");
  EXPECT_STREQ(box.get_gizmo(3)->get_parameter(7)->get_name(), "Box Size");
  EXPECT_STREQ(box.get_gizmo(3)->get_parameter(8)->get_name(), "Box Distance");
  // The effect gizmo ends at 12 parameters on the sphere. Slots 0 to 5 are the angles and speeds,
  // 6 is the one SaveLoadAndCopy reads back as FOV, 7 and 8 are size and distance, and 9 is the
  // mode.
  ASSERT_EQ(sphere.get_gizmo(3)->get_parameter_count(), 12);
  IntParameterC* mode = static_cast<IntParameterC*>(sphere.get_gizmo(3)->get_parameter(9));
  ASSERT_EQ(mode->get_label_count(), 3);
  EXPECT_STREQ(mode->get_label_name(2), "Points");
  EXPECT_EQ(static_cast<IntParameterC*>(sphere.get_gizmo(3)->get_parameter(10))->get_value(0), 8);

  ASSERT_EQ(box.get_gizmo(1)->get_parameter_count(), 4);
  EXPECT_STREQ(box.get_gizmo(1)->get_parameter(2)->get_name(), "Maps");
  EXPECT_FALSE(box.get_gizmo(1)->get_parameter(2)->get_flags() & PARAM_ANIMATABLE);
  IntParameterC* selection = static_cast<IntParameterC*>(box.get_gizmo(1)->get_parameter(3));
  EXPECT_STREQ(selection->get_label_name(0), "whole rotationbackground");

  // The box rebuilds its selection from the maps; the sphere's attributes answer 0.
  TestImageMapC maps({{"first", {0, 0, 1, 0, 1, 1, 0, 1}}});
  ImportHandleC handle;
  handle.set_importable(&maps);
  // After set_file the selection holds the fixed first label followed by one label for each map
  // name, here a single "first".
  EXPECT_EQ(static_cast<FileParameterC*>(box.get_gizmo(1)->get_parameter(2))->set_file(0, &handle), 1);
  ASSERT_EQ(selection->get_label_count(), 2);
  EXPECT_STREQ(selection->get_label_name(0), "whole rotationbackground");
  EXPECT_STREQ(selection->get_label_name(1), "first");
  EXPECT_EQ(sphere.get_gizmo(1)->update_notify(1, 0), 0);
}

TEST(RotoEffects, DrawingRectangleDependsOnTheSource)
{
  // Geometry only: a size-only importable; the image's size does not matter.
  SizeOnlyImageC image(640, 10);
  ImportHandleC handle;
  handle.set_importable(&image);
  DeviceSetC no_devices;
  RotoSphereEffectC sphere;
  sphere.eval_state(100, &no_devices, nullptr);
  Box2C box;
  sphere.get_bbox(box);
  // Without a source the rectangle is 50 * 128 = 6400 units on each side, centred on the origin,
  // giving -3200 to 3200.
  EXPECT_TRUE(box == Box2C(Vec2C(-3200, -3200), Vec2C(3200, 3200))) << "50 x 128 without a source";

  sphere.set_default_file(0, &handle);
  set_vec2(sphere.get_gizmo(0), 0, 10, 20);
  sphere.eval_state(100, &no_devices, nullptr);
  EXPECT_EQ(image.last_time, 100);
  sphere.get_bbox(box);
  // With a source the rectangle is a fixed 256 x 256 whatever the image measures (640 x 10 here).
  // Centred on the position (10, 20), it runs 10 - 128 = -118 to 10 + 128 = 138 across and 20 -
  // 128 = -108 to 148 down.
  EXPECT_TRUE(box == Box2C(Vec2C(-118, -108), Vec2C(138, 148))) << "256 x 256 around the position";
  EXPECT_EQ(sphere.get_last_time(), 100);
  EXPECT_TRUE(sphere.hit_test(Vec2C(10, 20)));
  // 140 lies just past the right edge at 138.
  EXPECT_FALSE(sphere.hit_test(Vec2C(140, 20)));
  // "Rotation" turns the view, not the rectangle.
  set_float(sphere.get_gizmo(0), 2, 45.0f);
  set_vec2(sphere.get_gizmo(0), 3, 2, 1);
  sphere.eval_state(100, &no_devices, nullptr);
  sphere.get_bbox(box);
  // A scale of (2, 1) makes the width 512, so x runs 10 - 256 = -246 to 266 while y keeps -108 to
  // 148. The 45 degrees change none of it.
  EXPECT_TRUE(box == Box2C(Vec2C(-246, -108), Vec2C(266, 148)));
  EXPECT_FLOAT_EQ(sphere.get_transform_matrix().m[0].x, 256.0f);
}

TEST_F(RotoGL, TurnsByAngleAndSpeedOverTime)
{
  RotoSphereEffectC sphere;
  draw(sphere, 4096);
  // At t = 4096 with the defaults: 45 degrees about x, 30 about y, after the view's 180
  // about z and the move away from the eye.
  expect_modelview(multiply(multiply(multiply(multiply(rotation(180, 2), translation(0, 0, -5)), rotation(45, 0)),
                                     rotation(30, 1)),
                            scaling(5)));

  // The turns grow linearly with time. x gives 45 at t = 4096 and so 22.5 at 2048, and with X
  // Angle 10 that makes 32.5. y's 30 halves to 15, and Z Speed 90 gives 45 at 2048. DISTANCE -7
  // replaces the -5, and Rotation 0 drops the 180 about z from the front of the chain.
  RotoBoxEffectC box;
  set_float(box.get_gizmo(3), RotoEffectBaseC::X_ANGLE, 10.0f);
  set_float(box.get_gizmo(3), RotoEffectBaseC::Z_SPEED, 90.0f);
  set_float(box.get_gizmo(3), RotoEffectBaseC::DISTANCE, -7.0f);
  set_float(box.get_gizmo(0), RotoEffectBaseC::ROTATION, 0.0f);
  draw(box, 2048);
  expect_modelview(multiply(multiply(multiply(multiply(multiply(translation(0, 0, -7), rotation(32.5, 0)),
                                                       rotation(15, 1)),
                                              rotation(45, 2)),
                                     scaling(5)),
                            identity()));
  // Without a source the effect leaves texturing off after drawing.
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
}

TEST(RotoEffects, CubeFacesRunCounterClockwiseFromOutside)
{
  const RotoBoxFaceC* faces = RotoBoxEffectC::get_faces();
  // For each face, the cross product of its first two edges must point along the face's normal.
  // That means the corners run counter-clockwise seen from outside, the default GL front face.
  for (int f = 0; f < RotoBoxEffectC::FACE_COUNT; ++f) {
    SCOPED_TRACE(testing::Message() << "face " << f);
    const RotoBoxFaceC& face = faces[f];
    const float* p0 = face.position[0];
    const float* p1 = face.position[1];
    const float* p2 = face.position[2];
    const float e1[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
    const float e2[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
    const float cross[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
    EXPECT_GT(cross[0] * face.normal[0] + cross[1] * face.normal[1] + cross[2] * face.normal[2], 0.0f);
    for (int v = 0; v < 4; ++v) {
      // Every vertex lies on the face's outer side, and the face shows the whole image.
      EXPECT_FLOAT_EQ(face.position[v][0] * face.normal[0] + face.position[v][1] * face.normal[1] +
                          face.position[v][2] * face.normal[2],
                      1.0f);
      EXPECT_TRUE(face.tex[v][0] == 0.0f || face.tex[v][0] == 1.0f);
      EXPECT_TRUE(face.tex[v][1] == 0.0f || face.tex[v][1] == 1.0f);
    }
    // Corners 0 and 2 are opposite. With every texture coordinate at 0 or 1, an area of magnitude
    // 1 means they sit on opposite corners of the image.
    const float area = (face.tex[2][0] - face.tex[0][0]) * (face.tex[2][1] - face.tex[0][1]);
    EXPECT_FLOAT_EQ(std::fabs(area), 1.0f) << "opposite corners span the image";
  }
}

TEST_F(RotoGL, DefaultCullingShowsTheInsideOfTheFarSide)
{
  // A small solid well inside the window: size 0.2 (radius 1 after the scale by 5) at
  // distance -5, seen head-on (no spin at t = 0).
  RotoBoxEffectC box;
  RotoSphereEffectC sphere;
  EffectBaseC* effects[2] = {&box, &sphere};
  // Each effect first draws with the default culling, then with CULLING 0, then with CULL_FACE 0.
  // Each step uses the depth it reads at (0, 0) to tell which side of the solid was drawn.
  for (EffectBaseC* effect : effects) {
    SCOPED_TRACE(effect->get_class_name());
    set_float(effect->get_gizmo(3), RotoEffectBaseC::SIZE, 0.2f);
    set_color(effect->get_gizmo(1), 0, 1.0f, 1.0f, 0.0f, 1.0f);
    if (effect == &sphere) {
      set_int(effect->get_gizmo(3), RotoSphereEffectC::SLICES, 32);
      set_int(effect->get_gizmo(3), RotoSphereEffectC::STACKS, 32);
    }
    // Without a source the rectangle is 6400 units wide; scale it to 256 like with one.
    set_vec2(effect->get_gizmo(0), 3, 0.04f, 0.04f);

    draw(*effect);
    // At the default the yellow at (0, 0) comes from the far side, seen from inside. Its depth is
    // kept to compare with the next draw.
    FxPixel p = scene.pixel_at(0, 0);
    EXPECT_TRUE(near_colour(p, 255, 255, 0)) << describe(p);
    const float far_depth = scene.depth_at(0, 0);
    // (120, 0) lies off the solid and keeps the black clear colour.
    p = scene.pixel_at(120, 0);
    EXPECT_TRUE(near_colour(p, 0, 0, 0)) << describe(p);

    set_int(effect->get_gizmo(2), RenderGizmoC::CULLING, 0);
    draw(*effect);
    p = scene.pixel_at(0, 0);
    EXPECT_TRUE(near_colour(p, 255, 255, 0)) << describe(p);
    const float near_depth = scene.depth_at(0, 0);
    // With back faces culled, the side facing the eye is drawn, so its depth must be nearer than
    // the far side's by more than 1e-4.
    EXPECT_LT(near_depth + 1e-4f, far_depth) << "back faces culled: the near side shows";

    set_int(effect->get_gizmo(2), RenderGizmoC::CULL_FACE, 0);
    draw(*effect);
    // With culling off, both sides are drawn and the depth test keeps the nearer one, so the depth
    // matches the back-face-culled draw.
    EXPECT_NEAR(scene.depth_at(0, 0), near_depth, 1e-5) << "no culling: the nearest side wins";
  }

  // "Box Size" 0: a degenerate cube, nothing visible.
  set_float(box.get_gizmo(3), RotoEffectBaseC::SIZE, 0.0f);
  draw(box);
  EXPECT_TRUE(near_colour(scene.pixel_at(0, 0), 0, 0, 0));
}

TEST_F(RotoGL, LinesModeDrawsWithoutTexture)
{
  SizeOnlyImageC image(64, 64);
  ImportHandleC handle;
  handle.set_importable(&image);
  RotoSphereEffectC sphere;
  sphere.set_default_file(0, &handle);
  draw(sphere);
  // Filled mode binds the source with flags 0x30, which the TextureUpload cases show as linear
  // filtering with clamp to edge.
  EXPECT_EQ(image.last_flags, 0x30) << "filled: the source is bound";
  // Clearing the record before the lines draw makes sure a stale 0x30 cannot pass the next check:
  // the value stays 0 only if no bind happens.
  image.last_flags = 0;
  set_int(sphere.get_gizmo(3), RotoSphereEffectC::MODE, RotoSphereEffectC::MODE_LINES);
  draw(sphere);
  EXPECT_EQ(image.last_flags, 0) << "lines: no texture";
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(RotoGL, UniformTextureShowsNoSeam)
{
  // A sphere textured with one grey (224) everywhere: at any turn every pixel it covers is
  // that grey. Clamping that blended in the border colour left a dark line (about 112)
  // along the texture's edges, the meridian where it wraps and at the poles.
  TempDir dir;
  const std::string path = dir.file("grey.png");
  // Every byte starts at 224, and the loop then sets each fourth byte, the alpha, to 255.
  FxBytes grey(16 * 16 * 4, 224);
  for (size_t i = 3; i < grey.size(); i += 4)
    grey[i] = 255;
  ASSERT_TRUE(write_png_rgba(path, 16, 16, grey));
  PngImportC png;
  ASSERT_TRUE(png.load_file(path.c_str(), nullptr));
  ImportHandleC handle;
  handle.set_importable(&png);
  RotoSphereEffectC sphere;
  sphere.set_default_file(0, &handle);
  set_int(sphere.get_gizmo(3), RotoSphereEffectC::SLICES, 24);
  set_int(sphere.get_gizmo(3), RotoSphereEffectC::STACKS, 24);
  set_int(sphere.get_gizmo(2), RenderGizmoC::CULL_FACE, 0);
  // 16 draws at t = 0, 4096, ... 61440 turn the sphere so the edges, the meridian and the poles
  // pass in front of the eye.
  for (int time = 0; time < 65536; time += 4096) {
    SCOPED_TRACE(time);
    draw(sphere, time);
    glFinish();
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    std::vector<unsigned char> rgb(static_cast<size_t>(viewport[2]) * viewport[3] * 3);
    // An RGB row of the viewport's width need not be a multiple of 4 bytes. Packing at 1 keeps the
    // rows tight, so they fit the buffer sized width * height * 3.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(viewport[0], viewport[1], viewport[2], viewport[3], GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    int covered = 0, dark = 0;
    for (size_t i = 0; i < rgb.size(); i += 3) {
      if (rgb[i] == 0)
        continue; // the black clear colour around the sphere
      ++covered;
      // 214 leaves 10 levels of margin below 224 for filtering; a seam near 112 falls far below
      // it.
      if (rgb[i] < 214)
        ++dark;
    }
    // More than 1000 covered pixels shows the sphere was drawn at all, so a zero dark count means
    // something.
    EXPECT_GT(covered, 1000);
    EXPECT_EQ(dark, 0);
  }
}

TEST(RotoEffects, SaveLoadAndCopy)
{
  RotoBoxEffectC box;
  RotoSphereEffectC sphere;
  EffectBaseC* effects[2] = {&box, &sphere};
  for (EffectBaseC* effect : effects) {
    SCOPED_TRACE(effect->get_class_name());
    effect->set_name("spinner");
    set_float(effect->get_gizmo(3), RotoEffectBaseC::FOV, 60.0f);
    set_int(effect->get_gizmo(2), RenderGizmoC::CULL_FACE, 0);
    set_vec2(effect->get_gizmo(0), 0, 5, 6);
    const FxBytes document = save_one_chunk(*effect);
    const auto chunks = one_chunk_children(document);
    // The saved chunk holds five child chunks with ids 0x1000, 0x2000 ... 0x5000, each with the
    // second value 1.
    ASSERT_EQ(chunks.size(), 5u);
    for (int i = 0; i < 5; ++i)
      EXPECT_EQ(chunks[i], std::make_pair(0x1000u * (i + 1), 1u));

    // create gives a blank instance of the same class, which the saved document then fills.
    EffectBaseC* loaded = static_cast<EffectBaseC*>(effect->create());
    ASSERT_EQ(load_one_chunk(*loaded, document), 0);
    EXPECT_STREQ(loaded->get_name(), "spinner");
    EXPECT_FLOAT_EQ(static_cast<FloatParameterC*>(loaded->get_gizmo(3)->get_parameter(6))->get_value(0), 60.0f);
    EXPECT_EQ(static_cast<IntParameterC*>(loaded->get_gizmo(2)->get_parameter(RenderGizmoC::CULL_FACE))->get_value(0), 0);
    loaded->release();

    EffectBaseC* copy = static_cast<EffectBaseC*>(effect->duplicate());
    EXPECT_FLOAT_EQ(static_cast<FloatParameterC*>(copy->get_gizmo(3)->get_parameter(6))->get_value(0), 60.0f);
    // duplicate builds its own gizmos, so changing the copy does not touch the original.
    EXPECT_NE(copy->get_gizmo(3), effect->get_gizmo(3));
    copy->release();
    DataObjectC* snapshot = effect->clone();
    // clone shares the original's gizmos.
    EXPECT_EQ(static_cast<EffectBaseC*>(snapshot)->get_gizmo(0), effect->get_gizmo(0));
    snapshot->release();
    // After the snapshot is released, the shared Transform gizmo is still in place on the
    // original.
    EXPECT_STREQ(effect->get_gizmo(0)->get_name(), "Transform");
  }
}
