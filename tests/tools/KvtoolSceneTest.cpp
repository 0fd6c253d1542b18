// kvtool with the keo module found beside it: scene files import with the counts they hold,
// and a show that imports a scene (with a texture found beside it under another case) and
// places a "KEO Player" builds, lists the scene, renders it, and rebuilds byte for byte from
// its dump.
#include "ShowFixtures.h"
#include "TempDir.h"
#include "ToolSessionC.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

namespace {

struct ToolRun {
  int code;
  std::string out;
  std::string err;
};

// `environment` holds assignments for kvtool's environment ("NAME='value' ...").
ToolRun run_kvtool(const std::string& arguments, const std::string& directory, const std::string& environment = "")
{
  TempDir capture;
  std::string command = "cd '" + directory + "' && " + environment + " '" KVTOOL_PROGRAM "' " + arguments + " >'" + capture.file("out") +
                        "' 2>'" + capture.file("err") + "'";
  int status = std::system(command.c_str());
  ToolRun run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, "", ""};
  std::vector<uint8_t> bytes;
  if (read_whole_file(capture.file("out"), bytes))
    run.out.assign(bytes.begin(), bytes.end());
  if (read_whole_file(capture.file("err"), bytes))
    run.err.assign(bytes.begin(), bytes.end());
  return run;
}

// Reads a PNG as RGBA rows.
bool read_png(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgba)
{
  png_image image;
  std::memset(&image, 0, sizeof(image));
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str()))
    return false;
  image.format = PNG_FORMAT_RGBA;
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  rgba.assign(PNG_IMAGE_SIZE(image), 0);
  bool ok = png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr) != 0;
  png_image_free(&image);
  return ok;
}

std::string read_text(const std::string& path)
{
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// The test cube with a texture named by a Windows path in another case, and a show that
// plays it in a "KEO Player".
void write_scene_show(const TempDir& dir)
{
  std::string scene = read_text(std::string(KOLVANE_SOURCE_DIR) + "/tests/plugins/keo/data/cube.keo");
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

// The libraries the dynamic loader loaded during a kvtool run (LD_DEBUG=files lines
// "file=NAME [0];  needed by ..." or "... dynamically loaded by ...").
std::string loaded_libraries(const std::string& arguments, const std::string& directory, int& code)
{
  TempDir trace;
  ToolRun run = run_kvtool(arguments, directory, "LD_DEBUG=files LD_DEBUG_OUTPUT='" + trace.file("ld") + "'");
  code = run.code;
  std::string loaded;
  for (const auto& entry : std::filesystem::directory_iterator(trace.path())) {
    std::istringstream lines(read_text(entry.path().string()));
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
  ASSERT_TRUE(read_png(dir.file("frames/frame_000000.png"), width, height, rgba));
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
  const std::string drawing = loaded_libraries("render show.dmo --to 1 -o null", dir.path(), code);
  EXPECT_EQ(0, code);
  EXPECT_NE(std::string::npos, drawing.find("libSDL2")) << drawing;
  EXPECT_NE(std::string::npos, drawing.find("libOpenGL")) << drawing;
  EXPECT_FALSE(std::filesystem::exists(dir.file("null")));
}
