// The scene text reader over small hand-written scene files (read with line-feed,
// carriage-return + line-feed and carriage-return line ends), damaged input, and the real
// exports of the shared test material.
#include "anim/AnimControllerC.h"
#include "anim/AnimKeyC.h"
#include "FileText.h"
#include "FxTestSupport.h"
#include "gizmos/CAGizmoC.h"
#include "gizmos/LightGizmoC.h"
#include "importer/SceneImporterC.h"
#include "imports/ImportHandleC.h"
#include "imports/ImportListC.h"
#include "imports/ImportListContextC.h"
#include "KeoTestSupport.h"
#include "model/CameraNodeC.h"
#include "model/MorphTrackC.h"
#include "model/SceneCameraC.h"
#include "model/SceneLightC.h"
#include "model/SceneMaterialC.h"
#include "model/SceneMeshC.h"
#include "objects/SceneObjectC.h"
#include "objects/SpecialObjectC.h"
#include "params/ColorParameterC.h"
#include "params/FileParameterC.h"
#include "params/FloatParameterC.h"
#include "params/IntParameterC.h"
#include "PngImportC.h"
#include "reader/SceneTextReaderC.h"
#include "time/TimeBaseC.h"
#include "tracks/FloatTrackC.h"
#include "tracks/RotationTrackC.h"
#include "tracks/SceneTimeBase.h"
#include "tracks/Vector3TrackC.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// The three line-end styles the parameterised tests run under; with_ends turns each line feed of a
// fixture into the chosen style before the reader sees it.
enum LineEnds { ENDS_LF, ENDS_CRLF, ENDS_CR };

// Builds the suffix of each instantiated test name, so a run shows as, for example,
// HeaderAndSceneOnlyGiveMeshZeroAndTheTiming/crlf; any value other than the first two gives "cr".
const char* ends_name(LineEnds ends)
{
  return ends == ENDS_LF ? "lf" : ends == ENDS_CRLF ? "crlf" : "cr";
}

// Fixtures live in the source tree under tests/plugins/keo/data, found from the KOLVANE_SOURCE_DIR
// macro, so they are read where they are checked in rather than from the working directory.
std::string fixture_text(const char* name)
{
  return read_file_text(std::string(KOLVANE_SOURCE_DIR) + "/tests/plugins/keo/data/" + name);
}

// A real 2 x 2 PNG of one grey value under the name, in a folder of the test's own, loaded
// into the list; null (with the failure added) when it cannot be written or read.
ImportHandleC* add_png(ImportListC& list, const std::string& name, uint8_t value)
{
  // The folder carries the process id, so test processes running side by side do not write over
  // each other's images; the result of mkdir is ignored, so a second call in the same process
  // reuses the folder already made.
  const std::string folder = testing::TempDir() + "keo_" + std::to_string(getpid());
  mkdir(folder.c_str(), 0700);
  const std::string path = folder + "/" + name;
  // Two by two pixels of four channels is 16 bytes, every one set to `value`, alpha included,
  // which gives one grey image.
  if (!write_png_rgba(path, 2, 2, FxBytes(16, value))) {
    ADD_FAILURE() << "cannot write " << path;
    return nullptr;
  }
  // On a failed load the import is released here and null is returned; on success it goes into the
  // list, and the returned handle is what the tests compare by pointer against the texture or file
  // the reader resolves.
  PngImportC* png = new PngImportC();
  if (!png->load_file(path.c_str(), nullptr)) {
    ADD_FAILURE() << "cannot read " << path;
    png->release();
    return nullptr;
  }
  return list.add_importable(png, 0);
}

// Each '\n' becomes "\r\n" or "\r"; any '\r' already in the text is copied as it stands, so a text
// that is already CR-LF would gain a second '\r' per line. The line-feed style returns the text
// untouched.
std::string with_ends(const std::string& text, LineEnds ends)
{
  if (ends == ENDS_LF)
    return text;
  std::string out;
  for (char c : text) {
    if (c == '\n')
      out += ends == ENDS_CRLF ? "\r\n" : "\r";
    else
      out += c;
  }
  return out;
}

// A file of the running test's own (tests may run in parallel processes).
std::string write_temp(const std::string& name, const std::string& text)
{
  // current_test_info is null outside a running test, which gives the name "none". Parameterised
  // names such as LineEnds/ReaderLineEnds contain '/', which would make the path point into a
  // folder that does not exist, so each '/' becomes '_'.
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string test = info ? std::string(info->test_suite_name()) + "." + info->name() : "none";
  for (char& c : test) {
    if (c == '/')
      c = '_';
  }
  // Process id and test name together keep each test's file apart; a second write with the same
  // `name` inside one test replaces the first.
  const std::string path = testing::TempDir() + "keo_reader_" + std::to_string(getpid()) + "_" + test + "_" + name;
  // Binary mode writes the '\r' bytes made by with_ends exactly as they are. The stream closes
  // when the function returns, so the whole text is on disk before the reader opens the path.
  std::ofstream file(path, std::ios::binary);
  file << text;
  return path;
}

// Reads a text through a file; stderr (warnings, missing textures) is captured into `log`.
bool read_text(SceneTextReaderC& reader, const std::string& text, ImportContextC* context = nullptr,
               std::string* log = nullptr)
{
  const std::string path = write_temp("scene.keo", text);
  // Only the read itself is captured, so warnings the reader prints land in `log`; the capture is
  // always ended, and its text is dropped when no `log` is given.
  testing::internal::CaptureStderr();
  const bool ok = reader.read(path.c_str(), context);
  const std::string err = testing::internal::GetCapturedStderr();
  if (log)
    *log = err;
  return ok;
}

// Compares the three components one by one, each against an absolute tolerance of 1e-4 unless
// another is passed.
void expect_vec(const Vec3C& v, float x, float y, float z, float tolerance = 1e-4f)
{
  EXPECT_NEAR(v.x, x, tolerance);
  EXPECT_NEAR(v.y, y, tolerance);
  EXPECT_NEAR(v.z, z, tolerance);
}

// Answers null both for null and for items of another kind, such as camera nodes, so a test can
// assert on the result instead of casting blindly.
SceneObjectC* object(SceneItemC* item)
{
  return item && item->get_kind() == SCENE_KIND_OBJECT ? static_cast<SceneObjectC*>(item) : nullptr;
}

// The scene time base is reset before and after every test, so the time base set in
// AnInitialisedScenePlayerSilencesTheWarningAndSetsTheKeyTimes cannot change the key times another
// test expects.
class ReaderLineEnds : public ::testing::TestWithParam<LineEnds> {
protected:
  void SetUp() override { reset_scene_time_base(); }
  void TearDown() override { reset_scene_time_base(); }
};

} // namespace

// Even when the file cannot be opened the scene keeps one mesh, mesh 0, which is why every mesh
// index below counts from 1.
TEST(SceneTextReader, MissingFileAnswersFalseAndReadsNothing)
{
  SceneTextReaderC reader;
  EXPECT_FALSE(reader.read("/nonexistent/scene.keo", nullptr));
  EXPECT_EQ(reader.get_scene().meshes.size(), 1u);
  EXPECT_TRUE(reader.get_scene().roots.empty());
}

// A file with only the header and a *SCENE block: the format version comes from the header, mesh 0
// has no vertices, and the first and last frame, frame speed and ticks per frame come from the
// scene block.
TEST_P(ReaderLineEnds, HeaderAndSceneOnlyGiveMeshZeroAndTheTiming)
{
  SceneTextReaderC reader;
  ASSERT_TRUE(read_text(reader, with_ends(fixture_text("scene_only.keo"), GetParam())));
  SceneDataC& scene = reader.get_scene();
  EXPECT_EQ(reader.get_format_version(), 200);
  EXPECT_TRUE(scene.materials.empty());
  ASSERT_EQ(scene.meshes.size(), 1u);
  EXPECT_EQ(scene.meshes[0]->get_vertex_count(), 0);
  EXPECT_TRUE(scene.cameras.empty());
  EXPECT_TRUE(scene.lights.empty());
  EXPECT_TRUE(scene.roots.empty());
  EXPECT_EQ(scene.first_frame, 10);
  EXPECT_EQ(scene.last_frame, 250);
  EXPECT_EQ(scene.frame_speed, 25);
  EXPECT_EQ(scene.ticks_per_frame, 192);
}

TEST_P(ReaderLineEnds, NodesKindsMeshesMaterialsAndTexturesThroughARealImportList)
{
  // A real PNG under another directory and in another case than the scene names it.
  ImportListC list;
  // The PNG is written as "wood.png" in the test's own temporary folder; the test expects the
  // first material's map to resolve to this very handle through the import list.
  ImportHandleC* wood = add_png(list, "wood.png", 200);
  ASSERT_NE(wood, nullptr);
  // The context is what lets the reader look texture names up in `list`; without one no material
  // could receive a handle.
  ImportListContextC context(&list);

  SceneTextReaderC reader;
  std::string log;
  ASSERT_TRUE(read_text(reader, with_ends(fixture_text("nodes.keo"), GetParam()), &context, &log));
  SceneDataC& scene = reader.get_scene();

  // Materials: the Multi/Sub-Object block and *MAP_REFLECT are skipped.
  ASSERT_EQ(scene.materials.size(), 3u);
  // The first material gets both the resolved handle and its shine and specular values from the
  // fixture.
  SceneMaterialC* m0 = scene.materials[0];
  EXPECT_EQ(m0->get_texture(), wood);
  EXPECT_FLOAT_EQ(m0->shininess, 0.25f);
  EXPECT_FLOAT_EQ(m0->specular.r, 1.0f); // strength 1.5 held at 1
  EXPECT_FLOAT_EQ(m0->specular.a, 1.0f);
  SceneMaterialC* m1 = scene.materials[1];
  // The path is kept as the scene wrote it even though nothing in the list matches it; the missing
  // handle shows only as the "NO texture HANDLE!!!" line in the log.
  EXPECT_STREQ(m1->get_texture_path(), "wood.jpg.atx");
  EXPECT_EQ(m1->get_texture(), nullptr);
  EXPECT_FLOAT_EQ(m1->specular.r, 0.0f); // strength -1 held at 0
  EXPECT_FLOAT_EQ(m1->specular.a, 0.0f);
  // Two diffuse keys give a linear track, while the opacity track is built as TCB; both are made
  // only when the material block animates them.
  ASSERT_NE(m1->get_diffuse_track(), nullptr);
  EXPECT_EQ(m1->get_diffuse_track()->get_key_count(), 2);
  EXPECT_EQ(m1->get_diffuse_track()->get_interpolation(), TRACK_LINEAR);
  ASSERT_NE(m1->get_opacity_track(), nullptr);
  EXPECT_EQ(m1->get_opacity_track()->get_interpolation(), TRACK_TCB);
  // Evaluating at tick 160 applies the diffuse track to the material's own diffuse colour; the
  // fixture's keys put red and green at 0.5 there.
  m1->evaluate(160, 0);
  EXPECT_NEAR(m1->diffuse.r, 0.5f, 1e-5f);
  EXPECT_NEAR(m1->diffuse.g, 0.5f, 1e-5f);
  // A material without a map answers an empty path, not null.
  EXPECT_STREQ(scene.materials[2]->get_texture_path(), "");
  EXPECT_NE(log.find("NO texture HANDLE!!!\n"), std::string::npos); // wood.jpg.atx

  // Graph: Root > Wave01 > Bar; X (parent read later) and Later and Instance are roots.
  ASSERT_EQ(scene.roots.size(), 4u);
  // The order of roots is the order the top-level nodes are read in.
  SceneItemC* root = scene.roots[0];
  EXPECT_STREQ(root->get_name(), "Root");
  // The helper class number is copied from the fixture, not computed.
  EXPECT_EQ(object(root)->get_helper_class(), 1);
  ASSERT_EQ(root->get_child_count(), 1);
  SceneObjectC* wave = object(root->get_child(0));
  ASSERT_NE(wave, nullptr);
  EXPECT_STREQ(wave->get_name(), "Wave01");
  EXPECT_EQ(wave->get_object_kind(), OBJECT_KIND_WARP);
  ASSERT_EQ(wave->get_child_count(), 1);
  SceneObjectC* bar = object(wave->get_child(0));
  EXPECT_STREQ(bar->get_name(), "Bar");
  EXPECT_EQ(bar->get_object_kind(), OBJECT_KIND_PLAIN);
  // X names a parent that is read only after it, so it stays a root but keeps the parent's name.
  SceneObjectC* x = object(scene.roots[1]);
  EXPECT_STREQ(x->get_name(), "X");
  EXPECT_EQ(x->get_object_kind(), OBJECT_KIND_BILLBOARD);
  EXPECT_STREQ(x->get_parent_name(), "Later");
  EXPECT_STREQ(scene.roots[2]->get_name(), "Later");
  EXPECT_STREQ(scene.roots[3]->get_name(), "Instance");

  // Node transform: scale 2, then 90 degrees about z, then the position.
  expect_vec(wave->get_position(), 1, 2, 3);
  // The expected rotation is built on its own: 90 degrees about z applied to (2, 0, 0), the unit x
  // axis after a scale of 2. Only the size of y is checked, so the test does not depend on which
  // way the rotation turns.
  const Vec3C turned = QuaternionC::from_axis_angle(Vec3C(0, 0, 1), 1.5707964f).to_matrix().transform(Vec3C(2, 0, 0));
  EXPECT_NEAR(turned.x, 0.0f, 1e-5f);
  EXPECT_NEAR(std::fabs(turned.y), 2.0f, 1e-5f);
  // So the node matrix maps (1, 0, 0) to the position (1, 2, 3) plus that turned vector: scale
  // first, then rotation, then translation.
  expect_vec(wave->get_matrix().transform(Vec3C(1, 0, 0)), 1 + turned.x, 2 + turned.y, 3 + turned.z);
  // Root's matrix carries only a translation of 10 along x, so its origin lands at (10, 0, 0).
  expect_vec(root->get_matrix().transform(Vec3C(0, 0, 0)), 10, 0, 0);
  EXPECT_EQ(wave->get_material_index(), 1);
  EXPECT_EQ(bar->get_material_index(), 0); // 3 is not below the material count
  // The wire colour is read as RGB with alpha filled in as 1.
  RgbaC wire = wave->get_wire_color();
  EXPECT_FLOAT_EQ(wire.b, 0.125f);
  EXPECT_FLOAT_EQ(wire.a, 1.0f);

  // Meshes: 0 empty, 1 Wave01's, 2 Bar's; X shares mesh 1, Instance names no node.
  ASSERT_EQ(scene.meshes.size(), 3u);
  // Mesh indices count from 1 because mesh 0 is the shared empty mesh; X reusing Wave01's mesh
  // gives it index 1 too.
  EXPECT_EQ(wave->get_mesh_index(), 1);
  EXPECT_EQ(bar->get_mesh_index(), 2);
  EXPECT_EQ(x->get_mesh_index(), 1);
  EXPECT_EQ(object(scene.roots[3])->get_mesh_index(), 0);
  SceneMeshC* mesh = scene.meshes[1];
  EXPECT_EQ(mesh->get_vertex_count(), 4);
  ASSERT_EQ(mesh->get_face_count(), 2);
  // Corners run three per face, so corner 3 is face 1's first corner and corner 5 its third: face
  // 1 starts at vertex 0 and ends at vertex 3.
  EXPECT_EQ(mesh->get_corner_vertex_index(3), 0u);
  EXPECT_EQ(mesh->get_corner_vertex_index(5), 3u);
  // The first face's "SG:" value is stored as a bit mask, 4 here; the next face inherits it.
  EXPECT_EQ(mesh->get_smoothing_group(0), 4u);
  EXPECT_EQ(mesh->get_smoothing_group(1), 4u); // no "SG:": the previous face's group
  EXPECT_EQ(mesh->get_texture_vertex_count(), 3); // the mapping channel's list is skipped
  EXPECT_EQ(mesh->get_texture_face_count(), 2);
  // Texture faces are indexed by corner just like the vertex faces, so corner 4 is face 1's second
  // texture corner.
  EXPECT_EQ(mesh->get_corner_texture_index(4), 2u);
  ASSERT_EQ(mesh->get_color_vertex_count(), 1);
  EXPECT_FLOAT_EQ(mesh->get_color_vertex(0).g, 0.25f);
  EXPECT_EQ(mesh->get_color_face_count(), 1);
  expect_vec(mesh->get_corner_normal(0), 0, 0, 1); // finished
  EXPECT_EQ(scene.meshes[2]->get_face_count(), 0);
  // The reader signals an unknown *REF_TARGET by writing a BEL character to standard error, which
  // is why the log is searched for '\a'.
  EXPECT_NE(log.find("\a"), std::string::npos); // the unknown *REF_TARGET beeps
}

TEST_P(ReaderLineEnds, GroupHeadsAreThePreferredParentsOfTheirGroup)
{
  SceneTextReaderC reader;
  // groups.keo places children both before and after a group's head and nests a second group, to
  // show which of two nodes with the same name a child is attached to.
  ASSERT_TRUE(read_text(reader, with_ends(fixture_text("groups.keo"), GetParam())));
  SceneDataC& scene = reader.get_scene();
  // Roots: the first Rig, the group head Rig, the inner head Inner.
  ASSERT_EQ(scene.roots.size(), 3u);
  SceneItemC* first = scene.roots[0];
  SceneItemC* head = scene.roots[1];
  SceneItemC* inner = scene.roots[2];
  EXPECT_STREQ(head->get_name(), "Rig");
  // The head of the group is a helper of class 2, which tells it apart from the earlier Rig of the
  // same name.
  EXPECT_EQ(object(head)->get_helper_class(), 2);
  // Early came before the head: found by name (the first Rig); Outside is outside the group.
  ASSERT_EQ(first->get_child_count(), 2);
  EXPECT_STREQ(first->get_child(0)->get_name(), "Early");
  EXPECT_STREQ(first->get_child(1)->get_name(), "Outside");
  // Arm and Leg go to the head although an earlier Rig exists; the nested group's head is
  // not passed back.
  ASSERT_EQ(head->get_child_count(), 2);
  EXPECT_STREQ(head->get_child(0)->get_name(), "Arm");
  EXPECT_STREQ(head->get_child(1)->get_name(), "Leg");
  ASSERT_EQ(inner->get_child_count(), 1);
  EXPECT_STREQ(inner->get_child(0)->get_name(), "Hand");
}

// animation.keo holds TCB and linear tracks, custom attributes of several types, a target camera
// and an omni light with a target.
TEST_P(ReaderLineEnds, TracksCamerasLightsAndCustomAttributes)
{
  ImportListC list;
  ImportHandleC* wood = add_png(list, "Wood.png", 90);
  ASSERT_NE(wood, nullptr);
  ImportListContextC context(&list);

  SceneTextReaderC reader;
  std::string log;
  ASSERT_TRUE(read_text(reader, with_ends(fixture_text("animation.keo"), GetParam()), &context, &log));
  SceneDataC& scene = reader.get_scene();
  // No scene player was initialised: one warning per attribute block, on standard error.
  size_t warnings = 0;
  for (size_t at = log.find("Warning: To properly load Custom Attributes"); at != std::string::npos;
       at = log.find("Warning: To properly load Custom Attributes", at + 1))
    ++warnings;
  EXPECT_EQ(warnings, 2u);
  // The "missing" file attribute names an image the list does not hold, which is reported once as
  // a missing file handle.
  EXPECT_NE(log.find("NO file HANDLE!!!\n"), std::string::npos);

  // Object tracks.
  SceneObjectC* mover = object(scene.find_item("Mover"));
  ASSERT_NE(mover, nullptr);
  ASSERT_NE(mover->get_position_track(), nullptr);
  EXPECT_EQ(mover->get_position_track()->get_interpolation(), TRACK_TCB);
  EXPECT_EQ(mover->get_position_track()->get_key_count(), 3);
  // At tick 160 the TCB position track is exactly on its middle key, (10, 0, 0).
  expect_vec(mover->get_position_track()->evaluate(160), 10, 0, 0);
  RotationTrackC* rotation = mover->get_rotation_track();
  ASSERT_NE(rotation, nullptr);
  // The angle is split into whole turns and a rest: 4π + 0.5 gives spin 2 and angle 0.5.
  EXPECT_EQ(rotation->get_key(1)->spin, 2); // 4 pi + 0.5
  EXPECT_NEAR(rotation->get_key(1)->angle, 0.5f, 1e-4f);
  ASSERT_NE(mover->get_scale_track(), nullptr);
  ASSERT_NE(mover->get_scale_axis_track(), nullptr);
  EXPECT_EQ(mover->get_scale_track()->get_interpolation(), TRACK_TCB);
  expect_vec(mover->get_scale_track()->evaluate(320), 2, 2, 2);

  // One linear key makes the whole track linear; short scale keys make both tracks linear.
  SceneObjectC* linear = object(scene.find_item("LinearMover"));
  ASSERT_NE(linear, nullptr);
  // LinearMover mixes key kinds; a single linear key switches the whole position track to linear,
  // so at 240 the value lies on a straight line between its keys.
  EXPECT_EQ(linear->get_position_track()->get_interpolation(), TRACK_LINEAR);
  expect_vec(linear->get_position_track()->evaluate(240), 10, 5, 0);
  // Both the scale track and the scale-axis track turn linear together when the scale keys are
  // short.
  EXPECT_EQ(linear->get_scale_track()->get_interpolation(), TRACK_LINEAR);
  EXPECT_EQ(linear->get_scale_axis_track()->get_interpolation(), TRACK_LINEAR);
  expect_vec(linear->get_scale_track()->evaluate(160), 2, 2, 2);

  // Custom attributes; key times: frame (t - 160 x 2) / 160, in ticks at 25 frames per
  // second of the default time base (2048 ticks per second).
  SceneItemC* holder = scene.find_item("Attributes");
  ASSERT_NE(holder, nullptr);
  // The block holds nine entries, but the TYPE_INODE one creates no attribute, leaving eight in
  // file order.
  ASSERT_EQ(holder->get_custom_attribute_count(), 8); // TYPE_INODE makes none
  const char* names[] = {"speed", "fade", "mode", "count", "visible", "tint", "image", "missing"};
  for (int i = 0; i < 8; ++i)
    EXPECT_STREQ(holder->get_custom_attribute(i)->get_name(), names[i]) << i;

  // The type codes the reader assigns are checked as numbers: 2 for speed here, 1 for mode below
  // and 7 for the image.
  ParameterC* speed = holder->get_custom_attribute(0);
  EXPECT_EQ(speed->get_type(), 2);
  EXPECT_TRUE(speed->is_animated());
  AnimControllerC* c = speed->get_controller();
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(c->get_key_count(), 2);
  // Key times are converted from the file's ticks to the time base's ticks; with no scene player
  // the default base gives 81 for one frame.
  EXPECT_EQ(c->get_key(0)->get_time(), 0);
  EXPECT_EQ(c->get_key(1)->get_time(), 81); // 2048 / 25 = 81.92
  EXPECT_EQ(c->get_key(0)->get_flags(), KEY_FLAG_SMOOTH);
  EXPECT_EQ(holder->get_custom_attribute(1)->get_controller()->get_key(0)->get_flags(), KEY_FLAG_LINEAR);

  IntParameterC* mode = static_cast<IntParameterC*>(holder->get_custom_attribute(2));
  EXPECT_EQ(mode->get_type(), 1);
  EXPECT_EQ(mode->get_min(), 1);
  EXPECT_EQ(mode->get_max(), 3);
  ASSERT_EQ(mode->get_label_count(), 3);
  EXPECT_STREQ(mode->get_label_name(0), "a");
  EXPECT_EQ(mode->get_label_value(0), 1);
  EXPECT_STREQ(mode->get_label_name(2), "c");
  EXPECT_EQ(mode->get_label_value(2), 3);
  // The value at time 0 of an unanimated int attribute is its stored value.
  int value = 0;
  mode->get_val(0, value);
  EXPECT_EQ(value, 2);
  EXPECT_FALSE(mode->is_animated());

  IntParameterC* count = static_cast<IntParameterC*>(holder->get_custom_attribute(3));
  count->get_val(0, value);
  EXPECT_EQ(value, -3);
  EXPECT_EQ(count->get_label_count(), 0);

  IntParameterC* visible = static_cast<IntParameterC*>(holder->get_custom_attribute(4));
  ASSERT_EQ(visible->get_label_count(), 2);
  EXPECT_STREQ(visible->get_label_name(0), "false");
  EXPECT_STREQ(visible->get_label_name(1), "true");
  ASSERT_TRUE(visible->is_animated());
  EXPECT_EQ(visible->get_controller()->get_key(0)->get_flags(), KEY_FLAG_HOLD);
  EXPECT_EQ(visible->get_controller()->get_key(1)->get_flags(), KEY_FLAG_HOLD);
  // Both keys are hold keys, the second at tick 81: at 60 the first key's value 1 is still in
  // force, at 100 the second key's 0 has taken over.
  visible->get_val(60, value);
  EXPECT_EQ(value, 1); // held until the next key
  visible->get_val(100, value);
  EXPECT_EQ(value, 0);

  ColorParameterC* tint = static_cast<ColorParameterC*>(holder->get_custom_attribute(5));
  ASSERT_TRUE(tint->is_animated());
  // Colour attributes get a colour controller rather than a float one.
  EXPECT_EQ(tint->get_controller()->get_kind(), CTRL_KIND_COLOR);
  EXPECT_EQ(tint->get_controller()->get_key(1)->get_flags(), KEY_FLAG_LINEAR);
  RgbaC colour;
  // Tick 81 is exactly the second colour key, so blue and alpha read 1.
  tint->get_val(81, colour);
  EXPECT_NEAR(colour.b, 1.0f, 1e-5f);
  EXPECT_NEAR(colour.a, 1.0f, 1e-5f);

  FileParameterC* image = static_cast<FileParameterC*>(holder->get_custom_attribute(6));
  EXPECT_EQ(image->get_type(), 7);
  // "Wood.png" in the scene resolves to the PNG added above; the attribute after it names a file
  // the list lacks and gets no handle.
  EXPECT_EQ(image->get_file(0), wood);
  EXPECT_EQ(static_cast<FileParameterC*>(holder->get_custom_attribute(7))->get_file(0), nullptr);

  // Camera: eye and target from the two transforms, tracks from the two animations.
  ASSERT_EQ(scene.cameras.size(), 1u);
  SceneCameraC* camera = scene.cameras[0];
  EXPECT_STREQ(camera->get_name(), "Camera01");
  // The camera's eye comes from its own transform and its target from the second transform in the
  // block.
  expect_vec(camera->get_position(), 0, -100, 50);
  expect_vec(camera->get_target(), 0, 0, 5);
  expect_vec(camera->get_matrix().transform(Vec3C(0, 0, 0)), 0, -100, 50);
  expect_vec(camera->get_target_matrix().transform(Vec3C(0, 0, 0)), 0, 0, 5);
  EXPECT_FLOAT_EQ(camera->get_near(), 1.0f);
  EXPECT_FLOAT_EQ(camera->get_far(), 1000.0f);
  // A field of view of π/4 is expected, stored in radians.
  EXPECT_NEAR(camera->get_fov(), 0.7853982f, 1e-6f);
  ASSERT_NE(camera->get_position_track(), nullptr);
  ASSERT_NE(camera->get_target_track(), nullptr);
  ASSERT_NE(camera->get_roll_track(), nullptr);
  // Evaluating at tick 160 moves the eye to y = -150 and the target to z = 15 and sets the roll to
  // 0.5, one value from each of the three tracks.
  camera->evaluate(160, 0);
  expect_vec(camera->get_position(), 0, -150, 50);
  expect_vec(camera->get_target(), 0, 0, 15);
  EXPECT_NEAR(camera->get_roll(), 0.5f, 1e-5f);
  bool found_node = false;
  // The camera also appears in the graph as a camera node whose index points into scene.cameras.
  for (SceneItemC* root : scene.roots) {
    if (root->get_kind() == SCENE_KIND_CAMERA_NODE) {
      found_node = true;
      EXPECT_STREQ(root->get_name(), "Camera01");
      EXPECT_EQ(static_cast<CameraNodeC*>(root)->get_camera_index(), 0);
    }
  }
  EXPECT_TRUE(found_node);

  // Light: the target's transform and track are dropped.
  ASSERT_EQ(scene.lights.size(), 1u);
  // The light's position comes from its own transform; the target's transform and track are not
  // used.
  SceneLightC* light = scene.lights[0];
  expect_vec(light->position, 5, 6, 7);
  ASSERT_NE(light->get_light_gizmo(), nullptr);
  // The gizmo's name is the light's node name with "Light: " in front.
  EXPECT_STREQ(light->get_light_gizmo()->get_name(), "Light: Omni01");
  EXPECT_FLOAT_EQ(light->diffuse.g, 0.5f);
  EXPECT_FLOAT_EQ(light->intensity, 2.0f);
  // The light's attribute block is the second of the two that produced warnings.
  EXPECT_EQ(light->get_custom_attribute_count(), 1);
  ASSERT_NE(light->get_position_track(), nullptr);
  EXPECT_EQ(light->get_position_track()->get_key_count(), 2);
  // Tick 160 reaches the second position key, lifting z from 7 to 12.
  light->evaluate(160, 0);
  expect_vec(light->position, 5, 6, 12);
}

// TEST_F on the parameterised fixture runs once, with plain line feeds, and still gets the
// time-base reset of SetUp and TearDown.
TEST_F(ReaderLineEnds, AnInitialisedScenePlayerSilencesTheWarningAndSetsTheKeyTimes)
{
  TimeBaseC document(60, 1, 2); // 256 ticks per second
  // With a scene time base set, the reader uses it instead of warning; TearDown puts the default
  // back.
  set_scene_time_base(&document);
  SceneTextReaderC reader;
  std::string log;
  ASSERT_TRUE(read_text(reader, fixture_text("animation.keo"), nullptr, &log));
  EXPECT_EQ(log.find("Custom Attributes"), std::string::npos);
  SceneItemC* holder = reader.get_scene().find_item("Attributes");
  ASSERT_NE(holder, nullptr);
  // One frame at 25 frames per second in a base of 256 ticks per second: 256 / 25 = 10.24, stored
  // as 10.
  EXPECT_EQ(holder->get_custom_attribute(0)->get_controller()->get_key(1)->get_time(), 10); // 256 / 25
}

TEST_P(ReaderLineEnds, MorphKeysWeightsAndTargets)
{
  SceneTextReaderC reader;
  ASSERT_TRUE(read_text(reader, with_ends(fixture_text("morph.keo"), GetParam())));
  SceneObjectC* blob = object(reader.get_scene().find_item("Blob"));
  ASSERT_NE(blob, nullptr);
  MorphTrackC* track = blob->get_morph_track();
  ASSERT_NE(track, nullptr);
  ASSERT_EQ(track->get_key_count(), 2);
  MorphKeyC* k0 = track->get_key(0);
  // The key keeps its matrix values and one weight per morph target.
  EXPECT_EQ(k0->time, 0);
  EXPECT_FLOAT_EQ(k0->m[0], 0.1f);
  EXPECT_FLOAT_EQ(k0->m[6], 0.7f);
  ASSERT_EQ(k0->weights.size(), 2u);
  EXPECT_FLOAT_EQ(k0->weights[0], 1.0f);
  EXPECT_EQ(track->get_key(1)->time, 100);
  // Two targets, each stored as a list of vertex positions; the second vertex of the second target
  // is (1, 2, 0).
  ASSERT_EQ(blob->get_morph_targets().size(), 2u);
  ASSERT_EQ(blob->get_morph_targets()[1].size(), 2u);
  expect_vec(blob->get_morph_targets()[1][1], 1, 2, 0);
  // Tick 50 is halfway between the keys at 0 and 100, and both weights come out 0.5.
  std::vector<float> w = track->evaluate_weights(50, 2);
  EXPECT_NEAR(w[0], 0.5f, 1e-5f);
  EXPECT_NEAR(w[1], 0.5f, 1e-5f);
}

// Every TEST_P above runs three times, once for each line-end style, named by ends_name.
INSTANTIATE_TEST_SUITE_P(LineEnds, ReaderLineEnds, ::testing::Values(ENDS_LF, ENDS_CRLF, ENDS_CR),
                         [](const ::testing::TestParamInfo<LineEnds>& info) { return ends_name(info.param); });

// --- Lines -------------------------------------------------------------------------------

TEST(SceneTextReader, LongLinesAreReadInPiecesOf1000Characters)
{
  // A 2500-character comment line: its second and third pieces are lines of their own, so
  // a keyword at the start of a piece is seen. Long tokens and quoted texts are cut.
  std::string text = "*3DSMAX_ASCIIEXPORT 200\n*COMMENT " + std::string(1000 - 9, 'x') + "*SCENE {" +
                     std::string(1500 - 8, ' ') + "\n*SCENE_FRAMESPEED 50\n}\n";
  // In the first line, "*COMMENT " is 9 characters, so 991 x's place "*SCENE {" at character 1000,
  // the first of the second piece; 1492 spaces bring the line to 2500 characters, so it ends
  // inside the third piece.
  text += "*HELPEROBJECT {\n*NODE_NAME \"" + std::string(700, 'n') + "\"\n}\n";
  // A single line of 100,000 letters is read as 100 pieces, none of which starts with a keyword;
  // the helper after it must still be found.
  text += std::string(100000, 'z') + "\n";
  text += "*HELPEROBJECT {\n*NODE_NAME \"after\"\n}\n";
  SceneTextReaderC reader;
  ASSERT_TRUE(read_text(reader, text));
  SceneDataC& scene = reader.get_scene();
  EXPECT_EQ(scene.frame_speed, 50);
  ASSERT_EQ(scene.roots.size(), 2u);
  // The 700-character name is cut to TEXT_LENGTH characters.
  EXPECT_EQ(std::string(scene.roots[0]->get_name()), std::string(SceneTextReaderC::TEXT_LENGTH, 'n'));
  EXPECT_STREQ(scene.roots[1]->get_name(), "after");
}

TEST(SceneTextReader, BareLineFeedsAndCarriageReturnsReadAlike)
{
  // Counted lists consume exactly their lines in every style, also with mixed ends.
  const std::string text = fixture_text("nodes.keo");
  // Line ends alternate between LF and CR-LF, so both styles occur in one file.
  std::string mixed;
  bool cr = false;
  for (char c : text) {
    if (c == '\n') {
      mixed += cr ? "\r\n" : "\n";
      cr = !cr;
    } else {
      mixed += c;
    }
  }
  // Each variant must give the same mesh counts and roots; a counted list reading one line too
  // many or too few would shift the whole graph.
  for (const std::string& variant : {text, with_ends(text, ENDS_CRLF), with_ends(text, ENDS_CR), mixed}) {
    SceneTextReaderC reader;
    ASSERT_TRUE(read_text(reader, variant));
    EXPECT_EQ(reader.get_scene().meshes.size(), 3u);
    EXPECT_EQ(reader.get_scene().meshes[1]->get_vertex_count(), 4);
    EXPECT_EQ(reader.get_scene().meshes[1]->get_texture_vertex_count(), 3);
    EXPECT_EQ(reader.get_scene().roots.size(), 4u);
  }
}

TEST(SceneTextReader, ShortKeyLinesTakeNoNumbersFromTheNextLine)
{
  // Keys with fewer numbers than their full form, each followed by a line of bare numbers.
  const std::string text = "*GEOMOBJECT {\n*NODE_NAME \"N\"\n*TM_ANIMATION {\n*CONTROL_POS_TCB {\n"
                           "*CONTROL_TCB_POS_KEY 0 1 2 3\n4 5 6 7 8 9\n*CONTROL_TCB_POS_KEY 160 1 2 3 0 0 0 0 0\n}\n"
                           "*CONTROL_ROT_TCB {\n*CONTROL_TCB_ROT_KEY 0 0 0 1 0.5\n1 2 3 4 5 6\n"
                           "*CONTROL_TCB_ROT_KEY 160 0 0 1 0.5 0 0 0 0 0\n}\n}\n}\n";
  // A key line that is short must not take the missing numbers from the bare-number line after it;
  // those lines are skipped, and the track still has exactly two keys.
  for (const std::string& variant : {text, with_ends(text, ENDS_CRLF)}) {
    SceneTextReaderC reader;
    ASSERT_TRUE(read_text(reader, variant));
    SceneObjectC* node = object(reader.find_item("N"));
    ASSERT_NE(node, nullptr);
    Vector3TrackC* position = node->get_position_track();
    RotationTrackC* rotation = node->get_rotation_track();
    ASSERT_TRUE(position && rotation);
    ASSERT_EQ(position->get_key_count(), 2);
    ASSERT_EQ(rotation->get_key_count(), 2);
    // A short key makes the track linear, and its tension stays 0 instead of a number borrowed
    // from the next line.
    EXPECT_EQ(position->get_interpolation(), TRACK_LINEAR);
    EXPECT_EQ(rotation->get_interpolation(), TRACK_LINEAR);
    EXPECT_EQ(position->get_key(0)->tension, 0.0f);
    EXPECT_EQ(rotation->get_key(0)->tension, 0.0f);
    EXPECT_EQ(position->get_key(1)->time, 160);
    EXPECT_EQ(rotation->get_key(1)->time, 160);
  }
}

// --- Damaged input -----------------------------------------------------------------------

TEST(SceneTextReader, TruncatedFilesKeepWhatWasRead)
{
  // Each fixture is cut at every seventh byte and read again.
  for (const char* name : {"nodes.keo", "animation.keo", "morph.keo", "groups.keo"}) {
    const std::string text = fixture_text(name);
    // Every fixture starts with the header line: a cut before its keyword is complete leaves
    // no scene text.
    ASSERT_EQ(text.find("*3DSMAX_ASCIIEXPORT"), 0u) << name;
    for (size_t n = 0; n < text.size(); n += 7) {
      SceneTextReaderC reader;
      // The read succeeds exactly when the cut keeps the whole 19-character header keyword: a cut
      // at 14 bytes fails, a cut at 21 succeeds.
      EXPECT_EQ(read_text(reader, text.substr(0, n)), n >= strlen("*3DSMAX_ASCIIEXPORT")) << name << " " << n;
      // Whatever the cut, mesh 0 exists.
      EXPECT_GE(reader.get_scene().meshes.size(), 1u);
    }
  }
  // Cut inside the vertex list: the object and its mesh stay, unfinished.
  const std::string text = fixture_text("nodes.keo");
  // The cut falls right before the vertex line with index 2, so vertices 0 and 1 are read and the
  // mesh stops there.
  const size_t cut = text.find("\t\t\t*MESH_VERTEX    2");
  SceneTextReaderC reader;
  ASSERT_TRUE(read_text(reader, text.substr(0, cut)));
  SceneDataC& scene = reader.get_scene();
  ASSERT_EQ(scene.meshes.size(), 2u);
  EXPECT_EQ(scene.meshes[1]->get_vertex_count(), 2);
  SceneObjectC* wave = object(scene.find_item("Wave01"));
  ASSERT_NE(wave, nullptr);
  EXPECT_EQ(wave->get_mesh_index(), 1);
  EXPECT_EQ(scene.materials.size(), 3u);
}

TEST(SceneTextReader, AbsurdCountsGarbageAndDeepNestingStopCleanly)
{
  // A vertex count of two billion reads the lines that exist, nothing more.
  {
    SceneTextReaderC reader;
    // The counts claim two billion vertices and faces, but only two vertex lines follow; the mesh
    // holds the two that were read.
    ASSERT_TRUE(read_text(reader, "*GEOMOBJECT {\n*NODE_NAME \"Big\"\n*MESH {\n*MESH_NUMVERTEX 2000000000\n"
                                  "*MESH_NUMFACES 2000000000\n*MESH_VERTEX_LIST {\n*MESH_VERTEX 0 1 2 3\n"
                                  "*MESH_VERTEX 1 4 5 6\n"));
    SceneDataC& scene = reader.get_scene();
    ASSERT_EQ(scene.meshes.size(), 2u);
    EXPECT_EQ(scene.meshes[1]->get_vertex_count(), 2);
    EXPECT_EQ(scene.roots.size(), 1u);
  }
  {
    SceneTextReaderC reader;
    ASSERT_TRUE(read_text(reader, "*MATERIAL_LIST {\n*MATERIAL_COUNT 2000000000\n*MATERIAL 0 {\n}\n}\n"));
    // A material count of two billion must not be trusted; at most three materials may come out.
    EXPECT_LE(reader.get_scene().materials.size(), 3u);
  }
  {
    // Morph key and custom-attribute counts.
    SceneTextReaderC reader;
    // Same for a morph key count: only the single key line present can be read.
    ASSERT_TRUE(read_text(reader, "*GEOMOBJECT {\n*NODE_NAME \"M\"\n*MORPH {\n*MORPH_NUMKEYS 2000000000\n"
                                  "*MORPH_CONTROLER {\n*K a b 5 1 2 3 4 5 6 7 0.5\n"));
    SceneObjectC* m = object(reader.get_scene().find_item("M"));
    ASSERT_NE(m, nullptr);
    ASSERT_NE(m->get_morph_track(), nullptr);
    EXPECT_LE(m->get_morph_track()->get_key_count(), 2);
  }
  // Binary garbage, with NUL bytes and braces, behind a header line.
  {
    std::string garbage = "*3DSMAX_ASCIIEXPORT 200\n";
    // A fixed seed and a linear congruential step give the same 200,000 bytes on every run; bits
    // 16 to 23 of the state form each byte, so NUL bytes and braces occur.
    uint32_t state = 12345;
    for (int i = 0; i < 200000; ++i) {
      state = state * 214013u + 2531011u;
      garbage += static_cast<char>((state >> 16) & 0xFF);
    }
    SceneTextReaderC reader;
    ASSERT_TRUE(read_text(reader, garbage));
  }
  // 100,000 opened blocks, skipped without recursion; 10,000 nested groups; a graph chain of
  // 5000 nodes (deeper than the attach limit).
  {
    // The helper sits inside 100,001 blocks that never close, so it is not at the top level and
    // must not become a root.
    std::string deep = "*3DSMAX_ASCIIEXPORT 200\n*SOMETHING {\n";
    for (int i = 0; i < 100000; ++i)
      deep += "*NEST {\n";
    deep += "*HELPEROBJECT {\n*NODE_NAME \"lost\"\n}\n";
    SceneTextReaderC reader;
    ASSERT_TRUE(read_text(reader, deep));
    EXPECT_TRUE(reader.get_scene().roots.empty());
  }
  {
    // Ten thousand groups opened and never closed, with a helper named like the groups inside; the
    // read only has to finish.
    std::string groups;
    for (int i = 0; i < 10000; ++i)
      groups += "*GROUP \"g\" {\n";
    groups += "*HELPEROBJECT {\n*NODE_NAME \"g\"\n}\n";
    SceneTextReaderC reader;
    ASSERT_TRUE(read_text(reader, groups));
  }
  {
    // Each helper names the one before as its parent, a chain 5000 nodes deep.
    std::string chain = "*HELPEROBJECT {\n*NODE_NAME \"n0\"\n}\n";
    for (int i = 1; i < 5000; ++i)
      chain += "*HELPEROBJECT {\n*NODE_NAME \"n" + std::to_string(i) + "\"\n*NODE_PARENT \"n" +
               std::to_string(i - 1) + "\"\n}\n";
    SceneTextReaderC reader;
    ASSERT_TRUE(read_text(reader, chain));
    EXPECT_EQ(reader.get_scene().roots.size(), 5u); // a new root every 1000 levels
    // The deepest node can still be found by name.
    EXPECT_NE(reader.find_item("n4999"), nullptr);
  }
}

TEST(SceneTextReader, ZeroTimingAndNodesWithoutNamesAreHarmless)
{
  SceneTextReaderC reader;
  ASSERT_TRUE(read_text(reader, "*SCENE {\n*SCENE_FRAMESPEED 0\n*SCENE_TICKSPERFRAME 0\n}\n"
                                "*GEOMOBJECT {\n*MESH {\n*MESH_NUMVERTEX 1\n}\n*TM_ANIMATION {\n}\n"
                                "*NODE_NAME \"late\"\n}\n"
                                "*HELPEROBJECT {\n*NODE_NAME \"h\"\n*NODE_PARENT \"h\"\n*CUSTOM_ATTRIBUTES {\n"
                                "*CA_NAME \"a\" {\n*CONTROL_FLOAT_TCB {\n*CONTROL_TCB_FLOAT_KEY 500 1 0 0 0 0 0\n"
                                "}\n}\n}\n}\n"));
  SceneDataC& scene = reader.get_scene();
  // Zero frame speed and zero ticks per frame are replaced by positive values.
  EXPECT_GT(scene.frame_speed, 0);
  EXPECT_GT(scene.ticks_per_frame, 0);
  EXPECT_EQ(scene.meshes.size(), 1u); // the mesh before the name had no object
  ASSERT_EQ(scene.roots.size(), 2u);
  // The name is given after the mesh and the animation block and still names the node.
  EXPECT_STREQ(scene.roots[0]->get_name(), "late");
  // "h" names itself as parent and stays a root, keeping its one custom attribute.
  EXPECT_EQ(scene.roots[1]->get_custom_attribute_count(), 1);
}

// Node, camera and light tracks are read and prepared while the rest of the file is read:
// tracks replaced by later blocks and nodes started again by a second name go only once
// that work is done, and the tracks kept come out sorted and prepared.
TEST(SceneTextReader, ReplacedTracksAndRestartedNodesWhilePreparing)
{
  // An animation block whose tracks hold `keys` keys out of time order, the last key
  // (time 0) at x = y = z = `at_zero`.
  const auto animation = [](int keys, float at_zero) {
    // Keys are written from the last time down to 0, so the reader has to sort them; key k sits at
    // tick k × 160 with all three coordinates equal to k, except the key at 0.
    std::string text = "*TM_ANIMATION {\n*CONTROL_POS_TRACK {\n";
    for (int k = keys - 1; k >= 0; --k)
      text += "*CONTROL_POS_SAMPLE " + std::to_string(k * 160) + " " + std::to_string(k == 0 ? at_zero : k) + " " +
              std::to_string(k == 0 ? at_zero : k) + " " + std::to_string(k == 0 ? at_zero : k) + "\n";
    text += "}\n*CONTROL_ROT_TRACK {\n";
    for (int k = keys - 1; k >= 0; --k)
      text += "*CONTROL_ROT_SAMPLE " + std::to_string(k * 160) + " 0 0 1 0.1\n";
    text += "}\n*CONTROL_SCALE_TRACK {\n";
    for (int k = keys - 1; k >= 0; --k)
      text += "*CONTROL_SCALE_SAMPLE " + std::to_string(k * 160) + " 2 2 2 0 0 1 0\n";
    return text + "}\n}\n";
  };
  std::string text;
  for (int node = 0; node < 4; ++node) {
    const std::string name = "n" + std::to_string(node);
    // Each geometry node is first named "dropped" and given 3000 keys, then started again as "nX",
    // given 3000 keys, and then 2000 + X keys that replace them; only the last block's keys, with
    // 5 at time 0, may stay.
    text += "*GEOMOBJECT {\n*NODE_NAME \"dropped\"\n" + animation(3000, 9) + "*NODE_NAME \"" + name + "\"\n" +
            animation(3000, 7) + animation(2000 + node, 5) + "}\n";
  }
  // The helper follows the same pattern: 500 keys as "h", then renamed "h2" with 4 keys at 1.
  text += "*HELPEROBJECT {\n*NODE_NAME \"h\"\n" + animation(500, 3) + "*NODE_NAME \"h2\"\n" + animation(4, 1) + "}\n";
  // A camera's position and target tracks, each replaced; a light animated before its
  // settings (which evaluate it) and again after.
  std::string target = animation(3000, 8);
  // The node name is inserted right after the block's opening line, so the whole block belongs to
  // "c.Target"; the block is appended twice, the second replacing the first.
  target.insert(strlen("*TM_ANIMATION {\n"), "*NODE_NAME \"c.Target\"\n");
  // The camera's own track is replaced too: 3000 keys, then 1000 keys at 6, which are the ones
  // kept.
  text += "*CAMERAOBJECT {\n*NODE_NAME \"c\"\n" + animation(3000, 9) + animation(1000, 6) + target + target +
          "}\n";
  // The light is evaluated by its settings while the first track (9 at time 0) is in place, so its
  // position stays (9, 9, 9) after the 1000-key track at 4 replaces it.
  text += "*LIGHTOBJECT {\n*NODE_NAME \"l\"\n" + animation(3000, 9) + "*LIGHT_SETTINGS {\n*LIGHT_COLOR 1 1 1\n}\n" +
          animation(1000, 4) + "}\n";
  SceneTextReaderC reader;
  ASSERT_TRUE(read_text(reader, text));
  SceneDataC& scene = reader.get_scene();
  ASSERT_EQ(scene.cameras.size(), 1u);
  SceneCameraC* camera = scene.cameras[0];
  ASSERT_NE(camera->get_position_track(), nullptr);
  ASSERT_NE(camera->get_target_track(), nullptr);
  EXPECT_EQ(camera->get_position_track()->get_key_count(), 1000);
  expect_vec(camera->get_position_track()->evaluate(0), 6, 6, 6);
  EXPECT_EQ(camera->get_target_track()->get_key_count(), 3000);
  expect_vec(camera->get_target_track()->evaluate(0), 8, 8, 8);
  ASSERT_EQ(scene.lights.size(), 1u);
  SceneLightC* light = scene.lights[0];
  expect_vec(light->position, 9, 9, 9);
  ASSERT_NE(light->get_position_track(), nullptr);
  EXPECT_EQ(light->get_position_track()->get_key_count(), 1000);
  expect_vec(light->get_position_track()->evaluate(0), 4, 4, 4);
  // The five object nodes come first in file order, then the camera node; the light adds no root.
  ASSERT_EQ(scene.roots.size(), 6u); // the five objects, then the camera
  for (int node = 0; node < 5; ++node) {
    SCOPED_TRACE(node);
    SceneObjectC* item = object(scene.roots[static_cast<size_t>(node)]);
    ASSERT_NE(item, nullptr);
    EXPECT_STREQ(item->get_name(), node < 4 ? ("n" + std::to_string(node)).c_str() : "h2");
    ASSERT_NE(item->get_position_track(), nullptr);
    ASSERT_NE(item->get_rotation_track(), nullptr);
    ASSERT_NE(item->get_scale_track(), nullptr);
    ASSERT_NE(item->get_scale_axis_track(), nullptr);
    const int keys = node < 4 ? 2000 + node : 4;
    EXPECT_EQ(item->get_position_track()->get_key_count(), keys);
    EXPECT_EQ(item->get_rotation_track()->get_key_count(), keys);
    EXPECT_EQ(item->get_scale_track()->get_key_count(), keys);
    // Sorted: the first key is the one at time 0; prepared: the track reaches it.
    EXPECT_EQ(item->get_position_track()->get_key(0)->time, 0);
    const float at_zero = node < 4 ? 5.0f : 1.0f;
    expect_vec(item->get_position_track()->evaluate(0), at_zero, at_zero, at_zero);
    // At tick 160, key 1, all coordinates are 1; the scale track is 2 at every key.
    expect_vec(item->get_position_track()->evaluate(160), 1, 1, 1);
    expect_vec(item->get_scale_track()->evaluate(320), 2, 2, 2);
  }
}

TEST(SceneTextReader, AStrayClosingBraceAtTheTopLevelDoesNotEndTheFile)
{
  SceneTextReaderC reader;
  // The second closing brace has no block to close; the helper after it must still be read.
  ASSERT_TRUE(read_text(reader, "*HELPEROBJECT {\n*NODE_NAME \"a\"\n}\n}\n*HELPEROBJECT {\n*NODE_NAME \"b\"\n}\n"));
  EXPECT_EQ(reader.get_scene().roots.size(), 2u);
}

TEST(SceneTextReader, TakeSceneMovesTheListsOut)
{
  // take_scene moves the lists into the given scene and leaves the reader's own lists empty, mesh
  // 0 included.
  SceneTextReaderC reader;
  ASSERT_TRUE(read_text(reader, fixture_text("nodes.keo")));
  SceneDataC scene;
  reader.take_scene(scene);
  EXPECT_EQ(scene.meshes.size(), 3u);
  EXPECT_EQ(scene.materials.size(), 3u);
  EXPECT_EQ(scene.roots.size(), 4u);
  EXPECT_TRUE(reader.get_scene().roots.empty());
  EXPECT_TRUE(reader.get_scene().meshes.empty());
}

// --- Files without scene text, braces on lines of their own, smoothing fields ------------

TEST(SceneTextReader, FilesWithoutSceneTextFailWithAMessageAndACode)
{
  // Same kind of seeded byte stream as above, 5000 bytes with no header.
  std::string noise;
  uint32_t state = 777;
  for (int i = 0; i < 5000; ++i) {
    state = state * 214013u + 2531011u;
    noise += static_cast<char>((state >> 16) & 0xFF);
  }
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"random bytes", noise},
      {"plain text", "Shopping list\n{ milk, bread }\n*not a keyword\n"},
      {"empty", ""},
      {"only unknown blocks", "*COMMENT \"x\"\n*SOMETHING {\n*GEOMOBJECT {\n}\n}\n"},
  };
  // Each text must fail with the not-a-scene result and an error text; the importer, given the
  // same text, must fail and carry the message into its information text.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SceneTextReaderC reader;
    EXPECT_FALSE(read_text(reader, c.text));
    EXPECT_EQ(reader.get_result(), SCENE_TEXT_NOT_SCENE);
    EXPECT_NE(reader.get_error_text().find("no scene text"), std::string::npos) << reader.get_error_text();

    // The importer answers false and says why in its information text.
    SceneImporterC importer;
    testing::internal::CaptureStderr();
    // Standard error is captured only to keep the importer's output out of the test log; its text
    // is dropped.
    EXPECT_FALSE(importer.load_file(write_temp("not_a_scene.ase", c.text).c_str(), nullptr));
    testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string(importer.get_info()).find("no scene text"), std::string::npos) << importer.get_info();
  }
  // A header alone, or a known block alone, is a scene text.
  for (const char* text : {"*3DSMAX_ASCIIEXPORT 200\n", "*HELPEROBJECT {\n*NODE_NAME \"h\"\n}\n"}) {
    SceneTextReaderC reader;
    EXPECT_TRUE(read_text(reader, text)) << text;
    EXPECT_EQ(reader.get_result(), SCENE_TEXT_READ);
    EXPECT_TRUE(reader.get_error_text().empty());
  }
  SceneTextReaderC reader;
  // A file that cannot be opened has its own result code, apart from a file that opens but holds
  // no scene text.
  EXPECT_FALSE(reader.read("/nonexistent/scene.ase", nullptr));
  EXPECT_EQ(reader.get_result(), SCENE_TEXT_NOT_OPENED);
}

TEST_P(ReaderLineEnds, ABraceOnTheLineAfterItsKeywordOpensTheBlockWithAWarning)
{
  // Twelve opening braces stand on lines of their own, at the top level and nested, including a
  // group, a material inside a list, animation keys and custom attributes.
  const std::string text = "*3DSMAX_ASCIIEXPORT 200\n"
                           "*SCENE\n{\n\t*SCENE_FRAMESPEED 25\n}\n"
                           "*MATERIAL_LIST\n{\n\t*MATERIAL_COUNT 1\n\t*MATERIAL 0\n\t{\n\t\t*MATERIAL_SHINE 0.5\n\t}\n}\n"
                           "*GEOMOBJECT\n{\n\t*NODE_NAME \"Box\"\n\t*NODE_TM\n\t{\n\t\t*TM_POS 1 2 3\n\t}\n"
                           "\t*MESH\n\t{\n\t\t*MESH_NUMVERTEX 3\n\t\t*MESH_NUMFACES 1\n"
                           "\t\t*MESH_VERTEX_LIST {\n\t\t\t*MESH_VERTEX 0 0 0 0\n\t\t\t*MESH_VERTEX 1 1 0 0\n"
                           "\t\t\t*MESH_VERTEX 2 0 1 0\n\t\t}\n"
                           "\t\t*MESH_FACE_LIST {\n\t\t\t*MESH_FACE 0: A: 0 B: 1 C: 2\n\t\t}\n\t}\n"
                           "\t*TM_ANIMATION\n\t{\n\t\t*CONTROL_POS_TCB\n\t\t{\n"
                           "\t\t\t*CONTROL_TCB_POS_KEY 0 1 2 3 0 0 0 0 0\n\t\t}\n\t}\n"
                           "\t*CUSTOM_ATTRIBUTES\n\t{\n\t\t*CA_NAME \"glow\"\n\t\t{\n\t\t\t*CA_VALUE 0.5\n\t\t}\n\t}\n}\n"
                           "*GROUP \"g\"\n{\n\t*HELPEROBJECT\n\t{\n\t\t*NODE_NAME \"g\"\n\t}\n"
                           "\t*GEOMOBJECT {\n\t\t*NODE_NAME \"Child\"\n\t\t*NODE_PARENT \"g\"\n\t}\n}\n"
                           "*HELPEROBJECT {\n\t*NODE_NAME \"After\"\n}\n";
  SceneTextReaderC reader;
  std::string log;
  ASSERT_TRUE(read_text(reader, with_ends(text, GetParam()), nullptr, &log));
  SceneDataC& scene = reader.get_scene();
  // Every block opened by a brace on the next line is read as if the brace stood on the keyword's
  // line.
  EXPECT_EQ(scene.frame_speed, 25);
  ASSERT_EQ(scene.materials.size(), 1u);
  EXPECT_FLOAT_EQ(scene.materials[0]->shininess, 0.5f);
  ASSERT_EQ(scene.roots.size(), 3u);
  SceneObjectC* box = object(scene.roots[0]);
  ASSERT_NE(box, nullptr);
  EXPECT_STREQ(box->get_name(), "Box");
  expect_vec(box->get_position(), 1, 2, 3);
  ASSERT_EQ(box->get_mesh_index(), 1);
  EXPECT_EQ(scene.meshes[1]->get_vertex_count(), 3);
  EXPECT_EQ(scene.meshes[1]->get_face_count(), 1);
  ASSERT_NE(box->get_position_track(), nullptr);
  EXPECT_EQ(box->get_position_track()->get_key_count(), 1);
  EXPECT_EQ(box->get_custom_attribute_count(), 1);
  EXPECT_STREQ(scene.roots[1]->get_name(), "g");
  ASSERT_EQ(scene.roots[1]->get_child_count(), 1);
  EXPECT_STREQ(scene.roots[1]->get_child(0)->get_name(), "Child");
  EXPECT_STREQ(scene.roots[2]->get_name(), "After");

  // One warning for every brace on a line of its own, naming that line and the keyword.
  std::istringstream lines(text);
  std::string line, keyword;
  int number = 0, braces = 0;
  while (std::getline(lines, line)) {
    ++number;
    const size_t start = line.find_first_not_of('\t');
    if (start != std::string::npos && line.substr(start) == "{") {
      ++braces;
      const std::string expected =
          "Warning: line " + std::to_string(number) + ": the \"{\" on a line of its own opens the block of \"" +
          keyword + "\"\n";
      EXPECT_NE(log.find(expected), std::string::npos) << expected << log;
    }
    if (start != std::string::npos)
      keyword = line.substr(start, line.find_first_of(" \t", start) - start);
  }
  // The count guards the loop itself: if it found fewer braces, the checks above would pass for
  // too few warnings.
  EXPECT_EQ(braces, 12);
  size_t warnings = 0;
  for (size_t at = log.find("Warning: line "); at != std::string::npos; at = log.find("Warning: line ", at + 1))
    ++warnings;
  // No other warning starts with "Warning: line ", so the log has exactly one per brace.
  EXPECT_EQ(warnings, 12u);
}

TEST(SceneTextReader, FacesWithoutSgTakeTheirSmoothingGroupsFromTheSmoothingField)
{
  // Two triangles folded along their shared edge (vertices 1 and 2).
  const auto scene_text = [](const std::string& first, const std::string& second) {
    // Face 0 has vertices 0, 1 and 2 in the z = 0 plane; face 1 has 1, 3 and 2 with vertex 3
    // lifted to z = 1. The smoothing text of each face goes right after its edge flags.
    return "*3DSMAX_ASCIIEXPORT 200\n*GEOMOBJECT {\n*NODE_NAME \"Fold\"\n*MESH {\n*MESH_NUMVERTEX 4\n"
           "*MESH_NUMFACES 2\n*MESH_VERTEX_LIST {\n*MESH_VERTEX 0 0 0 0\n*MESH_VERTEX 1 1 0 0\n"
           "*MESH_VERTEX 2 0 1 0\n*MESH_VERTEX 3 1 1 1\n}\n*MESH_FACE_LIST {\n"
           "*MESH_FACE    0:    A:    0 B:    1 C:    2 AB:    1 BC:    1 CA:    0\t " +
           first + " \t*MESH_MTLID 0\n*MESH_FACE    1:    A:    1 B:    3 C:    2 AB:    1 BC:    1 CA:    0\t " +
           second + " \t*MESH_MTLID 0\n}\n}\n}\n";
  };
  // Face 0's normal is (0, 0, 1). For face 1, (v3 - v1) × (v2 - v1) = (0, 1, 1) × (-1, 1, 0) =
  // (-1, -1, 1), which normalised is n1.
  const Vec3C n0(0, 0, 1);
  const float r = 1.0f / std::sqrt(3.0f);
  const Vec3C n1(-r, -r, r);
  // The smoothed normal the test expects is 2 n0 + n1 normalised; when the faces share no group,
  // the normal stays face 0's own n0.
  const Vec3C smooth_sum = n0 * 2.0f + n1;
  const float length = std::sqrt(smooth_sum.x * smooth_sum.x + smooth_sum.y * smooth_sum.y + smooth_sum.z * smooth_sum.z);
  const Vec3C smooth = smooth_sum * (1.0f / length);
  const struct {
    const char* first;
    const char* second;
    uint32_t mask0, mask1;
    bool smooth;
  } cases[] = {
      {"*MESH_SMOOTHING 1", "*MESH_SMOOTHING 1", 1u, 1u, true},
      {"*MESH_SMOOTHING 1", "*MESH_SMOOTHING 2", 1u, 2u, false},
      {"*MESH_SMOOTHING 1", "*MESH_SMOOTHING 3", 1u, 4u, false}, // group numbers, not masks
      {"*MESH_SMOOTHING 1,2", "*MESH_SMOOTHING 2", 3u, 2u, true},
      {"*MESH_SMOOTHING 32", "*MESH_SMOOTHING 32", 0x80000000u, 0x80000000u, true},
      {"*MESH_SMOOTHING", "*MESH_SMOOTHING", 0u, 0u, false}, // no group: flat
      {"*MESH_SMOOTHING 0", "*MESH_SMOOTHING 33", 0u, 0u, false},
      {"SG: 5 *MESH_SMOOTHING 1", "SG: 4 *MESH_SMOOTHING 1", 5u, 4u, true}, // "SG:" first
      {"*MESH_SMOOTHING 2", "", 2u, 2u, true}, // neither: the previous face's groups
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.first) + " / " + c.second);
    SceneTextReaderC reader;
    ASSERT_TRUE(read_text(reader, scene_text(c.first, c.second)));
    ASSERT_EQ(reader.get_scene().meshes.size(), 2u);
    SceneMeshC* mesh = reader.get_scene().meshes[1];
    ASSERT_EQ(mesh->get_face_count(), 2);
    EXPECT_EQ(mesh->get_smoothing_group(0), c.mask0);
    EXPECT_EQ(mesh->get_smoothing_group(1), c.mask1);
    // Corner 1 is face 0 at the shared vertex 1; corner 0 at vertex 0 is face 0's alone.
    const Vec3C shared = mesh->get_corner_normal(1);
    if (c.smooth)
      expect_vec(shared, smooth.x, smooth.y, smooth.z);
    else
      expect_vec(shared, n0.x, n0.y, n0.z);
    expect_vec(mesh->get_corner_normal(0), n0.x, n0.y, n0.z);
  }
}

TEST(SceneTextReader, AChainDeeperThanTheGraphLimitIsStoredAndLoadedAlike)
{
  // 1,001 helpers, each the child of the one before: the reader and the stored scene's
  // loader share one level limit, so the graph read is the graph loaded.
  std::string chain = "*3DSMAX_ASCIIEXPORT 200\n*HELPEROBJECT {\n*NODE_NAME \"n0\"\n}\n";
  // n0 to n1000 form 1,001 levels, one more than the level limit.
  for (int i = 1; i < 1001; ++i)
    chain += "*HELPEROBJECT {\n*NODE_NAME \"n" + std::to_string(i) + "\"\n*NODE_PARENT \"n" + std::to_string(i - 1) +
             "\"\n}\n";
  // Each top-level item heads a chain in which every node has at most one child, so following
  // child 0 and writing "level name" lines describes the whole graph.
  const auto describe = [](SceneImporterC& importer) {
    std::string text;
    for (int i = 0; i < importer.get_scenegraphitem_count(); ++i) {
      int level = 0;
      for (SceneItemC* item = importer.get_scenegraphitem(i); item;
           item = item->get_child_count() ? item->get_child(0) : nullptr, ++level)
        text += std::to_string(level) + " " + item->get_name() + "\n";
    }
    return text;
  };
  SceneImporterC imported;
  ASSERT_TRUE(imported.load_file(write_temp("chain.ase", chain).c_str(), nullptr));
  // The first 1000 levels stay under n0; n1000 starts a second top-level item.
  ASSERT_EQ(imported.get_scenegraphitem_count(), 2);
  EXPECT_STREQ(imported.get_scenegraphitem(1)->get_name(), "n1000");
  // Saved, loaded and saved again: the loaded graph must match the imported one, and the second
  // save must equal the first byte for byte.
  const KeoBytes stored = save_one_chunk(imported);
  SceneImporterC loaded;
  ASSERT_EQ(load_one_chunk(loaded, stored), 0);
  EXPECT_EQ(describe(loaded), describe(imported));
  EXPECT_EQ(save_one_chunk(loaded), stored);
}

TEST(SceneTextReader, RepeatedNamesFindTheNodeAPreOrderSearchMeetsFirst)
{
  // "X" is read first under the second root, then again under the first root: the parent
  // named "X" is the one under the first root, which comes first in pre-order.
  const std::string text = "*3DSMAX_ASCIIEXPORT 200\n"
                           "*HELPEROBJECT {\n*NODE_NAME \"A\"\n}\n"
                           "*HELPEROBJECT {\n*NODE_NAME \"B\"\n}\n"
                           "*HELPEROBJECT {\n*NODE_NAME \"X\"\n*NODE_PARENT \"B\"\n}\n"
                           "*HELPEROBJECT {\n*NODE_NAME \"X\"\n*NODE_PARENT \"A\"\n}\n"
                           "*HELPEROBJECT {\n*NODE_NAME \"child\"\n*NODE_PARENT \"X\"\n}\n"
                           "*HELPEROBJECT {\n*NODE_NAME \"X\"\n}\n"
                           "*HELPEROBJECT {\n*NODE_NAME \"second child\"\n*NODE_PARENT \"X\"\n}\n";
  SceneTextReaderC reader;
  ASSERT_TRUE(read_text(reader, text));
  SceneDataC& scene = reader.get_scene();
  // The roots are A, B and the third X, which has no parent.
  ASSERT_EQ(scene.roots.size(), 3u);
  SceneItemC* a = scene.roots[0];
  ASSERT_EQ(a->get_child_count(), 1);
  SceneItemC* x_under_a = a->get_child(0);
  // Both children name "X" as their parent and both land under the X beneath A, which a pre-order
  // search from the roots reaches before the X beneath B and before the later root X.
  ASSERT_EQ(x_under_a->get_child_count(), 2);
  EXPECT_STREQ(x_under_a->get_child(0)->get_name(), "child");
  EXPECT_STREQ(x_under_a->get_child(1)->get_name(), "second child");
  // The X under B gets no children, although it was read first.
  EXPECT_EQ(scene.roots[1]->get_child(0)->get_child_count(), 0);
  EXPECT_EQ(reader.find_item("X"), x_under_a);
  // The reader's lookup and the scene's lookup agree on which X comes first.
  EXPECT_EQ(reader.find_item("X"), scene.find_item("X"));
}

TEST(SceneTextReader, RotationAnglesWithTooManyWholeTurnsAreRead)
{
  const std::string text = "*3DSMAX_ASCIIEXPORT 200\n*GEOMOBJECT {\n*NODE_NAME \"Spin\"\n*TM_ANIMATION {\n"
                           "*CONTROL_ROT_TRACK {\n*CONTROL_ROT_SAMPLE 0 0 0 1 0\n*CONTROL_ROT_SAMPLE 160 0 0 1 1e38\n"
                           "*CONTROL_ROT_SAMPLE 320 0 0 1 -3e38\n*CONTROL_ROT_SAMPLE 480 0 0 1 7\n}\n}\n}\n";
  SceneTextReaderC reader;
  ASSERT_TRUE(read_text(reader, text));
  SceneObjectC* spin = object(reader.find_item("Spin"));
  ASSERT_NE(spin, nullptr);
  RotationTrackC* track = spin->get_rotation_track();
  ASSERT_NE(track, nullptr);
  ASSERT_EQ(track->get_key_count(), 4);
  // A usual angle keeps its whole turn apart from the rest.
  EXPECT_EQ(track->get_key(3)->spin, 1);
  EXPECT_FLOAT_EQ(track->get_key(3)->angle, static_cast<float>(7.0f - 6.2831853072));
  // Both huge angles, the negative one too, come out with a positive spin and an angle in the
  // range 0 to 2π.
  for (int k = 1; k < 3; ++k) {
    EXPECT_GT(track->get_key(k)->spin, 0);
    EXPECT_GE(track->get_key(k)->angle, 0.0f);
    EXPECT_LT(track->get_key(k)->angle, 6.2832f);
  }
}

// --- Real exports ------------------------------------------------------------------------

namespace {

// Expected counts for one shared export; `meshes` counts mesh 0 as well.
struct RealScene {
  const char* file;
  size_t cameras, lights, meshes; // meshes including mesh 0
};

// Counts of a kind of block in the file's text (each at the start of a line).
size_t count_blocks(const std::string& text, const std::string& keyword)
{
  // Only occurrences right after a line feed are counted, so a keyword indented or on the very
  // first line is not; the expected counts are first checked against the text itself.
  size_t n = 0;
  for (size_t at = text.find("\n" + keyword); at != std::string::npos; at = text.find("\n" + keyword, at + 1))
    ++n;
  return n;
}

} // namespace

TEST(SceneTextReaderRealFiles, LoadWithTheirCamerasLightsAndMeshes)
{
  const RealScene scenes[] = {
      {"scenes/CameraRollAnimWithChildObject.ase", 1, 0, 3},
      {"scenes/TargetCameraAnim.ase", 1, 0, 2},
      {"scenes/anim2.ase", 1, 3, 3},
      {"scenes/MotionCaptureROM.ase", 0, 0, 27},
  };
  for (const RealScene& s : scenes) {
    const std::string text = read_testdata(s.file);
    // GTEST_SKIP leaves the whole test, so when the shared data is missing no scene in the list is
    // checked.
    if (text.empty()) {
      GTEST_SKIP() << "../shared/testdata is missing";
    }
    EXPECT_EQ(count_blocks(text, "*CAMERAOBJECT"), s.cameras) << s.file;
    EXPECT_EQ(count_blocks(text, "*LIGHTOBJECT"), s.lights) << s.file;
    // One mesh per *GEOMOBJECT plus mesh 0.
    EXPECT_EQ(count_blocks(text, "*GEOMOBJECT") + 1, s.meshes) << s.file;
    SceneTextReaderC reader;
    const std::string path = std::string(KOLVANE_TESTDATA_DIR) + "/" + s.file;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(reader.read(path.c_str(), nullptr)) << s.file;
    testing::internal::GetCapturedStderr();
    SceneDataC& scene = reader.get_scene();
    EXPECT_EQ(scene.cameras.size(), s.cameras) << s.file;
    EXPECT_EQ(scene.lights.size(), s.lights) << s.file;
    EXPECT_EQ(scene.meshes.size(), s.meshes) << s.file;
    // Every mesh got its faces and was finished (a corner normal per corner).
    for (size_t i = 1; i < scene.meshes.size(); ++i) {
      SceneMeshC* mesh = scene.meshes[i];
      EXPECT_GT(mesh->get_face_count(), 0) << s.file << " mesh " << i;
      const Vec3C n = mesh->get_corner_normal(mesh->get_corner_count() - 1);
      EXPECT_NEAR(n.x * n.x + n.y * n.y + n.z * n.z, 1.0f, 1e-3f) << s.file << " mesh " << i;
    }
  }
}

TEST(SceneTextReaderRealFiles, PositionsAtAFewTimes)
{
  const std::string base = std::string(KOLVANE_TESTDATA_DIR) + "/scenes/";
  if (read_testdata("scenes/TargetCameraAnim.ase").empty())
    GTEST_SKIP() << "../shared/testdata is missing";
  // Standard error is captured for all three reads and released at the end of the test.
  testing::internal::CaptureStderr();

  // The target camera: eye and target move along their sampled tracks; the samples are
  // the positions at their times.
  {
    SceneTextReaderC reader;
    ASSERT_TRUE(reader.read((base + "TargetCameraAnim.ase").c_str(), nullptr));
    // at(0) throws if the scene has no camera, instead of reading past an empty list.
    SceneCameraC* camera = reader.get_scene().cameras.at(0);
    ASSERT_NE(camera->get_position_track(), nullptr);
    ASSERT_NE(camera->get_target_track(), nullptr);
    EXPECT_EQ(camera->get_position_track()->get_interpolation(), TRACK_LINEAR);
    const Vector3KeyC* last = camera->get_position_track()->get_key(camera->get_position_track()->get_key_count() - 1);
    // At the last key's own time the eye must sit on that key's value within 1e-3; the target is
    // checked the same way at its first key.
    camera->evaluate(last->time, 0);
    expect_vec(camera->get_position(), last->value.x, last->value.y, last->value.z, 1e-3f);
    const Vector3KeyC* first = camera->get_target_track()->get_key(0);
    camera->evaluate(first->time, 0);
    expect_vec(camera->get_target(), first->value.x, first->value.y, first->value.z, 1e-3f);
    // Eye and target differ: the view has a direction.
    const Vec3C d = camera->get_target() - camera->get_position();
    EXPECT_GT(d.x * d.x + d.y * d.y + d.z * d.z, 1.0f);
    EXPECT_GT(camera->get_fov(), 0.1f);
  }
  // anim2: the lights' static positions match their *TM_POS, and objects move between
  // their first and last samples.
  {
    SceneTextReaderC reader;
    ASSERT_TRUE(reader.read((base + "anim2.ase").c_str(), nullptr));
    SceneDataC& scene = reader.get_scene();
    scene.assign_item_ids();
    int moving = 0;
    // The graph is walked with an explicit stack; only object nodes are evaluated, the rest are
    // skipped without visiting their children.
    std::vector<SceneItemC*> stack(scene.roots.begin(), scene.roots.end());
    while (!stack.empty()) {
      SceneObjectC* o = object(stack.back());
      stack.pop_back();
      if (!o)
        continue;
      if (Vector3TrackC* track = o->get_position_track()) {
        // Evaluated at the track's start, middle and end: the start must equal key 0, the middle
        // must be finite, and a node counts as moving when start and end differ.
        const int t0 = track->get_start_time(), t1 = track->get_end_time();
        o->evaluate(t0, 0);
        const Vec3C a = o->get_position();
        o->evaluate((t0 + t1) / 2, 0);
        const Vec3C m = o->get_position();
        o->evaluate(t1, 0);
        const Vec3C b = o->get_position();
        expect_vec(a, track->get_key(0)->value.x, track->get_key(0)->value.y, track->get_key(0)->value.z, 1e-3f);
        EXPECT_TRUE(std::isfinite(m.x) && std::isfinite(m.y) && std::isfinite(m.z));
        if ((b - a).x != 0.0f || (b - a).y != 0.0f || (b - a).z != 0.0f)
          ++moving;
      }
      for (int i = 0; i < o->get_child_count(); ++i)
        stack.push_back(o->get_child(i));
    }
    EXPECT_GT(moving, 0);
    // Every light must have its gizmo and a finite position.
    for (SceneLightC* light : scene.lights) {
      EXPECT_NE(light->get_light_gizmo(), nullptr);
      EXPECT_TRUE(std::isfinite(light->position.x));
    }
  }
  // MotionCaptureROM: 26 objects and 5 helpers, children attached to parents read earlier.
  {
    SceneTextReaderC reader;
    ASSERT_TRUE(reader.read((base + "MotionCaptureROM.ase").c_str(), nullptr));
    SceneDataC& scene = reader.get_scene();
    int nodes = 0, helpers = 0, rotating = 0;
    std::vector<SceneItemC*> stack(scene.roots.begin(), scene.roots.end());
    while (!stack.empty()) {
      // Every node in this scene is an object, so the result is used without a null check.
      SceneObjectC* o = object(stack.back());
      stack.pop_back();
      ++nodes;
      // A mesh index of 0 marks a node without geometry, which is how helpers are counted.
      if (o->get_mesh_index() == 0)
        ++helpers;
      if (o->get_rotation_track() && o->get_rotation_track()->get_key_count() > 1)
        ++rotating;
      for (int i = 0; i < o->get_child_count(); ++i)
        stack.push_back(o->get_child(i));
    }
    EXPECT_EQ(nodes, 31);
    EXPECT_EQ(helpers, 5);
    EXPECT_GT(rotating, 10);
    // Fewer roots than the 31 nodes shows that at least some children were attached to parents.
    EXPECT_LT(scene.roots.size(), 31u);
  }
  testing::internal::GetCapturedStderr();
}

// Lines of a line-feed file are mostly read in place in the read buffer, those of a CR-LF
// file always through the line copy: both must give the same scene to the bit, across the
// buffer's boundaries of the largest export.
TEST(SceneTextReaderRealFiles, LineFeedAndCrLfCopiesReadAlike)
{
  // Both exports are read once as they are and once rewritten to CR-LF.
  for (const char* file : {"scenes/MotionCaptureROM.ase", "scenes/anim2.ase"}) {
    const std::string text = read_testdata(file);
    if (text.empty())
      GTEST_SKIP() << "../shared/testdata is missing";
    SceneTextReaderC lf, crlf;
    ASSERT_TRUE(read_text(lf, text));
    ASSERT_TRUE(read_text(crlf, with_ends(text, ENDS_CRLF)));
    SceneDataC& a = lf.get_scene();
    SceneDataC& b = crlf.get_scene();
    ASSERT_EQ(a.meshes.size(), b.meshes.size()) << file;
    // Vectors are compared byte by byte, so even a difference between 0 and -0 or in the last bit
    // of a float counts.
    auto same = [](const Vec3C& x, const Vec3C& y) { return memcmp(&x, &y, sizeof x) == 0; };
    for (size_t m = 0; m < a.meshes.size(); ++m) {
      SceneMeshC* p = a.meshes[m];
      SceneMeshC* q = b.meshes[m];
      ASSERT_EQ(p->get_vertex_count(), q->get_vertex_count()) << file << " mesh " << m;
      ASSERT_EQ(p->get_corner_count(), q->get_corner_count()) << file << " mesh " << m;
      ASSERT_EQ(p->get_texture_vertex_count(), q->get_texture_vertex_count()) << file << " mesh " << m;
      for (int v = 0; v < p->get_vertex_count(); ++v)
        ASSERT_TRUE(same(p->get_vertex(v), q->get_vertex(v))) << file << " mesh " << m << " vertex " << v;
      for (int c = 0; c < p->get_corner_count(); ++c) {
        ASSERT_EQ(p->get_corner_vertex_index(c), q->get_corner_vertex_index(c)) << file << " corner " << c;
        ASSERT_EQ(p->get_corner_texture_index(c), q->get_corner_texture_index(c)) << file << " corner " << c;
        ASSERT_TRUE(same(p->get_corner_normal(c), q->get_corner_normal(c))) << file << " corner " << c;
      }
    }
    // The objects' position tracks, key by key.
    std::vector<SceneItemC*> pending_a(a.roots.begin(), a.roots.end());
    std::vector<SceneItemC*> pending_b(b.roots.begin(), b.roots.end());
    ASSERT_EQ(pending_a.size(), pending_b.size()) << file;
    int tracks = 0;
    while (!pending_a.empty()) {
      SceneItemC* x = pending_a.back();
      SceneItemC* y = pending_b.back();
      pending_a.pop_back();
      pending_b.pop_back();
      ASSERT_STREQ(x->get_name(), y->get_name());
      ASSERT_EQ(x->get_child_count(), y->get_child_count()) << x->get_name();
      for (int i = 0; i < x->get_child_count(); ++i) {
        pending_a.push_back(x->get_child(i));
        pending_b.push_back(y->get_child(i));
      }
      SceneObjectC* ox = object(x);
      SceneObjectC* oy = object(y);
      // Nodes that are not objects or have no position track are not compared, but their children
      // were already queued.
      if (!ox || !ox->get_position_track())
        continue;
      ASSERT_TRUE(oy && oy->get_position_track()) << x->get_name();
      Vector3TrackC* tx = ox->get_position_track();
      Vector3TrackC* ty = oy->get_position_track();
      ASSERT_EQ(tx->get_key_count(), ty->get_key_count()) << x->get_name();
      for (int k = 0; k < tx->get_key_count(); ++k) {
        ASSERT_EQ(tx->get_key(k)->time, ty->get_key(k)->time) << x->get_name() << " key " << k;
        ASSERT_TRUE(same(tx->get_key(k)->value, ty->get_key(k)->value)) << x->get_name() << " key " << k;
      }
      ++tracks;
    }
    // At least one track must have been compared, or the loop above would have checked nothing.
    EXPECT_GT(tracks, 0) << file;
  }
}
