// Scene objects drawn with real OpenGL: the mesh vertex array, and the special objects'
// own drawing (billboard quads, flare streams, point clouds, markers, textured meshes,
// warped meshes), checked through pixels read back and OpenGL's feedback mode.
#include "FxTestSupport.h"
#include "imports/ImportHandleC.h"
#include "model/SceneDataC.h"
#include "model/SceneMeshC.h"
#include "objects/BillboardObjectC.h"
#include "objects/CrossArrayObjectC.h"
#include "objects/NoiseObjectC.h"
#include "objects/SceneDrawHostC.h"
#include "objects/StreamObjectC.h"
#include "objects/TextureObjectC.h"
#include "objects/WarpObjectC.h"
#include "params/ColorParameterC.h"
#include "params/FileParameterC.h"
#include "params/FloatParameterC.h"
#include "params/IntParameterC.h"
#include "registry/WellKnownIds.h"

#include <GL/gl.h>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

// Mesa's software driver allocates a vertex buffer on a context's first draw in OpenGL's
// feedback mode and never frees it: a plain SDL program that draws one point in feedback
// mode loses the same 496 + 524,336 bytes. Only this program uses feedback mode, so only
// its leak check leaves allocations made inside the driver aside. Everything allocated
// by the code under test is still checked (a context frees its own objects when it goes,
// so the driver's allocations could not show a leak of ours anyway).
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions()
{
  return "leak:swrast_dri.so\n";
}

namespace {

class SceneDrawTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    if (!gl.device())
      GTEST_SKIP() << gl.error();
    frame();
  }

  // A cleared frame with an orthographic view where one unit is one pixel and z runs
  // from -1000 (far) to 1000 (near).
  void frame()
  {
    gl.begin_frame();
    // The whole window is drawn to (the device leaves a scissor box of its own).
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_LIGHTING);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-200, 200, -100, 100, -1000, 1000);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor4f(1, 1, 1, 1);
  }

  // Adds a mesh to the scene and answers its index.
  int add_mesh(SceneMeshC* mesh)
  {
    mesh->finish();
    scene.meshes.push_back(mesh);
    return static_cast<int>(scene.meshes.size()) - 1;
  }

  // The object placed as a root of the scene, using the mesh.
  template <class T>
  T* place(T* object, int mesh)
  {
    object->set_mesh_index(mesh);
    scene.roots.push_back(object);
    scene.assign_item_ids();
    return object;
  }

  void draw(SceneObjectC* object, int document_time = 0)
  {
    object->evaluate(0, document_time);
    object->render_vertex_array();
    object->draw_vertex_array();
  }

  bool lit(float x, float y)
  {
    const FxPixel p = gl.pixel_at(x, y);
    return p.r > 128 || p.g > 128 || p.b > 128;
  }

  GLScene gl;
  SceneDataC scene;
};

// A square of two triangles from (-50, -50) to (50, 50).
SceneMeshC* square_mesh()
{
  SceneMeshC* mesh = new SceneMeshC();
  mesh->add_vertex(Vec3C(-50, -50, 0));
  mesh->add_vertex(Vec3C(50, -50, 0));
  mesh->add_vertex(Vec3C(50, 50, 0));
  mesh->add_vertex(Vec3C(-50, 50, 0));
  mesh->add_face(0, 1, 2);
  mesh->add_face(0, 2, 3);
  return mesh;
}

// What one draw sends down the pipeline, counted in OpenGL's feedback mode.
struct Feedback {
  int points = 0;
  int lines = 0;
  int polygons = 0;
  int triangles = 0;
  int quadrilaterals = 0;
  std::vector<Vec3C> vertices;
  // Quads drawn (the pipeline may pass a quad on as two triangles).
  int quads() const { return quadrilaterals + triangles / 2; }
  // Distinct vertex positions sent (the pipeline may split polygons further).
  int distinct_vertices() const
  {
    std::vector<Vec3C> seen;
    for (const Vec3C& v : vertices) {
      if (std::find(seen.begin(), seen.end(), v) == seen.end())
        seen.push_back(v);
    }
    return static_cast<int>(seen.size());
  }
};

template <class Draw>
Feedback feedback(Draw draw)
{
  std::vector<GLfloat> buffer(1 << 18);
  glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D, buffer.data());
  glRenderMode(GL_FEEDBACK);
  draw();
  const int n = glRenderMode(GL_RENDER);
  Feedback result;
  EXPECT_GE(n, 0) << "feedback buffer overflow";
  auto vertices = [&](int& i, int count) {
    for (int k = 0; k < count; ++k, i += 3)
      result.vertices.emplace_back(buffer[i], buffer[i + 1], buffer[i + 2]);
  };
  for (int i = 0; i < n;) {
    const int token = static_cast<int>(buffer[i++]);
    if (token == GL_POINT_TOKEN) {
      ++result.points;
      vertices(i, 1);
    } else if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
      ++result.lines;
      vertices(i, 2);
    } else if (token == GL_POLYGON_TOKEN) {
      ++result.polygons;
      const int count = static_cast<int>(buffer[i++]);
      result.triangles += count == 3;
      result.quadrilaterals += count == 4;
      vertices(i, count);
    } else if (token == GL_PASS_THROUGH_TOKEN) {
      ++i;
    } else {
      vertices(i, 1);
    }
  }
  return result;
}

class TestHost : public SceneDrawHostC {
public:
  explicit TestHost(GLScene& gl) : m_gl(gl) {}
  GraphicsDriverC* get_graphics_driver() override { return m_gl.device(); }
  DeviceSetC* get_device_set() override { return m_gl.devices(); }
  TimeBaseC* get_time_base() override { return nullptr; }

private:
  GLScene& m_gl;
};

TEST_F(SceneDrawTest, MeshVertexArrayDrawsTheTrianglesAndMeshZeroDrawsNothing)
{
  SceneObjectC* plain = place(new SceneObjectC(), add_mesh(square_mesh()));
  glColor4f(1, 0, 0, 1);
  draw(plain);
  const FxPixel inside = gl.pixel_at(0, 0);
  EXPECT_TRUE(near_colour(inside, 255, 0, 0)) << describe(inside);
  EXPECT_FALSE(lit(80, 0));

  // A coloured mesh brings its own colours.
  SceneMeshC* coloured = square_mesh();
  coloured->add_color_vertex(RgbaC(0, 1, 0, 1));
  coloured->add_color_face(0, 0, 0);
  coloured->add_color_face(0, 0, 0);
  SceneObjectC* green = place(new SceneObjectC(), add_mesh(coloured));
  frame();
  draw(green);
  const FxPixel p = gl.pixel_at(10, 10);
  EXPECT_TRUE(near_colour(p, 0, 255, 0)) << describe(p);

  SceneObjectC* none = place(new SceneObjectC(), 0);
  frame();
  EXPECT_EQ(feedback([&] { draw(none); }).polygons, 0);
}

TEST_F(SceneDrawTest, BillboardDrawsA200By200QuadPerVertexFacingTheViewer)
{
  SceneMeshC* mesh = new SceneMeshC();
  mesh->add_vertex(Vec3C(0, 0, 0));
  mesh->add_vertex(Vec3C(0, 0, 500)); // behind the first: the same square on screen
  BillboardObjectC* billboard = place(new BillboardObjectC(), add_mesh(mesh));
  billboard->finish_loading();
  const Feedback sent = feedback([&] { draw(billboard); });
  EXPECT_EQ(sent.quads(), 2);
  draw(billboard);
  EXPECT_TRUE(lit(95, 0));
  EXPECT_TRUE(lit(0, 95));
  EXPECT_TRUE(lit(-95, -95));
  EXPECT_FALSE(lit(105, 0));

  // Seen from the side (turned about y), the quads still face the viewer.
  frame();
  glRotatef(90, 0, 1, 0);
  draw(billboard);
  EXPECT_TRUE(lit(95, 0));
  EXPECT_FALSE(lit(-150, 0) && lit(150, 0));
}

TEST_F(SceneDrawTest, BillboardAngleOf90SwapsWidthAndHeight)
{
  SceneMeshC* mesh = new SceneMeshC();
  mesh->add_vertex(Vec3C(0, 0, 0));
  const int index = add_mesh(mesh);
  for (float angle : {0.0f, 90.0f}) {
    BillboardObjectC* billboard = place(new BillboardObjectC(), index);
    billboard->set_name("b");
    billboard->add_custom_attribute(new FloatParameterC(nullptr, "size_x", 80.0f, 0, 1, true, 0, 0, 0.01f));
    billboard->add_custom_attribute(new FloatParameterC(nullptr, "size_y", 20.0f, 0, 1, true, 0, 0, 0.01f));
    billboard->add_custom_attribute(new FloatParameterC(nullptr, "angle", angle, 0, 1, true, 0, 0, 0.01f));
    billboard->add_custom_attribute(new IntParameterC(nullptr, "color_on", 1, 0, 1, true, 0, 0, 1));
    billboard->add_custom_attribute(new ColorParameterC(nullptr, "color_", RgbaC(0, 0, 1, 1), 0, 16, true));
    billboard->finish_loading();
    frame();
    glColor4f(1, 0, 0, 1);
    draw(billboard);
    const bool wide = angle == 0.0f;
    EXPECT_EQ(lit(60, 0), wide) << angle;
    EXPECT_EQ(lit(0, 60), !wide) << angle;
    EXPECT_TRUE(lit(15, 15)) << angle;
    const FxPixel p = gl.pixel_at(10, 10);
    EXPECT_TRUE(near_colour(p, 0, 0, 255)) << describe(p);
  }
}

TEST_F(SceneDrawTest, NoiseCloudIsTheSameEveryFrameAndFlatWithoutDepth)
{
  NoiseObjectC* noise = place(new NoiseObjectC(), add_mesh(square_mesh()));
  noise->set_name("n");
  noise->add_custom_attribute(new IntParameterC(nullptr, "density", 300, 0, 1, true, 0, 0, 1));
  noise->add_custom_attribute(new IntParameterC(nullptr, "seed", 1234, 0, 1, true, 0, 0, 1));
  noise->finish_loading();
  const Feedback first = feedback([&] { draw(noise); });

  const Feedback second = feedback([&] { draw(noise, 500); });
  ASSERT_EQ(first.points, 300);
  ASSERT_EQ(second.vertices.size(), first.vertices.size());
  float max_x = 0, max_y = 0;
  for (size_t i = 0; i < first.vertices.size(); ++i) {
    EXPECT_EQ(first.vertices[i], second.vertices[i]);
    // Window z of 0.5 is the plane z = 0 of this projection.
    EXPECT_NEAR(first.vertices[i].z, 0.5f, 1e-5f);
    max_x = std::max(max_x, std::fabs(first.vertices[i].x - 200.0f));
    max_y = std::max(max_y, std::fabs(first.vertices[i].y - 100.0f));
  }
  // Half extents 100 x 100 around the object.
  EXPECT_LE(max_x, 100.5f);
  EXPECT_GT(max_x, 80.0f);
  EXPECT_LE(max_y, 100.5f);
  // The mesh itself is not drawn.
  EXPECT_EQ(first.polygons, 0);
}

TEST_F(SceneDrawTest, CrossArrayDrawsOneMarkerPerFaceCorner)
{
  const int mesh = add_mesh(square_mesh()); // 2 faces, 6 corners on 4 vertices
  const struct {
    int type, points, lines;
  } cases[] = {{0, 6, 0}, {1, 0, 6}, {2, 0, 18}, {3, 0, 24}, {4, 0, 72}, {5, 0, 18}, {6, 0, 12}, {7, 0, 12}, {8, 0, 0}};
  for (const auto& c : cases) {
    CrossArrayObjectC* markers = place(new CrossArrayObjectC(), mesh);
    markers->set_name("m");
    markers->add_custom_attribute(new IntParameterC(nullptr, "type_", c.type, 0, 1, true, 0, 0, 1));
    markers->add_custom_attribute(new FloatParameterC(nullptr, "size_", 4.0f, 0, 1, true, 0, 0, 0.01f));
    markers->finish_loading();
    const Feedback sent = feedback([&] { draw(markers); });
    EXPECT_EQ(sent.points, c.points) << "type " << c.type;
    EXPECT_EQ(sent.lines, c.lines) << "type " << c.type;
    EXPECT_EQ(sent.polygons, 0);
  }
}

TEST_F(SceneDrawTest, StreamDrawsFlaresPerThreadAtMostSixteenThreads)
{
  // A view wide enough that no flare is clipped (clipping would add vertices).
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-2000, 2000, -2000, 2000, -5000, 5000);
  glMatrixMode(GL_MODELVIEW);
  const int mesh = add_mesh(square_mesh());
  const struct {
    int threads, flares;
    float length;
    int quads;
  } cases[] = {{2, 3, 500.0f, 6}, {20, 1, 500.0f, 16}, {4, 2, 0.05f, 0}};
  for (const auto& c : cases) {
    StreamObjectC* stream = place(new StreamObjectC(), mesh);
    stream->set_name("s");
    stream->add_custom_attribute(new IntParameterC(nullptr, "threads", c.threads, 0, 1, true, 0, 0, 1));
    stream->add_custom_attribute(new IntParameterC(nullptr, "flares", c.flares, 0, 1, true, 0, 0, 1));
    stream->add_custom_attribute(new FloatParameterC(nullptr, "length_", c.length, 0, 1, true, 0, 0, 0.01f));
    stream->add_custom_attribute(new IntParameterC(nullptr, "size_x", 2, 0, 1, true, 0, 0, 1));
    stream->finish_loading();
    EXPECT_EQ(feedback([&] { draw(stream, 100); }).distinct_vertices(), 4 * c.quads) << c.threads << " threads";
  }
  // Without a "radius_" attribute the flares stay where they were: the same in every frame.
  StreamObjectC* stream = place(new StreamObjectC(), mesh);
  stream->finish_loading();
  const Feedback first = feedback([&] { draw(stream, 100); });
  const Feedback again = feedback([&] { draw(stream, 100); });
  EXPECT_EQ(first.distinct_vertices(), 4 * 8 * 100);
  EXPECT_EQ(first.vertices.size(), again.vertices.size());
  EXPECT_TRUE(first.vertices == again.vertices);
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D)); // attributes are restored
}

TEST_F(SceneDrawTest, TextureObjectBindsItsImageWhileTheMeshIsDrawn)
{
  SizeOnlyImageC* image = new SizeOnlyImageC(64, 64);
  ImportHandleC handle;
  handle.set_importable(image);
  TextureObjectC* textured = place(new TextureObjectC(), add_mesh(square_mesh()));
  textured->set_name("t");
  FileParameterC* file = new FileParameterC(nullptr, "texture", SC_IMAGE, CID_NONE, 0, 8, false);
  file->set_file(0, &handle);
  file->set_time_offset(0, 30);
  textured->add_custom_attribute(file);
  textured->finish_loading();
  TestHost host(gl);
  textured->set_draw_host(&host);
  glColor4f(1, 1, 0, 1);
  draw(textured, 100);
  EXPECT_EQ(image->last_flags, 0x28);
  EXPECT_EQ(image->eval_count, 1);
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
  glDisable(GL_TEXTURE_2D);
  const FxPixel p = gl.pixel_at(0, 0);
  EXPECT_TRUE(near_colour(p, 255, 255, 0)) << describe(p); // the test image binds no texture

  // Without an image the mesh is drawn as it is.
  TextureObjectC* bare = place(new TextureObjectC(), textured->get_mesh_index());
  bare->finish_loading();
  EXPECT_EQ(feedback([&] { draw(bare); }).polygons, 2);
  image->release();
}

TEST_F(SceneDrawTest, WarpWavesTheMeshOnlyWithFunctionTwo)
{
  SceneMeshC* mesh = square_mesh();
  mesh->add_vertex(Vec3C(25, 0, 0));
  mesh->add_face(4, 1, 2);
  const int index = add_mesh(mesh);
  SceneObjectC* plain = place(new SceneObjectC(), index);
  WarpObjectC* still = place(new WarpObjectC(), index);
  still->finish_loading();
  plain->render_vertex_array();
  draw(still, 1000);
  EXPECT_EQ(still->get_vertex_array(), plain->get_vertex_array());

  WarpObjectC* wave = place(new WarpObjectC(), index);
  wave->set_name("w");
  wave->add_custom_attribute(new IntParameterC(nullptr, "_function", 2, 0, 1, true, 0, 0, 1));
  wave->add_custom_attribute(new FloatParameterC(nullptr, "_param01", 10.0f, 0, 1, true, 0, 0, 0.01f));
  wave->add_custom_attribute(new FloatParameterC(nullptr, "_param02", 100.0f, 0, 1, true, 0, 0, 0.01f));
  wave->add_custom_attribute(new FloatParameterC(nullptr, "_origin_z", 5.0f, 0, 1, true, 0, 0, 0.01f));
  wave->add_custom_attribute(new IntParameterC(nullptr, "_timeshift", 200, 0, 1, true, 0, 0, 1));
  wave->finish_loading();
  draw(wave, 700);
  // Corner 6 is vertex 4 at x = 25: z = 10 sin(25 x 2 pi / 100 + 500 x 0.002).
  const float* corner = &wave->get_vertex_array()[6 * 6];
  EXPECT_FLOAT_EQ(corner[3], 25.0f);
  EXPECT_NEAR(corner[5], 10.0f * std::sin(25.0f * 6.2831855f / 100.0f + 1.0f), 1e-4f);
  // The normals are not changed.
  EXPECT_EQ(Vec3C(corner), Vec3C(plain->get_vertex_array().data() + 6 * 6));
  // The time offset counts as an unsigned difference: before it the phase jumps far on.
  const float phase = static_cast<float>(4294967295u) * 1.0f * 0.002f;
  EXPECT_NEAR(wave->warp(Vec3C(0, 0, 0), 199).z, 5.0f + (-5.0f + 10.0f * std::sin(phase)), 1e-3f);
}

} // namespace
