// The scene importer: scene files read through the text reader, the information text and
// timing, the reload of a scene with the custom-attributes question, the references, and
// the scene stored in a document and loaded again (also cut and damaged).
#include "gizmos/CAGizmoC.h"
#include "importer/SceneImporterC.h"
#include "imports/ImageImportableC.h"
#include "imports/ImportContextC.h"
#include "imports/ImportHandleC.h"
#include "KeoTestSupport.h"
#include "model/SceneCameraC.h"
#include "model/SceneDataC.h"
#include "model/SceneItemC.h"
#include "model/SceneLightC.h"
#include "model/SceneMaterialC.h"
#include "objects/SceneObjectC.h"
#include "params/FileParameterC.h"
#include "params/FloatParameterC.h"
#include "TestImportableC.h"
#include "time/TimeBaseC.h"
#include "tracks/SceneTimeBase.h"

#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <unistd.h>

namespace {

const std::string DATA = std::string(KOLVANE_SOURCE_DIR) + "/tests/plugins/keo/data/";

std::string write_temp(const std::string& name, const std::string& text)
{
  const std::string path =
      testing::TempDir() + "keo_importer_" + std::to_string(getpid()) + "_" +
      testing::UnitTest::GetInstance()->current_test_info()->name() + "_" + name;
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// A scene file: one object with a one-triangle mesh, one target camera, and an object per
// extra name; every object gets a float custom attribute "glow" of the given value.
std::string scene_text(float glow, const std::vector<std::string>& extra = {})
{
  std::ostringstream out;
  out << "*3DSMAX_ASCIIEXPORT 200\n"
      << "*SCENE {\n *SCENE_FIRSTFRAME 0\n *SCENE_LASTFRAME 100\n *SCENE_FRAMESPEED 30\n"
      << " *SCENE_TICKSPERFRAME 160\n}\n";
  std::vector<std::string> names(1, "Box");
  names.insert(names.end(), extra.begin(), extra.end());
  for (const std::string& name : names) {
    out << "*GEOMOBJECT {\n *NODE_NAME \"" << name << "\"\n"
        << " *MESH {\n  *MESH_NUMVERTEX 3\n  *MESH_NUMFACES 1\n"
        << "  *MESH_VERTEX_LIST {\n   *MESH_VERTEX 0 0.0 0.0 0.0\n   *MESH_VERTEX 1 1.0 0.0 0.0\n"
        << "   *MESH_VERTEX 2 0.0 1.0 0.0\n  }\n"
        << "  *MESH_FACE_LIST {\n   *MESH_FACE 0: A: 0 B: 1 C: 2 AB: 1 BC: 1 CA: 1 *MESH_SMOOTHING 1\n  }\n }\n"
        << " *CUSTOM_ATTRIBUTES {\n  *CA_NAME \"glow\" {\n   *CA_TYPE \"TYPE_FLOAT\"\n   *CA_VALUE " << glow
        << "\n  }\n }\n}\n";
  }
  out << "*CAMERAOBJECT {\n *NODE_NAME \"Camera01\"\n *CAMERA_TYPE Target\n"
      << " *NODE_TM {\n  *NODE_NAME \"Camera01\"\n  *TM_POS 0.0 -100.0 0.0\n }\n"
      << " *CAMERA_SETTINGS {\n  *CAMERA_NEAR 1.0\n  *CAMERA_FAR 1000.0\n  *CAMERA_FOV 0.78\n }\n}\n";
  return out.str();
}

// An image of the test's own: only its family matters here (texture attributes accept images).
class NoPixelsImageC : public TestImportableC<ImageImportableC> {
public:
  ObjectRootC* create() override { return new NoPixelsImageC(); }
  DataObjectC* create(DataObjectC*) override { return new NoPixelsImageC(); }
  const char* get_filename() override { return "image"; }
  ClassIdentC get_class_id() override { return ClassIdentC(0x7E57, 3); }
  const char* get_class_name() override { return "image"; }
  float get_width() override { return 1.0f; }
  float get_height() override { return 1.0f; }
  int get_texture_width() override { return 1; }
  int get_texture_height() override { return 1; }
  int get_pitch() override { return 4; }
  int get_bits_per_pixel() override { return 32; }
  void* get_pixels() override { return nullptr; }
  void bind_texture(GraphicsDriverC*, int) override {}
};

// An import context of the test's own: one image handle for every file, and a fixed answer
// to the reload question, counting the questions.
class AnsweringContextC : public ImportContextC {
public:
  explicit AnsweringContextC(int answer, bool remember = false) : m_answer(answer), m_remember(remember)
  {
    handle.set_importable(&image);
  }
  ~AnsweringContextC() override { handle.set_importable(nullptr); }
  ImportHandleC* get_file_handle(const char*, SuperClassIdent, ClassIdentC) override { return &handle; }
  bool can_show_message_boxes() override { return false; }
  int ask_reload_attributes(bool* remember) override
  {
    ++questions;
    *remember = m_remember;
    return m_answer;
  }
  NoPixelsImageC image;
  ImportHandleC handle;
  int questions = 0;

private:
  int m_answer;
  bool m_remember;
};

class SceneImporterTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    SceneImporterC::set_stored_reload_answer(-1);
    testing::internal::CaptureStderr();
  }
  void TearDown() override
  {
    testing::internal::GetCapturedStderr();
    SceneImporterC::set_stored_reload_answer(-1);
    reset_scene_time_base();
  }
};

float glow_of(SceneImporterC& importer, const char* name)
{
  SceneItemC* item = importer.get_scene()->find_item(name);
  if (!item || item->find_custom_attribute("glow") < 0)
    return -1.0f;
  ParameterC* parameter = item->get_custom_attribute(item->find_custom_attribute("glow"));
  return static_cast<FloatParameterC*>(parameter)->get_value(0);
}

// Every graph item in pre-order: name, kind, object kind, id, mesh and material index,
// number of children.
std::string describe_graph(SceneImporterC& importer)
{
  std::ostringstream out;
  std::vector<std::pair<SceneItemC*, int>> stack;
  for (int i = importer.get_scenegraphitem_count() - 1; i >= 0; --i)
    stack.push_back({importer.get_scenegraphitem(i), 0});
  while (!stack.empty()) {
    auto [item, level] = stack.back();
    stack.pop_back();
    out << std::string(static_cast<size_t>(level), ' ') << item->get_name() << " kind " << item->get_kind() << "/"
        << int(item->get_object_kind()) << " id " << item->get_id();
    if (item->get_kind() == SCENE_KIND_OBJECT) {
      SceneObjectC* object = static_cast<SceneObjectC*>(item);
      out << " mesh " << object->get_mesh_index() << " material " << object->get_material_index();
    }
    out << " children " << item->get_child_count() << "\n";
    for (int i = item->get_child_count() - 1; i >= 0; --i)
      stack.push_back({item->get_child(i), level + 1});
  }
  return out.str();
}

int graph_depth(SceneItemC* item)
{
  int deepest = 0;
  std::vector<std::pair<SceneItemC*, int>> stack(1, {item, 1});
  while (!stack.empty()) {
    auto [current, level] = stack.back();
    stack.pop_back();
    deepest = std::max(deepest, level);
    for (int i = 0; i < current->get_child_count(); ++i)
      stack.push_back({current->get_child(i), level + 1});
  }
  return deepest;
}

} // namespace

TEST_F(SceneImporterTest, InformationTimingAndQueries)
{
  SceneImporterC importer;
  EXPECT_STREQ(importer.get_info(), "0 nodes, 1 meshes, 0 cameras, 0 materials, 0 lights");
  ASSERT_TRUE(importer.load_file(write_temp("one.keo", scene_text(0.5f)).c_str(), nullptr));
  // The camera node counts as a root, mesh 0 as a mesh.
  EXPECT_STREQ(importer.get_info(), "2 nodes, 2 meshes, 1 cameras, 0 materials, 0 lights");
  EXPECT_STREQ(importer.get_class_name(), "KEO 3D Scene");
  EXPECT_EQ(importer.get_class_id(), CID_KEO_SCENE_IMPORT);
  EXPECT_EQ(importer.get_super_class_id(), SuperClassIdent(0x2000000));
  EXPECT_EQ(importer.get_default_effect(), CID_KEO_PLAYER);

  // 100 frames at 30 per second with 2048 ticks per second.
  TimeBaseC time_base(120, 4, 0);
  EXPECT_EQ(importer.get_duration(&time_base), 6826);
  EXPECT_EQ(importer.get_start_label(&time_base), 0.0f);
  EXPECT_EQ(importer.get_end_label(&time_base), 100.0f);
  int speed = 0, ticks = 0, first = -1, last = 0;
  importer.get_time_parameters(speed, ticks, first, last);
  EXPECT_EQ(speed, 30);
  EXPECT_EQ(ticks, 160);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(last, 100);

  // Ids in pre-order, the importer's scene as owner; out-of-range queries.
  EXPECT_EQ(importer.get_scenegraphitem(0)->get_id(), 0);
  EXPECT_EQ(importer.get_scenegraphitem(1)->get_id(), 1);
  EXPECT_EQ(importer.get_scenegraphitem(0)->get_owner(), importer.get_scene());
  EXPECT_EQ(importer.get_scenegraphitem(2), nullptr);
  EXPECT_EQ(importer.get_camera(1), nullptr);
  EXPECT_EQ(importer.get_camera(-1), nullptr);
  EXPECT_EQ(importer.get_material(0), nullptr);
  EXPECT_EQ(importer.get_light(0), nullptr);
  EXPECT_EQ(importer.get_geometry(7), importer.get_geometry(0));
  EXPECT_EQ(importer.get_reference_file(0), nullptr);

  // A file that cannot be opened keeps the scene.
  EXPECT_FALSE(importer.load_file("/nonexistent/scene.keo", nullptr));
  EXPECT_STREQ(importer.get_info(), "2 nodes, 2 meshes, 1 cameras, 0 materials, 0 lights");
}

TEST_F(SceneImporterTest, ReloadKeepsEditedAttributesOfItemsFoundAgainUnlessTheFileIsChosen)
{
  const std::string first = write_temp("first.keo", scene_text(0.5f, {"Old"}));
  const std::string second = write_temp("second.keo", scene_text(0.25f, {"New"}));

  SceneImporterC importer;
  AnsweringContextC keep(RELOAD_KEEP_ATTRIBUTES);
  ASSERT_TRUE(importer.load_file(first.c_str(), &keep));
  // A first load never asks.
  EXPECT_EQ(keep.questions, 0);
  SceneItemC* box = importer.get_scene()->find_item("Box");
  ASSERT_NE(box, nullptr);
  static_cast<FloatParameterC*>(box->get_custom_attribute(0))->set_val(0, 0.875f);

  ASSERT_TRUE(importer.load_file(second.c_str(), &keep));
  EXPECT_EQ(keep.questions, 1);
  EXPECT_FLOAT_EQ(glow_of(importer, "Box"), 0.875f); // kept the edited value
  EXPECT_FLOAT_EQ(glow_of(importer, "New"), 0.25f);  // new in the file: the file's
  EXPECT_EQ(importer.get_scene()->find_item("Old"), nullptr);

  AnsweringContextC from_file(RELOAD_ATTRIBUTES_FROM_FILE);
  ASSERT_TRUE(importer.load_file(second.c_str(), &from_file));
  EXPECT_FLOAT_EQ(glow_of(importer, "Box"), 0.25f);

  // "Do not ask next time": the answer stays for every importer of the module.
  AnsweringContextC remembering(RELOAD_ATTRIBUTES_FROM_FILE, true);
  static_cast<FloatParameterC*>(importer.get_scene()->find_item("Box")->get_custom_attribute(0))->set_val(0, 0.75f);
  ASSERT_TRUE(importer.load_file(first.c_str(), &remembering));
  EXPECT_EQ(SceneImporterC::get_stored_reload_answer(), RELOAD_ATTRIBUTES_FROM_FILE);
  ASSERT_TRUE(importer.load_file(second.c_str(), &keep));
  EXPECT_EQ(keep.questions, 1);
  EXPECT_FLOAT_EQ(glow_of(importer, "Box"), 0.25f);

  // Without anyone to ask (and nothing stored) the edited attributes stay.
  SceneImporterC::set_stored_reload_answer(-1);
  static_cast<FloatParameterC*>(importer.get_scene()->find_item("Box")->get_custom_attribute(0))->set_val(0, 0.125f);
  ASSERT_TRUE(importer.load_file(first.c_str(), nullptr));
  EXPECT_FLOAT_EQ(glow_of(importer, "Box"), 0.125f);
}

TEST_F(SceneImporterTest, ReferencesAreTheMaterialTexturesAndAttributeFiles)
{
  // nodes.keo: the "Atx" material (index 1) is used by warp->Wave01; animation.keo holds a
  // texture attribute with a file.
  AnsweringContextC context(RELOAD_KEEP_ATTRIBUTES);
  SceneImporterC nodes;
  ASSERT_TRUE(nodes.load_file((DATA + "nodes.keo").c_str(), &context));
  ASSERT_GE(nodes.get_reference_file_count(), 1);
  for (int i = 0; i < nodes.get_reference_file_count(); ++i)
    EXPECT_EQ(nodes.get_reference_file(i), &context.handle);
  EXPECT_EQ(nodes.get_reference_file(nodes.get_reference_file_count()), nullptr);

  SceneImporterC attributes;
  ASSERT_TRUE(attributes.load_file((DATA + "animation.keo").c_str(), &context));
  ASSERT_EQ(attributes.get_reference_file_count(), 2); // "image" and "missing" both resolve here
  EXPECT_EQ(attributes.get_reference_file(1), &context.handle);
}

TEST_F(SceneImporterTest, StoredSceneReproducesGraphIdsAndMeshIndices)
{
  for (const char* name : {"cube.keo", "nodes.keo", "groups.keo", "morph.keo", "animation.keo"}) {
    SCOPED_TRACE(name);
    SceneImporterC importer;
    ASSERT_TRUE(importer.load_file((DATA + name).c_str(), nullptr));
    const KeoBytes stored = save_one_chunk(importer);

    SceneImporterC loaded;
    ASSERT_EQ(load_one_chunk(loaded, stored), 0);
    EXPECT_STREQ(loaded.get_filename(), importer.get_filename());
    EXPECT_STREQ(loaded.get_info(), importer.get_info());
    EXPECT_EQ(describe_graph(loaded), describe_graph(importer));
    EXPECT_EQ(save_one_chunk(loaded), stored);
  }
  // The chunk layout: header, then cameras, materials, meshes from 1 on, lights, the graph.
  SceneImporterC cube;
  ASSERT_TRUE(cube.load_file((DATA + "cube.keo").c_str(), nullptr));
  const std::vector<std::pair<uint32_t, uint32_t>> expected = {
      {0x1000, 1}, {0x3000, 1}, {0x5000, 1}, {0x7000, 1}, {0x4000, 1}, {0x2000, 2}, {0x6000, 1}};
  EXPECT_EQ(one_chunk_children(save_one_chunk(cube)), expected);
}

TEST_F(SceneImporterTest, CutOrDamagedStoredScenesLoadWithAnErrorAndNoCrash)
{
  SceneImporterC importer;
  ASSERT_TRUE(importer.load_file((DATA + "nodes.keo").c_str(), nullptr));
  const KeoBytes stored = save_one_chunk(importer);
  for (size_t size = 0; size < stored.size(); ++size) {
    SceneImporterC loaded;
    EXPECT_NE(load_one_chunk(loaded, stored, size), 0) << "cut at " << size;
    loaded.get_info();
    save_one_chunk(loaded);
  }
  // Every byte set to 0xFF in turn: whatever loads is a sound scene.
  for (size_t i = 22; i < stored.size(); ++i) {
    KeoBytes damaged = stored;
    damaged[i] = 0xFF;
    SceneImporterC loaded;
    load_one_chunk(loaded, damaged);
    loaded.get_info();
    loaded.get_reference_file_count();
    save_one_chunk(loaded);
  }
}

TEST_F(SceneImporterTest, GraphsNestedThousandsDeepBecomeRootsBelowTheDepthLimit)
{
  // 5000 objects, each stored as the child of the one before.
  ChunkWriterC writer;
  writer.open_memory(DOCUMENT_SIGNATURE, DOCUMENT_SIGNATURE_LENGTH);
  writer.begin_chunk(0x100, 1);
  const int count = 5000;
  for (int i = 0; i < count; ++i) {
    writer.begin_chunk(0x2000, 2);
    writer.write_u8(0);
    writer.write_i32(i - 1);
    writer.write_i32(i);
    SceneObjectC object;
    object.set_name(("Node" + std::to_string(i)).c_str());
    object.save(&writer);
    writer.end_chunk();
  }
  writer.end_chunk();
  writer.close();
  SceneImporterC importer;
  ASSERT_EQ(load_one_chunk(importer, writer.get_data()), 0);
  int items = 0;
  for (int i = 0; i < importer.get_scenegraphitem_count(); ++i) {
    EXPECT_LE(graph_depth(importer.get_scenegraphitem(i)), SceneImporterC::MAX_GRAPH_DEPTH);
    std::vector<SceneItemC*> stack(1, importer.get_scenegraphitem(i));
    while (!stack.empty()) {
      SceneItemC* item = stack.back();
      stack.pop_back();
      ++items;
      for (int c = 0; c < item->get_child_count(); ++c)
        stack.push_back(item->get_child(c));
    }
  }
  EXPECT_EQ(items, count);
  EXPECT_EQ(importer.get_scenegraphitem_count(), count / SceneImporterC::MAX_GRAPH_DEPTH);
  EXPECT_EQ(importer.find_parent(4999)->get_name(), std::string("Node4999"));
  EXPECT_EQ(importer.find_parent(5000), nullptr);
  // Saved again in the same order.
  SceneImporterC again;
  ASSERT_EQ(load_one_chunk(again, save_one_chunk(importer)), 0);
  EXPECT_EQ(describe_graph(again), describe_graph(importer));
}

namespace {

// A context that asks for scene additions and keeps the importer's notes.
class AddingContextC : public ImportContextC {
public:
  explicit AddingContextC(int additions) : m_additions(additions) {}
  ImportHandleC* get_file_handle(const char*, SuperClassIdent, ClassIdentC) override { return nullptr; }
  bool can_show_message_boxes() override { return false; }
  int ask_reload_attributes(bool*) override { return RELOAD_KEEP_ATTRIBUTES; }
  int get_scene_additions() override { return m_additions; }
  void add_note(const char* text) override { notes += std::string(text) + "\n"; }
  std::string notes;

private:
  int m_additions;
};

// One triangle (0..1 in x and y) that a linear position track moves from x 0 to x 100 over
// frames 0 to 10, and a child triangle placed 20 above it; no camera, material or light,
// unless `light` adds one.
std::string moving_scene(bool light)
{
  std::ostringstream out;
  out << "*3DSMAX_ASCIIEXPORT 200\n*SCENE {\n *SCENE_FIRSTFRAME 0\n *SCENE_LASTFRAME 10\n"
      << " *SCENE_FRAMESPEED 30\n *SCENE_TICKSPERFRAME 160\n}\n";
  for (const char* name : {"Mover", "Rider"}) {
    out << "*GEOMOBJECT {\n *NODE_NAME \"" << name << "\"\n"
        << (std::string(name) == "Rider" ? " *NODE_PARENT \"Mover\"\n" : "")
        << " *NODE_TM {\n  *TM_POS 0.0 0.0 " << (std::string(name) == "Rider" ? "20.0" : "0.0")
        << "\n  *TM_ROTAXIS 0.0 0.0 1.0\n  *TM_ROTANGLE 0.0\n  *TM_SCALE 1.0 1.0 1.0\n }\n"
        << " *MESH {\n  *MESH_NUMVERTEX 3\n  *MESH_NUMFACES 1\n"
        << "  *MESH_VERTEX_LIST {\n   *MESH_VERTEX 0 0.0 0.0 0.0\n   *MESH_VERTEX 1 1.0 0.0 0.0\n"
        << "   *MESH_VERTEX 2 0.0 1.0 0.0\n  }\n"
        << "  *MESH_FACE_LIST {\n   *MESH_FACE 0: A: 0 B: 1 C: 2 AB: 1 BC: 1 CA: 1 *MESH_SMOOTHING 1\n  }\n }\n";
    if (std::string(name) == "Mover")
      out << " *TM_ANIMATION {\n  *NODE_NAME \"Mover\"\n  *CONTROL_POS_LINEAR {\n"
          << "   *CONTROL_POS_KEY 0 0.0 0.0 0.0\n   *CONTROL_POS_KEY 1600 100.0 0.0 0.0\n  }\n }\n";
    out << "}\n";
  }
  if (light)
    out << "*LIGHTOBJECT {\n *NODE_NAME \"Omni01\"\n *NODE_TM {\n  *TM_POS 0.0 0.0 50.0\n }\n"
        << " *LIGHT_SETTINGS {\n  *LIGHT_COLOR 1.0 1.0 1.0\n  *LIGHT_INTENS 1.0\n }\n}\n";
  return out.str();
}

} // namespace

TEST_F(SceneImporterTest, AskedForAdditionsFrameTheWholeAnimationAndAreStoredLikeTheScene)
{
  const std::string file = write_temp("moving.keo", moving_scene(false));
  struct Case {
    int additions;
    bool scene_light;
    const char* info;
  };
  const Case cases[] = {
      {0, false, "1 nodes, 3 meshes, 0 cameras, 0 materials, 0 lights"},
      // The camera's node is a new root.
      {SCENE_ADD_CAMERA, false, "2 nodes, 3 meshes, 1 cameras, 0 materials, 0 lights"},
      {SCENE_ADD_CAMERA | SCENE_ADD_LIGHT | SCENE_ADD_MATERIAL, false,
       "2 nodes, 3 meshes, 1 cameras, 1 materials, 1 lights"},
      // A scene with a light of its own gets no second one.
      {SCENE_ADD_LIGHT, true, "1 nodes, 3 meshes, 0 cameras, 0 materials, 1 lights"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.additions);
    AddingContextC context(c.additions);
    SceneImporterC importer;
    ASSERT_TRUE(importer.load_file(c.scene_light ? write_temp("lit.keo", moving_scene(true)).c_str() : file.c_str(),
                                   &context));
    EXPECT_STREQ(c.info, importer.get_info());
    if (c.scene_light) {
      EXPECT_NE(std::string::npos, context.notes.find("no light added: the scene has 1")) << context.notes;
    }
    if (!(c.additions & SCENE_ADD_CAMERA))
      continue;
    SceneCameraC* camera = importer.get_camera(0);
    ASSERT_NE(camera, nullptr);
    EXPECT_STREQ("Framing Camera", camera->get_name());
    // The box runs from the mover's first place to its last, the rider 20 above it: x 0 to
    // 101, y 0 to 1, z 0 to 20.
    EXPECT_NEAR(50.5f, camera->get_target().x, 0.01f);
    EXPECT_NEAR(0.5f, camera->get_target().y, 0.01f);
    EXPECT_NEAR(10.0f, camera->get_target().z, 0.01f);
    const Vec3C sight = camera->get_position() - camera->get_target();
    EXPECT_GT(sight.length(), 100.0f);
    EXPECT_LT(sight.y, 0.0f);
    EXPECT_GT(sight.z, 0.0f);
    EXPECT_LT(camera->get_near() + 1.0f, sight.length() - 51.0f);
    EXPECT_GT(camera->get_far(), sight.length() + 51.0f);
    if (c.additions & SCENE_ADD_LIGHT) {
      ASSERT_NE(importer.get_light(0), nullptr);
      EXPECT_STREQ("Framing Light", importer.get_light(0)->get_name());
      EXPECT_EQ(camera->get_position(), importer.get_light(0)->position);
    }
    // Stored and loaded again like any scene.
    SceneImporterC loaded;
    ASSERT_EQ(load_one_chunk(loaded, save_one_chunk(importer)), 0);
    EXPECT_STREQ(importer.get_info(), loaded.get_info());
    EXPECT_EQ(describe_graph(loaded), describe_graph(importer));
  }
}
