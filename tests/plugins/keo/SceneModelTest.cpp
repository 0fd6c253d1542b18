// The scene data model: mesh normals with smoothing groups, vertex arrays, items in the
// graph, evaluation, world positions and the stored records of every item kind.
#include "gizmos/CAGizmoC.h"
#include "gizmos/LightGizmoC.h"
#include "imports/ImportHandleC.h"
#include "KeoTestSupport.h"
#include "model/CameraNodeC.h"
#include "model/MorphTrackC.h"
#include "model/SceneCameraC.h"
#include "model/SceneDataC.h"
#include "model/SceneLightC.h"
#include "model/SceneMaterialC.h"
#include "model/SceneMeshC.h"
#include "objects/SceneObjectC.h"
#include "objects/SceneObjectFactory.h"
#include "objects/SpecialObjectC.h"
#include "params/FloatParameterC.h"
#include "tracks/FloatTrackC.h"
#include "tracks/RotationTrackC.h"
#include "tracks/Vector3TrackC.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <gtest/gtest.h>
#include <sstream>

namespace {

// True when each component of a and b differs by at most the tolerance; the default of 1e-4
// absorbs rounding from normalize, and callers widen it where values come from a text file.
bool near_vec(const Vec3C& a, const Vec3C& b, float tolerance = 1e-4f)
{
  return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance && std::fabs(a.z - b.z) <= tolerance;
}

// Two triangles folded along the x axis: face 0 in the xy plane (normal +z), face 1 in the
// xz plane (normal -y), sharing vertices 0 and 1.
SceneMeshC* folded_mesh(SceneMeshC* mesh, int group0, int group1)
{
  // Vertices 0 and 1 lie on the fold line and are shared by both faces; vertex 2 belongs only to
  // face 0 and vertex 3 only to face 1.
  mesh->add_vertex(Vec3C(0, 0, 0));
  mesh->add_vertex(Vec3C(1, 0, 0));
  mesh->add_vertex(Vec3C(0, 1, 0));
  mesh->add_vertex(Vec3C(0, 0, 1));
  mesh->add_face(0, 1, 2);
  mesh->add_face(0, 1, 3);
  // A negative group0 adds no smoothing groups at all, which is the mesh's no-groups case;
  // otherwise face 0 gets group0 and face 1 gets group1.
  if (group0 >= 0) {
    mesh->add_smoothing_group(static_cast<uint32_t>(group0));
    mesh->add_smoothing_group(static_cast<uint32_t>(group1));
  }
  // finish must come after all faces and groups are added, since the face and corner normals read
  // below are only there after it.
  mesh->finish();
  return mesh;
}

// Face 0 of (0,1,2) has normal (1,0,0)x(0,1,0) = +z and face 1 of (0,1,3) has (1,0,0)x(0,0,1) =
// -y, so each blended corner is a weighted sum of just these two.
TEST(SceneMesh, SmoothingGroupsDecideWhichFacesBlend)
{
  const Vec3C up(0, 0, 1), side(0, -1, 0);
  // A blended corner counts its own face twice: (own + own + other).
  const Vec3C blended0 = Vec3C(0, -1, 2).normalize(), blended1 = Vec3C(0, -2, 1).normalize();
  // corner0_face0 is corner 0 and corner0_face1 is corner 3, both at vertex 0; corner2 is vertex
  // 2, which only face 0 uses, so it always comes out as its own face's normal.
  const struct {
    int g0, g1;
    Vec3C corner0_face0, corner0_face1, corner2;
  } cases[] = {
      {1, 1, blended0, blended1, up},  // same group: shared corners blend
      {1, 2, up, side, up},            // no common bit: no blending
      {3, 2, blended0, blended1, up},  // one common bit is enough
      {0, 1, up, side, up},            // group 0 stays flat, and face 1 does not take it in
      {-1, -1, blended0, blended1, up} // no smoothing groups: everything blends
  };
  // Case 0/1 traced: group 0 shares no bit even with itself, so corner 0 keeps +z alone; face 1
  // (group 1) takes its own normal twice but not face 0, since 1 & 0 = 0, giving -y.
  for (const auto& c : cases) {
    SceneMeshC mesh;
    folded_mesh(&mesh, c.g0, c.g1);
    EXPECT_TRUE(near_vec(mesh.get_face_normal(0), up));
    EXPECT_TRUE(near_vec(mesh.get_face_normal(1), side));
    EXPECT_TRUE(near_vec(mesh.get_corner_normal(0), c.corner0_face0)) << c.g0 << "/" << c.g1;
    EXPECT_TRUE(near_vec(mesh.get_corner_normal(3), c.corner0_face1)) << c.g0 << "/" << c.g1;
    // Vertex 2 has only face 0, so its normal is +z counted twice, which normalizes to +z in every
    // case.
    EXPECT_TRUE(near_vec(mesh.get_corner_normal(2), c.corner2));
  }
  SceneMeshC plain;
  folded_mesh(&plain, -1, -1);
  // Without smoothing groups every face reads as all 32 bits set, so it shares a bit with every
  // other face and all faces at a vertex blend.
  EXPECT_EQ(plain.get_smoothing_group(0), 0xFFFFFFFFu);
  // The own face counts twice: three faces in one group, two of them coplanar.
  SceneMeshC three;
  three.add_vertex(Vec3C(0, 0, 0));
  three.add_vertex(Vec3C(1, 0, 0));
  three.add_vertex(Vec3C(0, 1, 0));
  three.add_vertex(Vec3C(0, 0, 1));
  three.add_vertex(Vec3C(-1, 0, 0));
  // Faces 0 and 1 are both +z ((0,1,0)x(-1,0,0) = (0,0,1) for face 1) and face 2 is -y; all three
  // meet at vertex 0 and share group 1.
  three.add_face(0, 1, 2); // +z
  three.add_face(0, 2, 4); // +z
  three.add_face(0, 1, 3); // -y
  for (int i = 0; i < 3; ++i)
    three.add_smoothing_group(1);
  three.finish();
  // Corner 0 of face 2: own normal twice plus +z twice.
  EXPECT_TRUE(near_vec(three.get_corner_normal(6), Vec3C(0, -2, 2).normalize()));
  // Corner 0 of face 0: own normal twice, the other +z face and -y: (0, -1, 3).
  EXPECT_TRUE(near_vec(three.get_corner_normal(0), Vec3C(0, -1, 3).normalize()));
}

TEST(SceneMesh, RealBoxGetsTheNormalsItsExporterWrote)
{
  // The mesh is read from the exporter's own text, so the expected normals are the ones the file
  // lists after each mesh's faces.
  const std::string text = read_testdata("scenes/anim2.ase");
  if (text.empty())
    GTEST_SKIP() << "scenes/anim2.ase of the shared test material is missing";
  std::istringstream lines(text);
  std::string line;
  SceneMeshC mesh;
  std::vector<Vec3C> expected;
  while (std::getline(lines, line)) {
    int index, a, b, c, group;
    float x, y, z;
    // The sscanf patterns are tried in order and each matches only lines starting with its own
    // tag, so vertex, face and normal lines never mix.
    if (std::sscanf(line.c_str(), " *MESH_VERTEX %d %f %f %f", &index, &x, &y, &z) == 4)
      mesh.add_vertex(Vec3C(x, y, z));
    else if (std::sscanf(line.c_str(), " *MESH_FACE %d: A: %d B: %d C: %d", &index, &a, &b, &c) == 4) {
      mesh.add_face(static_cast<uint32_t>(a), static_cast<uint32_t>(b), static_cast<uint32_t>(c));
      const char* sg = std::strstr(line.c_str(), "*MESH_SMOOTHING");
      ASSERT_TRUE(sg && std::sscanf(sg, "*MESH_SMOOTHING %d", &group) == 1);
      // The file gives a smoothing group number; the mesh takes a bit mask, so group n becomes bit
      // n.
      mesh.add_smoothing_group(1u << group);
    } else if (std::sscanf(line.c_str(), " *MESH_VERTEXNORMAL %d %f %f %f", &index, &x, &y, &z) == 4)
      expected.emplace_back(x, y, z);
    else if (line.find("*MESH_NORMALS") == std::string::npos && !expected.empty() && line.find('}') != std::string::npos)
      break; // the first mesh only
  }
  // Twelve triangles are the box's six sides; finish only runs once the whole first mesh is in.
  ASSERT_EQ(mesh.get_face_count(), 12);
  mesh.finish();
  // The file lists one normal per face corner, so 12 faces give 36 expected normals in corner
  // order.
  ASSERT_EQ(static_cast<int>(expected.size()), mesh.get_corner_count());
  for (int corner = 0; corner < mesh.get_corner_count(); ++corner)
    EXPECT_TRUE(near_vec(mesh.get_corner_normal(corner), expected[static_cast<size_t>(corner)], 1e-3f)) << corner;
}

// Corner normals against the rule written out plainly: the face's normal plus every face
// at the corner's vertex whose group shares a bit with the corner's face, summed in corner
// order; for meshes with compact vertex indices and with far-flung ones (both ways of
// grouping corners by vertex), faces without groups and mixed groups.
TEST(SceneMesh, CornerNormalsFollowThePlainRule)
{
  // A fixed seed keeps every round the same on each run, so a failing round and corner can be
  // found again.
  std::mt19937 random(7);
  for (int round = 0; round < 12; ++round) {
    SceneMeshC mesh;
    // At least 5 vertices and at most 44; coordinates are whole numbers divided by 7, 3 and 5 so
    // they seldom fall exactly on a plane.
    const int vertices = 5 + static_cast<int>(random() % 40);
    for (int v = 0; v < vertices; ++v)
      mesh.add_vertex(Vec3C(static_cast<float>(random() % 100) / 7.0f, static_cast<float>(random() % 100) / 3.0f,
                            static_cast<float>(random() % 100) / 5.0f));
    // With 10 to 89 faces on at most 44 vertices, most vertices are shared by several faces and
    // some faces repeat a vertex.
    const int faces = 10 + static_cast<int>(random() % 80);
    // Every third round names vertices far past the list (they read as vertex 0's value).
    const uint32_t far = round % 3 == 2 ? 1000000u : 0u;
    // Rounds 2, 5, 8 and 11 add 1000000 to about a quarter of the indices, giving far-flung
    // indices that the mesh must still group by their exact value.
    for (int f = 0; f < faces; ++f) {
      uint32_t corner[3];
      for (uint32_t& c : corner)
        c = static_cast<uint32_t>(random() % static_cast<uint32_t>(vertices)) + (random() % 4 == 0 ? far : 0u);
      mesh.add_face(corner[0], corner[1], corner[2]);
      // Rounds 3, 7 and 11 add no groups; elsewhere groups are 0 to 7, so group 0 faces and groups
      // with one, two or three bits all occur.
      if (round % 4 != 3)
        mesh.add_smoothing_group(static_cast<uint32_t>(random() % 8));
    }
    mesh.finish();
    // Face normals (zero for faces that repeat a vertex) as Vec3C computes them, to the bit.
    for (int f = 0; f < faces; ++f) {
      // Vertices are taken through the stored corner indices, so a far-flung index yields whatever
      // get_vertex gives it, the same value the mesh used.
      const Vec3C a = mesh.get_vertex(static_cast<int>(mesh.get_corner_vertex_index(f * 3)));
      const Vec3C b = mesh.get_vertex(static_cast<int>(mesh.get_corner_vertex_index(f * 3 + 1)));
      const Vec3C c = mesh.get_vertex(static_cast<int>(mesh.get_corner_vertex_index(f * 3 + 2)));
      const Vec3C want = (b - a).cross(c - a).normalize();
      const Vec3C got = mesh.get_face_normal(f);
      // Comparing the raw bytes requires the mesh to compute the face normal with exactly this
      // subtraction, cross and normalize order.
      ASSERT_EQ(memcmp(&got, &want, sizeof got), 0) << "round " << round << " face " << f;
    }
    for (int corner = 0; corner < faces * 3; ++corner) {
      const uint32_t vertex = mesh.get_corner_vertex_index(corner);
      const uint32_t group = mesh.get_smoothing_group(corner / 3);
      Vec3C sum;
      for (int other = 0; other < faces * 3; ++other) {
        // The loop also meets the corner itself, so the own face is counted once here and once
        // more below, which is the doubling the smaller cases expect.
        if (mesh.get_corner_vertex_index(other) == vertex && (mesh.get_smoothing_group(other / 3) & group))
          sum = sum + mesh.get_face_normal(other / 3);
      }
      // The own normal is added first and the others in corner order; the bit-exact comparison
      // below depends on that same order of float additions.
      const Vec3C want = (mesh.get_face_normal(corner / 3) + sum).normalize();
      const Vec3C got = mesh.get_corner_normal(corner);
      ASSERT_EQ(memcmp(&got, &want, sizeof got), 0) << "round " << round << " corner " << corner;
    }
  }
}

TEST(SceneMesh, RoundTripsEveryListAndRejectsOversizedCounts)
{
  SceneMeshC mesh;
  // Groups 1 and 2 share no bit, so the loaded corner 3 must come out as the plain -y of face 1.
  folded_mesh(&mesh, 1, 2);
  mesh.add_texture_vertex(Vec2C(0.25f, 0.75f));
  mesh.add_texture_face(0, 0, 0);
  mesh.add_texture_face(0, 0, 0);
  mesh.add_color_vertex(RgbaC(0.1f, 0.2f, 0.3f, 0.5f));
  mesh.add_color_face(0, 0, 0);
  mesh.add_color_face(0, 0, 0);
  // The saved mesh holds seven child chunks, one for each kind of list written here.
  const KeoBytes bytes = save_one_chunk(mesh);
  EXPECT_EQ(one_chunk_children(bytes).size(), 7u);
  SceneMeshC loaded;
  ASSERT_EQ(load_one_chunk(loaded, bytes), 0);
  EXPECT_EQ(loaded.get_vertex_count(), 4);
  EXPECT_EQ(loaded.get_face_count(), 2);
  EXPECT_EQ(loaded.get_smoothing_group(1), 2u);
  EXPECT_EQ(loaded.get_texture_vertex(0), Vec2C(0.25f, 0.75f));
  // Only red, green and blue are stored, so the 0.5 alpha comes back as 1.
  EXPECT_EQ(loaded.get_color_vertex(0), RgbaC(0.1f, 0.2f, 0.3f, 1.0f)); // alpha is not stored
  EXPECT_EQ(loaded.get_texture_face_count(), 2);
  EXPECT_EQ(loaded.get_color_face_count(), 2);
  // Loading finishes the mesh.
  EXPECT_TRUE(near_vec(loaded.get_corner_normal(3), Vec3C(0, -1, 0)));

  // A count larger than its chunk is damage, not a request for gigabytes.
  ChunkWriterC writer;
  writer.open_memory(DOCUMENT_SIGNATURE, DOCUMENT_SIGNATURE_LENGTH);
  writer.begin_chunk(0x100, 1);
  writer.begin_chunk(0x1002, 1);
  writer.write_u32(0x10000000u);
  writer.write_f32(1.0f);
  writer.end_chunk();
  writer.end_chunk();
  writer.close();
  SceneMeshC damaged;
  // The load fails with READ_SHORT before taking any vertex, so the mesh stays empty.
  EXPECT_EQ(load_one_chunk(damaged, writer.get_data()), READ_SHORT);
  EXPECT_EQ(damaged.get_vertex_count(), 0);
}

// Only vertex 0 exists; corners naming 7 and 1000000 still form a face, and their positions read
// as the zero vector.
TEST(SceneMesh, IndicesThatNameNoVertexReadAsZero)
{
  SceneMeshC mesh;
  mesh.add_vertex(Vec3C(1, 0, 0));
  mesh.add_face(0, 7, 1000000);
  mesh.add_smoothing_group(1);
  mesh.finish();
  EXPECT_EQ(mesh.get_vertex(1000000), Vec3C());
  EXPECT_EQ(mesh.get_corner_count(), 3);
}

// A scene with one mesh (index 1) of the given texture and colour vertices, and an object
// using it.
struct MeshScene {
  // The scene starts with its own mesh 0, so the mesh pushed below becomes index 1.
  SceneDataC scene;
  SceneObjectC* object;
  MeshScene(bool textured, bool coloured)
  {
    SceneMeshC* mesh = new SceneMeshC();
    folded_mesh(mesh, 1, 1);
    if (textured) {
      mesh->add_texture_vertex(Vec2C(0.5f, 0.25f));
      mesh->add_texture_face(0, 0, 0);
      mesh->add_texture_face(0, 0, 0);
    }
    if (coloured) {
      mesh->add_color_vertex(RgbaC(1, 0, 0, 1));
      mesh->add_color_vertex(RgbaC(0, 1, 0, 1));
      mesh->add_color_face(0, 1, 0);
      mesh->add_color_face(1, 1, 1);
    }
    // Pushed behind mesh 0, this mesh gets index 1, which the object names.
    scene.meshes.push_back(mesh);
    object = new SceneObjectC();
    object->set_mesh_index(1);
    scene.roots.push_back(object);
    // Ids are given in pre-order, and the scene is set as owner of each item.
    scene.assign_item_ids();
  }
};

// Each array row puts the texture pair first, then the RGBA colour, the normal and the position
// last, so the stride is 6 plus 2 and 4 for the optional lists.
TEST(SceneObject, VertexArrayFormatFollowsTheMeshLists)
{
  const struct {
    bool textured, coloured;
    int format, floats;
  } cases[] = {{false, false, VA_FORMAT_N3F_V3F, 6},
               {true, false, VA_FORMAT_T2F_N3F_V3F, 8},
               {false, true, VA_FORMAT_C4F_N3F_V3F, 10},
               {true, true, VA_FORMAT_T2F_C4F_N3F_V3F, 12}};
  for (const auto& c : cases) {
    MeshScene s(c.textured, c.coloured);
    s.object->render_vertex_array();
    EXPECT_EQ(s.object->get_vertex_array_format(), c.format);
    // Two faces of three corners give six rows, whatever the format.
    EXPECT_EQ(s.object->get_vertex_array_length(), 6);
    ASSERT_EQ(s.object->get_vertex_array().size(), static_cast<size_t>(6 * c.floats));
    EXPECT_EQ(vertex_array_stride(c.format), c.floats);
    EXPECT_EQ(s.object->get_primitive(), 4);
    // Corner 4 (face 1, vertex 1): position last, normal before it.
    const float* corner = &s.object->get_vertex_array()[4 * c.floats];
    EXPECT_EQ(Vec3C(corner + c.floats - 3), Vec3C(1, 0, 0));
    EXPECT_TRUE(near_vec(Vec3C(corner + c.floats - 6), Vec3C(0, -2, 1).normalize()));
    if (c.textured) {
      EXPECT_EQ(Vec2C(corner), Vec2C(0.5f, 0.25f));
    }
    // Face 1's colour face is (1,1,1), so every corner of it takes colour vertex 1, the green one.
    if (c.coloured) {
      const float* color = corner + (c.textured ? 2 : 0);
      EXPECT_EQ(color[0], 0.0f);
      EXPECT_EQ(color[1], 1.0f);
    }
    // Building the array clears the dirty mark.
    EXPECT_FALSE(s.object->is_dirty());
  }
  // Mesh index 0 builds nothing.
  MeshScene none(false, false);
  // Mesh index 0 is the scene's own mesh 0, and the object then builds an empty array.
  none.object->set_mesh_index(0);
  none.object->render_vertex_array();
  EXPECT_EQ(none.object->get_vertex_array_length(), 0);
}

TEST(SceneObject, MorphingObjectRefillsItsArrayEveryTime)
{
  MeshScene s(false, false);
  s.object->render_vertex_array();
  SceneMeshC* mesh = s.scene.get_geometry(1);
  // Without a morph track the array is filled once.
  mesh->set_vertex(1, Vec3C(5, 0, 0));
  s.object->evaluate(0, 0);
  s.object->render_vertex_array();
  EXPECT_EQ(s.object->get_vertex_array()[6 * 4 + 3], 1.0f);

  std::unique_ptr<MorphTrackC> morph = std::make_unique<MorphTrackC>();
  MorphKeyC* key = morph->add_key();
  key->weights = {1.0f};
  // With a morph track the object refills its array on each render from the morphed positions.
  s.object->set_morph_track(std::move(morph));
  // A target of four vertices, each (2,2,2); with the single key's weight 1, row 4's position
  // becomes (2,2,2).
  MorphTargetC target(4, Vec3C(2, 2, 2));
  s.object->get_morph_targets().push_back(target);
  s.object->evaluate(10, 0);
  EXPECT_TRUE(s.object->is_evaluated());
  s.object->render_vertex_array();
  EXPECT_EQ(Vec3C(&s.object->get_vertex_array()[6 * 4 + 3]), Vec3C(2, 2, 2));
}

TEST(SceneObject, TracksDriveTheFieldsAndWorldPositionsAddUpParents)
{
  SceneDataC scene;
  SceneObjectC* parent = new SceneObjectC();
  parent->set_name("Parent");
  parent->set_position(Vec3C(100, 0, 0));
  SceneObjectC* child = new SceneObjectC();
  child->set_name("Child");
  child->set_parent_name("Parent");
  std::unique_ptr<Vector3TrackC> track = std::make_unique<Vector3TrackC>();
  // Keys at times 0 and 10 with y 0 and 10; linear interpolation gives y 5 at time 5.
  for (int i = 0; i < 2; ++i) {
    Vector3KeyC* key = track->add_key();
    key->time = i * 10;
    key->value = Vec3C(0, static_cast<float>(i * 10), 0);
  }
  track->set_interpolation(TRACK_LINEAR);
  child->set_position_track(std::move(track));
  std::unique_ptr<RotationTrackC> turn = std::make_unique<RotationTrackC>();
  // One key of angle 1 about z; its quaternion holds sin of half the angle in z, hence sin(0.5).
  RotationKeyC* rk = turn->add_key();
  rk->axis = Vec3C(0, 0, 1);
  rk->angle = 1.0f;
  turn->prepare(true);
  child->set_rotation_track(std::move(turn));
  parent->add_child(child);
  scene.roots.push_back(parent);
  SceneCameraC* camera = new SceneCameraC();
  // The camera node names Child as its parent and camera 0 as its camera.
  CameraNodeC* node = new CameraNodeC("Cam", "Child", Affine3C(), 0);
  child->add_child(node);
  scene.cameras.push_back(camera);
  scene.assign_item_ids();
  // Pre-order ids: the parent 0, its child 1, and the camera node below the child 2.
  EXPECT_EQ(parent->get_id(), 0);
  EXPECT_EQ(child->get_id(), 1);
  EXPECT_EQ(node->get_id(), 2);
  EXPECT_EQ(node->get_owner(), &scene);

  child->evaluate(5, 0);
  EXPECT_EQ(child->get_position(), Vec3C(0, 5, 0));
  EXPECT_FLOAT_EQ(child->get_rotation().z, std::sin(0.5f));
  // The child's world position adds the parent's (100,0,0) to its own track position at time 5.
  EXPECT_EQ(child->get_world_position(5, scene.roots.view()), Vec3C(100, 5, 0));
  // A camera node's own position is zero; its parents' positions add up (tracks at the time).
  EXPECT_EQ(node->get_world_position(10, scene.roots.view()), Vec3C(100, 10, 0));
  EXPECT_EQ(scene.find_item("Cam"), node);
  // A name that names itself as parent does not loop forever.
  parent->set_parent_name("Parent");
  // A self-parent walk stops after a fixed number of steps: the position 100 is added 1025 times.
  EXPECT_EQ(parent->get_world_position(0, scene.roots.view()).x, 100.0f * 1025);
}

TEST(SceneObject, CustomAttributesLiveInAGizmoNamedAfterTheItem)
{
  SceneObjectC object;
  object.set_name("Wave01");
  EXPECT_EQ(object.get_custom_attribute_count(), 0);
  EXPECT_EQ(object.get_ca_gizmo(), nullptr);
  // The gizmo does not exist until the first attribute is added.
  object.add_custom_attribute(new FloatParameterC(nullptr, "Speed", 1.0f, 9, 1, true, 0, 0, 0.01f));
  object.add_custom_attribute(new FloatParameterC(nullptr, "_origin_x", 1.0f, 9, 1, true, 0, 0, 0.01f));
  ASSERT_NE(object.get_ca_gizmo(), nullptr);
  EXPECT_STREQ(object.get_ca_gizmo()->get_name(), "Wave01");
  // Name lookup ignores case: "speed" finds "Speed" and "_ORIGIN_X" finds "_origin_x".
  EXPECT_EQ(object.find_custom_attribute("speed"), 0);
  EXPECT_EQ(object.find_custom_attribute("_ORIGIN_X"), 1);
  EXPECT_EQ(object.find_custom_attribute("other"), -1);
  // An attribute's id is its index in the list.
  EXPECT_EQ(object.get_custom_attribute(1)->get_id(), 1);
  object.remove_custom_attribute(0);
  EXPECT_EQ(object.get_custom_attribute_count(), 1);
  EXPECT_EQ(object.get_custom_attribute(5), nullptr);
}

TEST(SceneObject, RecordRoundTripsTransformTracksMorphAndAttributes)
{
  std::unique_ptr<SceneObjectC> object = create_scene_object(OBJECT_KIND_WARP);
  object->set_name("Wave01");
  object->set_parent_name("Group");
  object->set_position(Vec3C(1, 2, 3));
  object->set_rotation(QuaternionC(0, 0, 0.6f, 0.8f));
  object->set_scale(Vec3C(2, 2, 2));
  object->set_wire_color(RgbaC(0.5f, 0.25f, 1, 1));
  object->set_material_index(3);
  object->set_mesh_index(2);
  object->add_custom_attribute(new FloatParameterC(nullptr, "_speed", 4.0f, 0, 1, true, 0, 0, 0.01f));
  std::unique_ptr<Vector3TrackC> scale = std::make_unique<Vector3TrackC>();
  scale->add_key()->value = Vec3C(3, 3, 3);
  object->set_scale_track(std::move(scale));
  std::unique_ptr<MorphTrackC> morph = std::make_unique<MorphTrackC>();
  morph->add_key()->weights = {0.5f, 0.5f};
  object->set_morph_track(std::move(morph));
  // The first target holds two vertices and the second one; the morph key weighs both by half.
  object->get_morph_targets() = {MorphTargetC{Vec3C(1, 1, 1), Vec3C(2, 2, 2)}, MorphTargetC{Vec3C(3, 3, 3)}};

  const KeoBytes bytes = save_one_chunk(*object);
  const auto chunks = one_chunk_children(bytes);
  std::vector<uint32_t> ids;
  for (const auto& c : chunks)
    ids.push_back(c.first);
  // The order of child chunks is the record's layout; unset tracks such as position are written as
  // no chunk.
  EXPECT_EQ(ids, (std::vector<uint32_t>{0x1000, 0x1001, 0x1003, 0x1006, 0x2002, 0x2004, 0x1005}));
  // Saving evaluated the object at time 0: the scale comes from its track.
  EXPECT_EQ(object->get_scale(), Vec3C(3, 3, 3));

  std::unique_ptr<SceneObjectC> loaded = create_scene_object(OBJECT_KIND_WARP);
  ASSERT_EQ(load_one_chunk(*loaded, bytes), 0);
  EXPECT_STREQ(loaded->get_name(), "Wave01");
  EXPECT_STREQ(loaded->get_parent_name(), "Group");
  EXPECT_EQ(loaded->get_object_kind(), OBJECT_KIND_WARP);
  EXPECT_EQ(loaded->get_position(), Vec3C(1, 2, 3));
  EXPECT_FLOAT_EQ(loaded->get_rotation().z, 0.6f);
  EXPECT_EQ(loaded->get_wire_color(), RgbaC(0.5f, 0.25f, 1, 1));
  EXPECT_EQ(loaded->get_material_index(), 3);
  EXPECT_EQ(loaded->get_mesh_index(), 2);
  ASSERT_NE(loaded->get_scale_track(), nullptr);
  EXPECT_EQ(loaded->get_position_track(), nullptr);
  ASSERT_TRUE(loaded->has_morph_track());
  ASSERT_EQ(loaded->get_morph_targets().size(), 2u);
  // Every target is stored with the first one's vertex count.
  EXPECT_EQ(loaded->get_morph_target(1)->size(), 2u);
  EXPECT_EQ((*loaded->get_morph_target(1))[1], Vec3C());
  EXPECT_EQ(loaded->find_custom_attribute("_speed"), 0);

  // Every length short of the whole record has to make the load report an error.
  for (size_t size = 0; size < bytes.size(); ++size) {
    std::unique_ptr<SceneObjectC> cut = create_scene_object(OBJECT_KIND_WARP);
    EXPECT_NE(load_one_chunk(*cut, bytes, size), 0) << size;
  }
}

TEST(SceneCamera, RecordRoundTripsAndTracksDriveEyeTargetAndRoll)
{
  SceneCameraC camera;
  // A new camera looks at (0,0,1) with a far plane of 1.
  EXPECT_EQ(camera.get_target(), Vec3C(0, 0, 1));
  EXPECT_EQ(camera.get_far(), 1.0f);
  camera.set_name("Camera01");
  camera.set_fov(0.75f);
  camera.set_near(2.0f);
  camera.set_far(900.0f);
  camera.set_position(Vec3C(0, -100, 20));
  std::unique_ptr<FloatTrackC> roll = std::make_unique<FloatTrackC>();
  FloatKeyC* key = roll->add_key();
  key->value = 0.5f;
  camera.set_roll_track(std::move(roll));
  std::unique_ptr<Vector3TrackC> target = std::make_unique<Vector3TrackC>();
  target->add_key()->value = Vec3C(5, 5, 5);
  camera.set_target_track(std::move(target));
  const KeoBytes bytes = save_one_chunk(camera);
  EXPECT_EQ(one_chunk_children(bytes), (std::vector<std::pair<uint32_t, uint32_t>>{
                                      {0x1000, 2}, {0x1001, 2}, {0x2001, 2}, {0x2002, 2}}));
  SceneCameraC loaded;
  ASSERT_EQ(load_one_chunk(loaded, bytes), 0);
  EXPECT_STREQ(loaded.get_name(), "Camera01");
  EXPECT_EQ(loaded.get_fov(), 0.75f);
  EXPECT_EQ(loaded.get_near(), 2.0f);
  EXPECT_EQ(loaded.get_far(), 900.0f);
  EXPECT_EQ(loaded.get_position(), Vec3C(0, -100, 20));
  // Single-key tracks hold their value at any time, so evaluating at 40 gives roll 0.5 and target
  // (5,5,5); the position has no track and keeps its stored value.
  loaded.evaluate(40, 0);
  EXPECT_EQ(loaded.get_roll(), 0.5f);
  EXPECT_EQ(loaded.get_target(), Vec3C(5, 5, 5));
  EXPECT_EQ(loaded.get_position(), Vec3C(0, -100, 20));
}

TEST(SceneLight, GizmoDrivesTheLightAndLoadingNamesIt)
{
  SceneLightC plain;
  plain.evaluate(0, 0);
  // Without a gizmo, evaluate leaves the light's constructed white diffuse and enabled 1.
  EXPECT_EQ(plain.diffuse, RgbaC(1, 1, 1, 1)); // no gizmo: constructed values
  EXPECT_EQ(plain.enabled, 1);

  SceneLightC light;
  light.set_name("Omni01");
  light.position = Vec3C(10, 20, 30);
  LightGizmoC* gizmo = new LightGizmoC();
  static_cast<FloatParameterC*>(gizmo->get_parameter(LightGizmoC::INTENSITY))->set_val(0, 0.5f);
  light.set_light_gizmo(gizmo);
  // name_gizmo gives the gizmo the light's name after a "Light: " prefix.
  light.name_gizmo();
  EXPECT_STREQ(gizmo->get_name(), "Light: Omni01");
  light.evaluate(0, 0);
  EXPECT_EQ(light.intensity, 0.5f);

  const KeoBytes bytes = save_one_chunk(light);
  EXPECT_EQ(one_chunk_children(bytes),
            (std::vector<std::pair<uint32_t, uint32_t>>{{0x1000, 2}, {0x1001, 2}, {0x3000, 2}}));
  SceneLightC loaded;
  ASSERT_EQ(load_one_chunk(loaded, bytes), 0);
  ASSERT_NE(loaded.get_light_gizmo(), nullptr);
  EXPECT_STREQ(loaded.get_light_gizmo()->get_name(), "Light: Omni01");
  // Loading names the gizmo and evaluates the light at time 0, so the gizmo's intensity is already
  // in the field.
  EXPECT_EQ(loaded.intensity, 0.5f); // evaluated at time 0 on load
  EXPECT_EQ(loaded.position, Vec3C(10, 20, 30));
}

TEST(SceneMaterial, StoresColoursAsBytesAndTheTextureAsAHandleId)
{
  SceneMaterialC material;
  EXPECT_EQ(material.diffuse, RgbaC(1, 1, 1, 1));
  material.ambient = RgbaC(0.5f, 0.25f, 1.0f, 1.0f);
  // Colour parts are clamped to 0..1 before storing, so 2 becomes 255 and -1 becomes 0.
  material.specular = RgbaC(2.0f, -1.0f, 0.0f, 1.0f); // held at the ends
  material.shininess = 0.3f;
  ImportHandleC handle;
  handle.set_id(17);
  material.set_texture(&handle);
  std::unique_ptr<Vector3TrackC> diffuse = std::make_unique<Vector3TrackC>();
  diffuse->add_key()->value = Vec3C(0.1f, 0.2f, 0.3f);
  material.set_diffuse_track(std::move(diffuse));
  std::unique_ptr<FloatTrackC> opacity = std::make_unique<FloatTrackC>();
  opacity->add_key()->value = 0.25f;
  material.set_opacity_track(std::move(opacity));
  const KeoBytes bytes = save_one_chunk(material);
  EXPECT_EQ(one_chunk_children(bytes),
            (std::vector<std::pair<uint32_t, uint32_t>>{{0x1001, 2}, {0x2000, 2}, {0x2003, 2}}));

  SceneMaterialC loaded;
  // The reader is opened by hand here so its file patch list can be read after the load.
  ChunkReaderC reader(nullptr);
  ASSERT_EQ(reader.open_memory(bytes.data(), static_cast<int>(bytes.size()), DOCUMENT_SIGNATURE,
                               DOCUMENT_SIGNATURE_LENGTH),
            0);
  ASSERT_EQ(reader.open_chunk(), 0);
  ASSERT_EQ(loaded.load(&reader), 0);
  // A part is stored as a truncated byte: 0.5*255 = 127.5 gives 127 and 0.25*255 = 63.75 gives 63,
  // read back times 1/255.
  EXPECT_FLOAT_EQ(loaded.ambient.r, 127 * 0.003921569f);
  EXPECT_FLOAT_EQ(loaded.ambient.g, 63 * 0.003921569f);
  EXPECT_FLOAT_EQ(loaded.specular.r, 255 * 0.003921569f);
  EXPECT_EQ(loaded.specular.g, 0.0f);
  EXPECT_EQ(loaded.shininess, 0.3f);
  // The handle is patched in once the import list is known.
  EXPECT_EQ(loaded.get_texture(), nullptr);
  // Only the handle id, 17, is stored; loading leaves a patch entry with that id and a slot
  // pointing at the material's texture field.
  ASSERT_EQ(reader.get_file_patch_count(), 1);
  EXPECT_EQ(reader.get_file_patch_index(0), 17);
  *reader.get_file_patch_slot(0) = &handle;
  EXPECT_EQ(loaded.get_texture(), &handle);
  loaded.evaluate(0, 0);
  EXPECT_EQ(loaded.diffuse, RgbaC(0.1f, 0.2f, 0.3f, 1.0f));
  EXPECT_EQ(loaded.opacity, 0.25f);
}

TEST(CameraNode, RecordRoundTripsNameAndCameraIndex)
{
  // A camera node with no parent name, an identity transform and camera index 3.
  CameraNodeC node("Camera01", "", Affine3C(), 3);
  SceneObjectC child;
  child.set_id(41);
  node.add_child(&child);
  const KeoBytes bytes = save_one_chunk(node);
  // The child lives on the stack, so it is detached from the node before both go out of scope.
  node.remove_child(0);
  CameraNodeC loaded;
  ASSERT_EQ(load_one_chunk(loaded, bytes), 0);
  EXPECT_STREQ(loaded.get_name(), "Camera01");
  EXPECT_EQ(loaded.get_camera_index(), 3);
  // Only child ids are stored; the loaded node keeps them as ids for the scene to link later.
  EXPECT_EQ(loaded.get_loaded_child_ids(), std::vector<int32_t>{41});
  EXPECT_EQ(loaded.get_kind(), SCENE_KIND_CAMERA_NODE);
}

TEST(SceneData, ListsAnswerNullOrMeshZeroOutOfRange)
{
  SceneDataC scene;
  ASSERT_EQ(scene.meshes.size(), 1u);
  // Indices past either end give mesh 0 rather than null.
  EXPECT_EQ(scene.get_geometry(5), scene.meshes[0]);
  EXPECT_EQ(scene.get_geometry(-1), scene.meshes[0]);
  EXPECT_EQ(scene.get_material(0), nullptr);
  EXPECT_EQ(scene.get_camera(0), nullptr);
  EXPECT_EQ(scene.get_light(0), nullptr);
  EXPECT_EQ(scene.find_item("x"), nullptr);
  // Each object kind from 0 to 8 makes an object of that kind, all of item kind object.
  for (uint8_t kind = 0; kind < 9; ++kind) {
    std::unique_ptr<SceneObjectC> object = create_scene_object(kind);
    EXPECT_EQ(object->get_object_kind(), kind);
    EXPECT_EQ(object->get_kind(), SCENE_KIND_OBJECT);
  }
}

} // namespace

// The stored child count has 16 bits; the scene still deletes every child of a node that
// has more (the leak check of the sanitizer build sees any left behind).
TEST(SceneData, DeletesEveryChildPastTheStoredCount)
{
  SceneDataC scene;
  // The raw pointer stays valid after the move into roots, since the object itself does not move.
  auto root = std::make_unique<SceneObjectC>();
  SceneObjectC* parent = root.get();
  const int children = 65536 + 10;
  for (int i = 0; i < children; ++i)
    parent->add_child(new SceneObjectC());
  // 65546 children leave 10 in the 16-bit count, while the full list holds all 65546.
  EXPECT_EQ(10, parent->get_child_count());
  EXPECT_EQ(static_cast<size_t>(children), parent->get_all_children().size());
  scene.roots.push_back(std::move(root));
  // clear empties the roots and deletes each child in the full list, not just the counted ones.
  scene.clear();
  EXPECT_TRUE(scene.roots.empty());
}
