// kvtool with the keo module found beside it: scene files import with the counts they hold,
// and a show that imports a scene (with a texture found beside it under another case) and
// places a "KEO Player" builds, lists the scene, renders it, and rebuilds byte for byte from
// its dump.
#include "FileText.h"
#include "KvtoolRun.h"
#include "PngPixels.h"
#include "session/ToolSessionC.h"
#include "ShowFixtures.h"
#include "TempDir.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

namespace {


// The test cube with a texture named by a Windows path in another case, and a show that
// plays it in a "KEO Player".
void write_scene_show(const TempDir& dir)
{
  std::string scene = read_file_text(std::string(KOLVANE_SOURCE_DIR) + "/tests/plugins/keo/data/cube.keo");
  const std::string shine = "\t\t*MATERIAL_SHINE 0.1\n";
  ASSERT_NE(scene.find(shine), std::string::npos);
  scene.replace(scene.find(shine), shine.size(),
                shine + "\t\t*MAP_DIFFUSE {\n\t\t\t*BITMAP \"C:\\maps\\CHECKER.PNG\"\n\t\t}\n");
  std::filesystem::create_directory(dir.file("scenes"));
  write_text_file(dir.file("scenes/cube.keo"), scene);
  ASSERT_TRUE(write_solid_png(dir.file("scenes/checker.png"), 8, 8, 255, 255, 255));
  write_text_file(dir.file("show.json"), R"({
    "imports": [{"folder": "3D", "items": ["scenes/cube.keo"]}],
    "composition": {"size": [400, 200], "end": "2s", "color": [0, 0, 0],
      "layers": [{"effects": [{"class": "KEO Player", "gizmos": {
        "Attributes": {"Scene": "cube.keo", "Size": [400, 200], "Mode": "VA Material", "Camera": "Camera01",
                       "FPS": 30},
        "Transform": {"Position": [200, 100]}, "Render": {"Lighting": "Enabled", "CullFace": 0},
        "Light: Omni01": {"Intensity": 0.5},
        "Cube": {"glow": 0.75}}}]}]}})");
}

// The test cube without its camera and light (they are the file's last blocks).
std::string cube_without_camera()
{
  const std::string scene = read_file_text(std::string(KOLVANE_SOURCE_DIR) + "/tests/plugins/keo/data/cube.keo");
  return scene.substr(0, scene.find("*CAMERAOBJECT"));
}

// The test cube with a diffuse map and, optionally, a sub-material with a map of its own.
std::string cube_with_texture(const std::string& bitmap, const std::string& sub_material_bitmap = "")
{
  std::string scene = read_file_text(std::string(KOLVANE_SOURCE_DIR) + "/tests/plugins/keo/data/cube.keo");
  const std::string shine = "\t\t*MATERIAL_SHINE 0.1\n";
  std::string maps = "\t\t*MAP_DIFFUSE {\n\t\t\t*BITMAP \"" + bitmap + "\"\n\t\t}\n";
  if (!sub_material_bitmap.empty())
    maps += "\t\t*NUMSUBMTLS 1\n\t\t*SUBMATERIAL 0 {\n\t\t\t*MATERIAL_NAME \"Sub\"\n\t\t\t*MAP_DIFFUSE {\n"
            "\t\t\t\t*BITMAP \"" + sub_material_bitmap + "\"\n\t\t\t}\n\t\t}\n";
  scene.replace(scene.find(shine), shine.size(), shine + maps);
  // A white material, so that the picture's colour shows as it is.
  const size_t track = scene.find("\t\t*CONTROL_MAT_DIFFUSE");
  scene.erase(track, scene.find("\t\t}\n", track) + 4 - track);
  return scene;
}

// A 24-bit bottom-up BMP of one colour.
void write_bmp(const std::string& path, int width, int height, uint8_t r, uint8_t g, uint8_t b)
{
  const int row = (width * 3 + 3) / 4 * 4;
  const uint32_t pixels = static_cast<uint32_t>(row * height);
  std::vector<uint8_t> bytes(54 + pixels, 0);
  auto put32 = [&](size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
      bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
  };
  bytes[0] = 'B';
  bytes[1] = 'M';
  put32(2, static_cast<uint32_t>(bytes.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(width));
  put32(22, static_cast<uint32_t>(height));
  bytes[26] = 1;
  bytes[28] = 24;
  put32(34, pixels);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t* pixel = &bytes[54 + static_cast<size_t>(y * row + x * 3)];
      pixel[0] = b;
      pixel[1] = g;
      pixel[2] = r;
    }
  write_text_file(path, std::string(bytes.begin(), bytes.end()));
}

// Pixels of an RGBA picture that differ from the background colour by more than 8.
int drawn_pixels(const std::vector<uint8_t>& rgba, uint8_t r, uint8_t g, uint8_t b)
{
  int count = 0;
  for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
    if (std::abs(rgba[i] - r) > 8 || std::abs(rgba[i + 1] - g) > 8 || std::abs(rgba[i + 2] - b) > 8)
      ++count;
  }
  return count;
}

// A show that plays `scene` (an import entry) in a "KEO Player" lit, in mode "VA Material".
std::string player_show(const std::string& import, const std::string& camera)
{
  return R"({"imports": [)" + import + R"(],
    "composition": {"size": [200, 100], "end": "2s", "color": [0, 0, 0],
      "layers": [{"effects": [{"class": "KEO Player", "gizmos": {
        "Attributes": {"Scene": "cube.keo", "Size": [200, 100], "Mode": "VA Material", "FPS": 30)" +
         (camera.empty() ? std::string() : ", \"Camera\": " + camera) + R"(},
        "Transform": {"Position": [100, 50]}, "Render": {"Lighting": "Enabled", "CullFace": 0}}}]}]}})";
}

// The libraries the dynamic loader loaded during a kvtool run (LD_DEBUG=files lines
// "file=NAME [0];  needed by ..." or "... dynamically loaded by ...").
std::string loaded_libraries(const std::string& arguments, const std::string& directory, int& code)
{
  TempDir trace;
  ToolRun run = run_kvtool(arguments, directory, "LD_DEBUG=files LD_DEBUG_OUTPUT='" + trace.file("ld") + "'");
  code = run.code;
  std::string loaded;
  for (const auto& entry : std::filesystem::directory_iterator(trace.path())) {
    std::istringstream lines(read_file_text(entry.path().string()));
    std::string line;
    while (std::getline(lines, line)) {
      const size_t at = line.find("file=");
      if (at != std::string::npos)
        loaded += line.substr(at + 5, line.find(' ', at) - at - 5) + "\n";
    }
  }
  return loaded;
}

} // namespace

TEST(KvtoolScene, RealSceneFilesImportWithTheirCameraLightAndMeshCounts)
{
  const std::string scenes = std::string(KOLVANE_TESTDATA_DIR) + "/scenes/";
  if (!std::filesystem::exists(scenes))
    GTEST_SKIP() << "the shared test material is missing (" << scenes << ")";
  struct Case {
    const char* file;
    const char* info;
  };
  const Case cases[] = {
      {"CameraRollAnimWithChildObject.ase", "2 nodes, 3 meshes, 1 cameras, 0 materials, 0 lights"},
      {"MotionCaptureROM.ase", "1 nodes, 27 meshes, 0 cameras, 0 materials, 0 lights"},
      {"TargetCameraAnim.ase", "2 nodes, 2 meshes, 1 cameras, 0 materials, 0 lights"},
      {"anim2.ase", "3 nodes, 3 meshes, 1 cameras, 0 materials, 3 lights"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    ToolRun run = run_kvtool("import '" + scenes + c.file + "'", dir.path());
    EXPECT_EQ(0, run.code) << c.file << ": " << run.err;
    EXPECT_EQ("KEO 3D Scene: " + std::string(c.info) + "\n", run.out) << c.file;
  }
}

TEST(KvtoolScene, FilesWithoutSceneTextFailToImportAndToBuildWithTheReason)
{
  TempDir dir;
  std::string noise;
  uint32_t state = 99;
  for (int i = 0; i < 5000; ++i) {
    state = state * 214013u + 2531011u;
    noise += static_cast<char>((state >> 16) & 0xFF);
  }
  write_text_file(dir.file("noise.keo"), noise);
  write_text_file(dir.file("notes.keo"), "Notes for the show\nMusic: 120 BPM\n");
  for (const char* file : {"noise.keo", "notes.keo"}) {
    ToolRun run = run_kvtool(std::string("import ") + file, dir.path());
    EXPECT_EQ(1, run.code) << file;
    EXPECT_EQ("", run.out) << file;
    EXPECT_NE(std::string::npos, run.err.find(std::string(file) + ": importer \"KEO 3D Scene\" could not read the file"))
        << run.err;
    EXPECT_NE(std::string::npos, run.err.find("no scene text")) << run.err;
  }
  write_text_file(dir.file("show.json"), R"({
    "imports": [{"folder": "3D", "items": ["notes.keo"]}],
    "composition": {"size": [400, 200], "end": "2s", "color": [0, 0, 0], "layers": []}})");
  ToolRun build = run_kvtool("build show.json -o show.dmo", dir.path());
  EXPECT_NE(0, build.code);
  EXPECT_NE(std::string::npos, build.err.find("could not read \"notes.keo\"")) << build.err;
  EXPECT_NE(std::string::npos, build.err.find("no scene text")) << build.err;
  EXPECT_FALSE(std::filesystem::exists(dir.file("show.dmo")));
}

TEST(KvtoolScene, ShowWithAScenePlayerBuildsRendersAndRebuildsFromItsDump)
{
  TempDir dir;
  write_scene_show(dir);
  ToolRun build = run_kvtool("build show.json -o show.dmo", dir.path());
  ASSERT_EQ(0, build.code) << build.err;
  EXPECT_EQ(std::string::npos, build.err.find("NO texture HANDLE")) << build.err;

  ToolRun info = run_kvtool("info show.dmo", dir.path());
  ASSERT_EQ(0, info.code) << info.err;
  EXPECT_NE(std::string::npos, info.out.find("2 nodes, 2 meshes, 1 cameras, 1 materials, 1 lights")) << info.out;
  EXPECT_NE(std::string::npos, info.out.find("checker.png")) << info.out;

  // The cube's front face in the middle of the picture: lit red at half intensity, textured
  // white.
  ToolRun render = run_kvtool("render show.dmo --fps 1 --to 1s -o frames", dir.path());
  ASSERT_EQ(0, render.code) << render.err;
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  ASSERT_TRUE(read_png_pixels(dir.file("frames/frame_000000.png"), width, height, rgba));
  ASSERT_EQ(400, width);
  const uint8_t* centre = &rgba[(100u * 400u + 170u) * 4u];
  EXPECT_NEAR(centre[0], 141, 8);
  EXPECT_NEAR(centre[1], 13, 8);
  EXPECT_NEAR(centre[2], 13, 8);
  EXPECT_EQ(0, rgba[0] | rgba[1] | rgba[2]);

  std::filesystem::create_directory(dir.file("again"));
  ToolRun dump = run_kvtool("dump show.dmo -o again/show.json", dir.path());
  ASSERT_EQ(0, dump.code) << dump.err;
  ToolRun rebuild = run_kvtool("build again/show.json -o again.dmo", dir.path());
  ASSERT_EQ(0, rebuild.code) << rebuild.err;
  std::vector<uint8_t> first, second;
  ASSERT_TRUE(read_whole_file(dir.file("show.dmo"), first));
  ASSERT_TRUE(read_whole_file(dir.file("again.dmo"), second));
  EXPECT_EQ(first, second);

  // A texture that is not beside the scene is the importer's own "not found" case.
  std::filesystem::remove(dir.file("scenes/checker.png"));
  ToolRun missing = run_kvtool("import scenes/cube.keo", dir.path());
  EXPECT_EQ(0, missing.code) << missing.err;
  EXPECT_NE(std::string::npos, missing.err.find("NO texture HANDLE!!!")) << missing.err;
  EXPECT_EQ("KEO 3D Scene: 2 nodes, 2 meshes, 1 cameras, 1 materials, 1 lights\n", missing.out);
}

TEST(KvtoolScene, SceneWithoutCameraSaysSoAndShowsTheCameraAndLightItAsksFor)
{
  TempDir dir;
  std::filesystem::create_directory(dir.file("scenes"));
  write_text_file(dir.file("scenes/cube.keo"), cube_without_camera());
  const std::string no_camera = "scene \"cube.keo\" has no camera: a KEO Player draws nothing";

  // Nothing asked for: nothing added, and every command says why the player stays empty.
  write_text_file(dir.file("plain.json"), player_show(R"("scenes/cube.keo")", ""));
  ToolRun build = run_kvtool("build plain.json -o plain.dmo", dir.path());
  ASSERT_EQ(0, build.code) << build.err;
  EXPECT_NE(std::string::npos, build.err.find(no_camera)) << build.err;
  EXPECT_EQ(std::string::npos, build.err.find("note:")) << build.err;
  ToolRun info = run_kvtool("info plain.dmo", dir.path());
  EXPECT_NE(std::string::npos, info.out.find("1 nodes, 2 meshes, 0 cameras, 1 materials, 0 lights")) << info.out;
  EXPECT_NE(std::string::npos, info.out.find(no_camera)) << info.out;
  ToolRun import = run_kvtool("import scenes/cube.keo", dir.path());
  EXPECT_EQ("KEO 3D Scene: 1 nodes, 2 meshes, 0 cameras, 1 materials, 0 lights\n", import.out);
  EXPECT_NE(std::string::npos, import.err.find(no_camera)) << import.err;

  // A camera named in "Camera" that the scene does not have.
  write_text_file(dir.file("named.json"), player_show(R"("scenes/cube.keo")", R"("Camera01")"));
  ToolRun named = run_kvtool("build named.json -o named.dmo", dir.path());
  EXPECT_EQ(1, named.code);
  EXPECT_NE(std::string::npos, named.err.find("\"Camera01\" is not a camera of the scene (it has none")) << named.err;
  EXPECT_NE(std::string::npos, named.err.find("takes a camera's name or its index")) << named.err;

  // Asked for: a framing camera and a light at it, chosen by name; the cube's lit red
  // front fills the middle of the picture.
  write_text_file(dir.file("framed.json"),
                  player_show(R"({"file": "scenes/cube.keo", "add": ["camera", "light"]})", R"("Framing Camera")"));
  build = run_kvtool("build framed.json -o framed.dmo", dir.path());
  ASSERT_EQ(0, build.code) << build.err;
  EXPECT_EQ(std::string::npos, build.err.find("has no camera")) << build.err;
  EXPECT_NE(std::string::npos, build.err.find("note: framed.json: /imports/0: added camera 0 \"Framing Camera\""))
      << build.err;
  EXPECT_NE(std::string::npos, build.err.find("added omni light \"Framing Light\"")) << build.err;
  info = run_kvtool("info framed.dmo", dir.path());
  EXPECT_NE(std::string::npos, info.out.find("2 nodes, 2 meshes, 1 cameras, 1 materials, 1 lights")) << info.out;
  EXPECT_EQ(std::string::npos, info.out.find("has no camera")) << info.out;
  ToolRun render = run_kvtool("render framed.dmo --fps 1 --to 1s -o frames", dir.path());
  ASSERT_EQ(0, render.code) << render.err;
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  ASSERT_TRUE(read_png_pixels(dir.file("frames/frame_000000.png"), width, height, rgba));
  ASSERT_EQ(200, width);
  const uint8_t* centre = &rgba[(50u * 200u + 100u) * 4u];
  EXPECT_GT(centre[0], 60) << int(centre[0]) << " " << int(centre[1]) << " " << int(centre[2]);
  EXPECT_LT(centre[1], 40);
  // The whole cube is in the picture: the border rows and columns stay background.
  for (int x = 0; x < width; ++x) {
    EXPECT_EQ(0, rgba[static_cast<size_t>(x) * 4] | rgba[(static_cast<size_t>(height - 1) * width + x) * 4]) << x;
  }
  for (int y = 0; y < height; ++y) {
    const size_t left = static_cast<size_t>(y) * width * 4;
    EXPECT_EQ(0, rgba[left] | rgba[left + (width - 1) * 4]) << y;
  }
}

TEST(KvtoolScene, BmpTextureIsStoredAsPngAndMissingOrSubMaterialTexturesAreNamed)
{
  TempDir dir;
  std::filesystem::create_directory(dir.file("scenes"));
  write_text_file(dir.file("scenes/cube.keo"), cube_with_texture("C:\\maps\\PAINT.BMP", "C:\\maps\\inner.bmp"));
  write_bmp(dir.file("scenes/paint.bmp"), 4, 4, 0, 200, 0);
  write_text_file(dir.file("show.json"), player_show(R"("scenes/cube.keo")", R"("Camera01")"));
  ToolRun build = run_kvtool("build show.json -o show.dmo", dir.path());
  ASSERT_EQ(0, build.code) << build.err;
  EXPECT_NE(std::string::npos, build.err.find("converted \"scenes/paint.bmp\" to PNG with stb_image (libstb; the "
                                              "player reads PNG and JPG only), stored as \"paint.png\""))
      << build.err;
  EXPECT_NE(std::string::npos, build.err.find("material 0, sub-material 0: texture \"C:\\maps\\inner.bmp\" is "
                                              "not used")) << build.err;
  ToolRun info = run_kvtool("info show.dmo", dir.path());
  EXPECT_NE(std::string::npos, info.out.find("PNG Image \"paint.png\"")) << info.out;

  // The green picture on the white cube's lit front.
  ToolRun render = run_kvtool("render show.dmo --fps 1 --to 1s -o frames", dir.path());
  ASSERT_EQ(0, render.code) << render.err;
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  ASSERT_TRUE(read_png_pixels(dir.file("frames/frame_000000.png"), width, height, rgba));
  const uint8_t* centre = &rgba[(50u * 200u + 100u) * 4u];
  EXPECT_GT(centre[1], 60) << int(centre[0]) << " " << int(centre[1]) << " " << int(centre[2]);
  EXPECT_LT(centre[0], 30);
  EXPECT_LT(centre[2], 30);

  // Without the picture: the reader's own text, then where kvtool looked.
  std::filesystem::remove(dir.file("scenes/paint.bmp"));
  ToolRun missing = run_kvtool("import scenes/cube.keo", dir.path());
  EXPECT_EQ(0, missing.code) << missing.err;
  const size_t reader_text = missing.err.find("NO texture HANDLE!!!");
  const size_t looked = missing.err.find("texture \"C:\\maps\\PAINT.BMP\" not found: looked for \"PAINT.BMP\" "
                                         "(any case) among the import list's files and in the folder \"scenes\"");
  ASSERT_NE(std::string::npos, reader_text) << missing.err;
  ASSERT_NE(std::string::npos, looked) << missing.err;
  EXPECT_LT(reader_text, looked);

  // A file that is no picture.
  write_text_file(dir.file("scenes/paint.bmp"), "not a picture");
  ToolRun broken = run_kvtool("import scenes/cube.keo", dir.path());
  EXPECT_NE(std::string::npos, broken.err.find("\"scenes/paint.bmp\" cannot be converted to PNG: stb_image cannot "
                                               "read it")) << broken.err;
}

TEST(KvtoolScene, ReadmeSceneExampleShowsRealModels)
{
  const std::string scenes = std::string(KOLVANE_TESTDATA_DIR) + "/scenes/";
  if (!std::filesystem::exists(scenes))
    GTEST_SKIP() << "the shared test material is missing (" << scenes << ")";
  const std::string readme = read_file_text(std::string(KOLVANE_SOURCE_DIR) + "/tools/README.md");
  const size_t section = readme.find("## 3D scenes");
  ASSERT_NE(std::string::npos, section);
  const size_t begin = readme.find("```jsonc\n", section);
  ASSERT_NE(std::string::npos, begin);
  const size_t end = readme.find("```", begin + 9);
  // A box with a camera of its own (the example picks the added one by name), and a
  // motion-capture skeleton with no camera, light or material: its bones are small and far
  // apart (each mesh is placed by its node transform on top of the exporter's world
  // coordinates), so only some of the picture is covered.
  struct Case {
    const char* file;
    int least_pixels;
  };
  for (const Case& c : {Case{"TargetCameraAnim.ase", 640 * 360 / 10}, Case{"MotionCaptureROM.ase", 30}}) {
    SCOPED_TRACE(c.file);
    TempDir dir;
    write_text_file(dir.file("show.json"), readme.substr(begin + 9, end - begin - 9));
    std::filesystem::copy_file(scenes + c.file, dir.file("model.ase"));
    ToolRun render = run_kvtool("render show.json --fps 1 --from 2s --to 3s -o frames", dir.path());
    ASSERT_EQ(0, render.code) << render.err;
    EXPECT_EQ(std::string::npos, render.err.find("has no camera")) << render.err;
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(read_png_pixels(dir.file("frames/frame_000000.png"), width, height, rgba));
    // The background is (0.1, 0.1, 0.15).
    EXPECT_GT(drawn_pixels(rgba, 26, 26, 38), c.least_pixels);
  }
}

// The scene importer reads ".ase" files as well as its own ".keo": describe names both.
TEST(KvtoolScene, DescribeNamesEveryExtensionTheSceneImporterReads)
{
  TempDir dir;
  ToolRun importer = run_kvtool("describe 'keo 3d scene'", dir.path());
  ASSERT_EQ(0, importer.code) << importer.err;
  EXPECT_NE(std::string::npos, importer.out.find("\n  files: .keo, .ase\n")) << importer.out;
  ToolRun list = run_kvtool("describe", dir.path());
  ASSERT_EQ(0, list.code) << list.err;
  EXPECT_NE(std::string::npos, list.out.find("(.keo, .ase)\n")) << list.out;
}

TEST(KvtoolScene, CommandsThatNeitherDrawNorPlayLoadNoGraphicsOrSoundLibrary)
{
  // The show needs the keo module, which is loaded; SDL, OpenGL and mpg123 (and what they
  // bring) are opened only by drawing. render -o null draws: the same trace shows them.
  TempDir dir;
  write_scene_show(dir);
  ASSERT_EQ(0, run_kvtool("build show.json -o show.dmo", dir.path()).code);
  std::vector<const char*> drawing_libraries = {"libSDL2", "libOpenGL", "libGL.", "libGLU", "libmpg123",
                                                "libasound", "libpulse"};
#ifndef __SANITIZE_ADDRESS__
  // The sanitizer build keeps Mesa's EGL and GLX drivers loaded from the start
  // (platform/SanitizerDriverPin.cpp), which brings these.
  drawing_libraries.insert(drawing_libraries.end(), {"libGLX", "libEGL", "libX11", "libwayland"});
#endif
  for (const char* arguments : {"info show.dmo", "build show.json -o again.dmo", "dump show.dmo -o dumped/show.json",
                                "describe \"KEO Player\"", "import scenes/cube.keo", "info show.dmo --chunks"}) {
    SCOPED_TRACE(arguments);
    int code = -1;
    const std::string loaded = loaded_libraries(arguments, dir.path(), code);
    EXPECT_EQ(0, code);
    if (std::string(arguments).find("--chunks") == std::string::npos) {
      EXPECT_NE(std::string::npos, loaded.find("keo.dat")) << loaded;
    }
    for (const char* library : drawing_libraries)
      EXPECT_EQ(std::string::npos, loaded.find(library)) << library << " in\n" << loaded;
  }
  int code = -1;
  const std::string drawing = loaded_libraries("render show.dmo --to 1t -o null", dir.path(), code);
  EXPECT_EQ(0, code);
  EXPECT_NE(std::string::npos, drawing.find("libSDL2")) << drawing;
  EXPECT_NE(std::string::npos, drawing.find("libOpenGL")) << drawing;
  EXPECT_FALSE(std::filesystem::exists(dir.file("null")));
}
