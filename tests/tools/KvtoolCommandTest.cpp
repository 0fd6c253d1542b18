// The kvtool program: exit codes and one-line reasons, and `render` of a two-second show to
// PNG frames on the real OpenGL device (SDL's offscreen driver), checked on the pixels the
// description determines. Also an in-process render of an X-Image at a known place.
#include "commands/ToolCommands.h"
#include "composition/CompositionC.h"
#include "description/ClassLookup.h"
#include "KvtoolRun.h"
#include "player/BuiltinClasses.h"
#include "PngPixels.h"
#include "render/FrameRendererC.h"
#include "render/VideoEncoderC.h"
#include "session/DocumentWriterC.h"
#include "session/ShowDocumentC.h"
#include "session/ToolSessionC.h"
#include "ShowFixtures.h"
#include "TempDir.h"
#include "XImageEffectC.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

void expect_pixel(const std::vector<uint8_t>& rgba, int width, int x, int y, int r, int g, int b)
{
  const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
  EXPECT_NEAR(r, p[0], 2) << "at " << x << "," << y;
  EXPECT_NEAR(g, p[1], 2) << "at " << x << "," << y;
  EXPECT_NEAR(b, p[2], 2) << "at " << x << "," << y;
}

} // namespace

TEST(KvtoolCommand, FailuresExitNonZeroWithOneLine)
{
  TempDir dir;
  write_text_file(dir.file("bad.json"), R"({"composition": {"layers": [{"effects": [{"class": "Nope"}]}]}})");
  write_text_file(dir.file("junk.dmo"), "not a document at all");
  write_text_file(dir.file("nodevice.json"), R"({"devices": []})");
  write_text_file(dir.file("ok.json"), R"({"composition": {"size": [16, 16], "end": "2s"}})");
  // A document without a device entry, as another tool may write it.
  {
    ShowDocumentC document;
    document.m_composition = new CompositionC();
    std::vector<uint8_t> bytes;
    ASSERT_EQ(0, DocumentWriterC::write_memory(document, bytes));
    ASSERT_TRUE(write_whole_file(dir.file("nodevice.dmo"), bytes.data(), bytes.size()));
  }
  struct Case {
    std::string arguments;
    int code;
    const char* reason;
  };
  const Case cases[] = {
      {"build bad.json -o out.dmo", 1, "kvtool: bad.json:1:52: /composition/layers/0/effects/0/class: unknown class \"Nope\"\n"},
      {"build missing.json -o out.dmo", 1, "kvtool: missing.json: cannot read the file\n"},
      {"build nodevice.json -o out.dmo", 1, "kvtool: nodevice.json:1:13: /devices: a show needs a graphics device driver"},
      {"info junk.dmo", 1, "kvtool: junk.dmo: the file is not a document (wrong signature, result 6)\n"},
      {"info --chunks junk.dmo", 1, "kvtool: junk.dmo: not a document (wrong signature)\n"},
      {"import nothing.png", 1, "kvtool: nothing.png: file not found\n"},
      {"import bad.json", 1, "kvtool: bad.json: no importer is registered for this extension (name one with --as)\n"},
      {"frobnicate", 2, "kvtool: unknown command \"frobnicate\"\n"},
      {"build bad.json", 2, "kvtool: build needs one description and -o OUTPUT\n"},
      {"render bad.json -o frames --fps 0", 1, "kvtool: --fps must be a whole number from 1 to 1000\n"},
      // The loader's own reason, which the player shows in its message box.
      {"info nodevice.dmo", 1,
       "kvtool: nodevice.dmo: no graphics device could be provided (result 3): No default device driver.\n"},
      {"render nodevice.dmo -o frames", 1,
       "kvtool: nodevice.dmo: no graphics device could be provided (result 3): No default device driver.\n"},
      // "10" would be ten ticks, a single frame.
      {"render ok.json -o frames --from 10", 1,
       "kvtool: --from: \"10\" has no unit: write \"10s\" for seconds, \"10b\" for beats or \"10t\" for ticks\n"},
      {"render ok.json -o frames --to 2.5", 1, "kvtool: --to: \"2.5\" has no unit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    ToolRun run = run_kvtool(c.arguments, dir.path());
    EXPECT_EQ(c.code, run.code);
    // The reason opens kvtool's own output; only the plug-in scan's report (of the
    // modules beside kvtool) may come before it.
    const size_t at = run.err.find(c.reason);
    ASSERT_NE(std::string::npos, at) << run.err;
    EXPECT_TRUE(at == 0 || run.err[at - 1] == '\n') << run.err;
    EXPECT_EQ(std::string::npos, run.err.substr(0, at).find("kvtool:")) << run.err;
  }
  EXPECT_FALSE(std::filesystem::exists(dir.file("out.dmo")));
  for (const char* command : {"build", "dump", "info", "import", "describe", "new", "render", "play"}) {
    ToolRun help = run_kvtool(std::string(command) + " --help", dir.path());
    EXPECT_EQ(0, help.code) << command;
    EXPECT_EQ(0u, help.out.find(std::string("usage: kvtool ") + command)) << help.out;
  }
}

TEST(KvtoolCommand, BuildInfoImportAndDumpFromTheCommandLine)
{
  TempDir dir;
  ASSERT_TRUE(write_solid_png(dir.file("red.png"), 8, 8, 255, 0, 0));
  write_text_file(dir.file("show.json"),
                  R"({"music": "m.mp3", "imports": ["red.png"], "composition": {"name": "CLI", "end": "4s"}})");
  ToolRun build = run_kvtool("build show.json -o show.dmo", dir.path());
  ASSERT_EQ(0, build.code) << build.err;
  ToolRun info = run_kvtool("info show.dmo", dir.path());
  EXPECT_EQ(0, info.code) << info.err;
  EXPECT_NE(std::string::npos, info.out.find("Composition \"CLI\"")) << info.out;
  EXPECT_NE(std::string::npos, info.out.find("end 8192 (4.000s)")) << info.out;
  ToolRun chunks = run_kvtool("info show.dmo --chunks", dir.path());
  EXPECT_EQ(0, chunks.code);
  EXPECT_NE(std::string::npos, chunks.out.find("0x5000 v0x10001 size 42")) << chunks.out;
  ToolRun import = run_kvtool("import red.png", dir.path());
  EXPECT_EQ(0, import.code) << import.err;
  EXPECT_EQ(0u, import.out.find("PNG Image: RGB")) << import.out;

  std::filesystem::create_directory(dir.file("again"));
  ToolRun dump = run_kvtool("dump show.dmo -o again/show.json", dir.path());
  ASSERT_EQ(0, dump.code) << dump.err;
  EXPECT_TRUE(std::filesystem::exists(dir.file("again/red.png")));
  ToolRun rebuild = run_kvtool("build again/show.json -o again.dmo", dir.path());
  ASSERT_EQ(0, rebuild.code) << rebuild.err;
  std::vector<uint8_t> first, second;
  ASSERT_TRUE(read_whole_file(dir.file("show.dmo"), first));
  ASSERT_TRUE(read_whole_file(dir.file("again.dmo"), second));
  EXPECT_EQ(first, second);
}

TEST(KvtoolCommand, NoSilentTraps)
{
  TempDir dir;
  ASSERT_TRUE(write_solid_png(dir.file("red.png"), 8, 8, 255, 0, 0));
  write_text_file(dir.file("show.json"), R"({"music": "gone.mp3", "imports": ["red.png"],
                                            "composition": {"size": [32, 24], "end": "2b"}})");
  // A missing music file is reported, and the document is still built.
  ToolRun build = run_kvtool("build show.json -o show.dmo", dir.path());
  ASSERT_EQ(0, build.code) << build.err;
  EXPECT_EQ("kvtool: warning: show.json: /music: music file \"gone.mp3\" not found beside the description; the "
            "show plays without sound\n",
            build.err);

  // dump refuses to replace a user's different picture, replaces it with --force, and
  // writing the same bytes again is no conflict.
  std::filesystem::create_directory(dir.file("out"));
  ASSERT_TRUE(write_solid_png(dir.file("out/red.png"), 8, 8, 0, 255, 0));
  std::vector<uint8_t> mine;
  ASSERT_TRUE(read_whole_file(dir.file("out/red.png"), mine));
  ToolRun refused = run_kvtool("dump show.dmo -o out/show.json", dir.path());
  EXPECT_EQ(1, refused.code);
  EXPECT_EQ("kvtool: out/red.png: the file exists and differs (--force replaces it)\n", refused.err);
  std::vector<uint8_t> after;
  ASSERT_TRUE(read_whole_file(dir.file("out/red.png"), after));
  EXPECT_EQ(mine, after);
  EXPECT_FALSE(std::filesystem::exists(dir.file("out/show.json")));
  ToolRun forced = run_kvtool("dump show.dmo -o out/show.json --force", dir.path());
  EXPECT_EQ(0, forced.code) << forced.err;
  ToolRun again = run_kvtool("dump show.dmo -o out/show.json", dir.path());
  EXPECT_EQ(0, again.code) << again.err;
  write_text_file(dir.file("out/show.json"), "{}");
  ToolRun description = run_kvtool("dump show.dmo -o out/show.json", dir.path());
  EXPECT_EQ(1, description.code);
  EXPECT_EQ("kvtool: out/show.json: the file exists and differs (--force replaces it)\n", description.err);

  // An output name that is neither a frame folder nor a video container.
  ToolRun gif = run_kvtool("render show.dmo -o show.gif", dir.path());
  EXPECT_EQ(1, gif.code);
  EXPECT_EQ(0u, gif.err.find("kvtool: show.gif: \".gif\" is neither a folder of PNG frames")) << gif.err;

  // The device's start and stop lines only with --verbose.
  ToolRun quiet = run_kvtool("render show.dmo -o frames --to 1t", dir.path());
  EXPECT_EQ(0, quiet.code) << quiet.err;
  EXPECT_EQ("", quiet.err);
  ToolRun verbose = run_kvtool("--verbose render show.dmo -o frames --to 1t", dir.path());
  EXPECT_EQ(0, verbose.code) << verbose.err;
  EXPECT_NE(std::string::npos, verbose.err.find("Device Create")) << verbose.err;
}

TEST(KvtoolCommand, MusicThePlayerCannotPlayIsReportedByBuildAndRefusedByRender)
{
  TempDir dir;
  ASSERT_EQ(0, std::system("command -v ffmpeg >/dev/null")) << "ffmpeg is needed (scripts/setup.sh installs it)";
  write_wav_file(dir.file("music.mp3"), 0.5);
  std::filesystem::copy_file(KV_TEST_MUSIC, dir.file("real.mp3"));
  write_text_file(dir.file("show.json"), R"({"music": "music.mp3", "composition": {"size": [32, 24], "end": "1s"}})");
  write_text_file(dir.file("real.json"), R"({"music": "real.mp3", "composition": {"size": [32, 24], "end": "1s"}})");
  const std::string reason = "music.mp3 is a WAV file; the player plays MP3 only";
  const std::string hint = "(convert it to MP3, for example: ffmpeg -i music.mp3 -c:a libmp3lame -q:a 2 "
                           "music-converted.mp3)\n";

  // build warns and still writes the document.
  ToolRun build = run_kvtool("build show.json -o show.dmo", dir.path());
  EXPECT_EQ(0, build.code) << build.err;
  EXPECT_EQ("kvtool: warning: show.json: /music: " + reason + ", so the show plays without sound " + hint, build.err);
  EXPECT_TRUE(std::filesystem::exists(dir.file("show.dmo")));
  ToolRun real = run_kvtool("build real.json -o real.dmo", dir.path());
  EXPECT_EQ(0, real.code) << real.err;
  EXPECT_EQ("", real.err);

  // render refuses to put it into a video, whether the document names it or --music does;
  // frames need no music and are written.
  for (const char* arguments : {"render show.json -o show.mp4", "render real.json --music music.mp3 -o show.mp4"}) {
    SCOPED_TRACE(arguments);
    ToolRun render = run_kvtool(arguments, dir.path());
    EXPECT_EQ(1, render.code);
    EXPECT_EQ("kvtool: " + reason + "; the player plays the show without sound, so no video is made with this music " +
                  hint,
              render.err);
    EXPECT_FALSE(std::filesystem::exists(dir.file("show.mp4")));
  }
  ToolRun frames = run_kvtool("render show.json --fps 2 -o frames", dir.path());
  EXPECT_EQ(0, frames.code) << frames.err;
}

TEST(KvtoolCommand, RenderTimesTakeMinutes)
{
  TempDir dir;
  write_text_file(dir.file("show.json"), R"({"composition": {"size": [16, 16], "end": "2m"}})");
  ToolRun render = run_kvtool("render show.json --fps 2 --from 1m30s --to 1m32.5s -o null", dir.path());
  EXPECT_EQ(0, render.code) << render.err;
  EXPECT_EQ("5 frames at 2 fps (16 x 16) drawn, nothing written\n", render.out);
}

TEST(KvtoolCommand, DescribeListsClassesAndTheLabelsToWrite)
{
  TempDir dir;
  ToolRun list = run_kvtool("describe", dir.path());
  ASSERT_EQ(0, list.code) << list.err;
  for (const char* expected : {"Effects:\n", "\"X-Image\"", "Importers:\n", "\"PNG Image\"", "(.png)",
                               "Device drivers:\n", "\"OpenGL Device Driver\""})
    EXPECT_NE(std::string::npos, list.out.find(expected)) << expected << "\n" << list.out;

  // The class's own gizmos in full, then the shared Render and Blur gizmos by name only;
  // --all lists their parameters after the class's own.
  const char* const own[] = {"\"X-Image\" (Effects, 0x18DA039D:0xA74B471F)\n", "  gizmo \"Transform\" (\"#0\")\n",
                             "    \"Position\": [x, y], default [0, 0], step 0.1, animates\n",
                             "    \"Image Source\": import, default null, animates\n", "  gizmo \"Border\" (\"#3\")\n"};
  const char* const shared[] = {
      "  gizmo \"Render\" (\"#2\")\n",
      "    \"Blending\": integer, default \"Disabled\", range -1 to 1, step 1, on/off (true, false), choices \"N/A\" = "
      "-1, \"Disabled\" = 0, \"Enabled\" = 1, animates\n",
      "    \"Red Color Mask\": integer, default \"GL_TRUE\", range -1 to 1, step 1, choices",
      "  gizmo \"Blur\" (\"#4\")\n", "    \"  Frames#2\" (or \"Frames#2\"): integer, default 2, step 1, animates\n"};
  ToolRun image = run_kvtool("describe x-image", dir.path());
  ASSERT_EQ(0, image.code) << image.err;
  for (const char* expected : own)
    EXPECT_NE(std::string::npos, image.out.find(expected)) << expected << "\n" << image.out;
  for (const char* hidden : shared)
    EXPECT_EQ(std::string::npos, image.out.find(hidden)) << hidden << "\n" << image.out;
  EXPECT_NE(std::string::npos,
            image.out.find("\n  gizmo \"Render\" (\"#2\"): shared, 48 parameters (kvtool describe \"X-Image\" --all "
                           "lists them)\n  gizmo \"Blur\" (\"#4\"): shared, 42 parameters"))
      << image.out;
  ToolRun all = run_kvtool("describe x-image --all", dir.path());
  ASSERT_EQ(0, all.code) << all.err;
  for (const char* expected : own)
    EXPECT_NE(std::string::npos, all.out.find(expected)) << expected << "\n" << all.out;
  for (const char* expected : shared)
    EXPECT_NE(std::string::npos, all.out.find(expected)) << expected << "\n" << all.out;
  EXPECT_LT(all.out.find("gizmo \"Border\""), all.out.find("gizmo \"Render\"")) << all.out;
  EXPECT_EQ(0u, all.out.find(image.out.substr(0, image.out.find("  gizmo \"Render\"")))) << all.out;

  ToolRun unknown = run_kvtool("describe Nope", dir.path());
  EXPECT_EQ(1, unknown.code);
  EXPECT_EQ("kvtool: unknown class \"Nope\" (kvtool describe lists them)\n", unknown.err);
}

// The example of tools/README.md, as written there, with the picture `kvtool new` writes:
// it builds, and its first frame shows the picture, the moving copy and the sphere.
TEST(KvtoolCommand, NewStarterAndTheReadmeExampleShowPicturesOnTheFirstFrame)
{
  TempDir dir;
  ToolRun created = run_kvtool("new starter", dir.path());
  ASSERT_EQ(0, created.code) << created.err;
  ToolRun again = run_kvtool("new starter", dir.path());
  EXPECT_EQ(1, again.code);
  EXPECT_NE(std::string::npos, again.err.find("exists")) << again.err;

  std::vector<uint8_t> readme;
  ASSERT_TRUE(read_whole_file(KOLVANE_SOURCE_DIR "/tools/README.md", readme));
  const std::string text(readme.begin(), readme.end());
  const size_t section = text.find("## A first show");
  ASSERT_NE(std::string::npos, section);
  const size_t begin = text.find("```jsonc\n", section);
  ASSERT_NE(std::string::npos, begin);
  const size_t end = text.find("\n```\n", begin);
  ASSERT_NE(std::string::npos, end);
  const std::string example = text.substr(begin + 9, end + 1 - (begin + 9));
  EXPECT_EQ(std::string(STARTER_SHOW), example) << "the README shows what `kvtool new` writes";

  std::filesystem::create_directory(dir.file("readme"));
  write_text_file(dir.file("readme/show.json"), example);
  std::filesystem::copy_file(dir.file("starter/picture.png"), dir.file("readme/picture.png"));
  ToolRun build = run_kvtool("build readme/show.json -o readme/show.dmo", dir.path());
  ASSERT_EQ(0, build.code) << build.err;
  EXPECT_EQ("", build.err);
  ToolRun render = run_kvtool("render readme/show.json -o frames --to 1t", dir.path());
  ASSERT_EQ(0, render.code) << render.err;
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
  ASSERT_TRUE(read_png_pixels(dir.file("frames/frame_000000.png"), width, height, rgba));
  ASSERT_EQ(640, width);
  ASSERT_EQ(360, height);
  // PNG rows run from the top; the layout's y from the bottom.
  auto at = [&](int x, int y) { return &rgba[(static_cast<size_t>(height - 1 - y) * width + x) * 4]; };
  auto is_picture = [](const uint8_t* p) { return p[0] > 200 && p[1] > 100 && p[2] < 80; };
  EXPECT_TRUE(is_picture(at(160 - 20, 180 - 20))) << "the still picture";
  // The moving copy is drawn at three quarters over the dark background.
  const uint8_t* mover = at(40 - 8, 60 - 8);
  EXPECT_TRUE(mover[0] > 150 && mover[1] > 60 && mover[2] < 80) << "the moving copy at its first key";
  EXPECT_TRUE(is_picture(at(480, 200)) || is_picture(at(480 - 10, 200 - 10))) << "the sphere";
  expect_pixel(rgba, width, 5, 5, 13, 13, 51);
}

TEST(KvtoolCommand, RenderWritesFramesOfTheBackgroundAtTheFrameClock)
{
  TempDir dir;
  write_text_file(dir.file("show.json"),
                  R"({"composition": {"size": [64, 48], "end": "2s", "color": [1, 0.5, 0]}})");
  ToolRun render = run_kvtool("render show.json --fps 5 -o frames", dir.path());
  ASSERT_EQ(0, render.code) << render.err;
  // Two seconds at 5 frames a second.
  for (int i = 0; i < 10; ++i) {
    char name[32];
    std::snprintf(name, sizeof(name), "frames/frame_%06d.png", i);
    EXPECT_TRUE(std::filesystem::exists(dir.file(name))) << name;
  }
  EXPECT_FALSE(std::filesystem::exists(dir.file("frames/frame_000010.png")));
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
  ASSERT_TRUE(read_png_pixels(dir.file("frames/frame_000007.png"), width, height, rgba));
  ASSERT_EQ(64, width);
  ASSERT_EQ(48, height);
  expect_pixel(rgba, width, 0, 0, 255, 128, 0);
  expect_pixel(rgba, width, 63, 47, 255, 128, 0);

  ToolRun sized = run_kvtool("render show.json --fps 2 --from 1s --size 32x16 -o small", dir.path());
  ASSERT_EQ(0, sized.code) << sized.err;
  ASSERT_TRUE(read_png_pixels(dir.file("small/frame_000001.png"), width, height, rgba));
  EXPECT_EQ(32, width);
  EXPECT_EQ(16, height);
  EXPECT_FALSE(std::filesystem::exists(dir.file("small/frame_000002.png")));
}

TEST(KvtoolCommand, RenderedImageAppearsWhereAndWhenTheDescriptionSays)
{
  ToolSessionC session("no-plugins-here");
  if (!find_class_by_name(session.get_registry(), "X-Image"))
    session.get_registry().register_class(get_x_image_desc());
  TempDir dir;
  ASSERT_TRUE(write_solid_png(dir.file("red.png"), 32, 32, 255, 0, 0));
  write_text_file(dir.file("show.json"), R"({
    "imports": ["red.png"],
    "composition": {"size": [160, 120], "end": "2s", "color": [0, 0, 1],
      "layers": [{"effects": [{"class": "X-Image", "span": ["1s", "2s"],
        "gizmos": {"Transform": {"Position": [40, 30]}, "Render": {"Culling": 0}, "Attributes": {"Image Source": "red.png"}}}]}]}})");
  std::vector<std::string> load_errors;
  std::string error;
  ASSERT_TRUE(load_show(session, dir.file("show.json"), load_errors, error)) << error;
  FrameRendererC renderer;
  ASSERT_TRUE(renderer.open(session.get_player(), 160, 120, error)) << error;

  std::vector<uint8_t> rgba;
  // Red pixels of the picture and their bounding box.
  auto red_box = [&](int& count, int& x0, int& y0, int& x1, int& y1) {
    count = 0;
    x0 = y0 = 1 << 20;
    x1 = y1 = -1;
    for (int y = 0; y < 120; ++y) {
      for (int x = 0; x < 160; ++x) {
        const uint8_t* p = &rgba[(static_cast<size_t>(y) * 160 + x) * 4];
        if (p[0] > 200 && p[2] < 50) {
          ++count;
          x0 = std::min(x0, x);
          y0 = std::min(y0, y);
          x1 = std::max(x1, x);
          y1 = std::max(y1, y);
        }
      }
    }
  };
  int count, x0, y0, x1, y1;
  // Before its span: only the background.
  renderer.draw(1000, &rgba);
  ASSERT_EQ(160u * 120u * 4u, rgba.size());
  red_box(count, x0, y0, x1, y1);
  EXPECT_EQ(0, count);
  EXPECT_EQ(255, rgba[2]);
  // Inside it: a 32 x 32 red square centred on the position (40, 30) of the layout. The
  // row order of the layout is the viewport's business: accept the square from either edge.
  renderer.draw(3000, &rgba);
  red_box(count, x0, y0, x1, y1);
  EXPECT_EQ(32 * 32, count);
  EXPECT_EQ(24, x0);
  EXPECT_EQ(55, x1);
  EXPECT_TRUE((y0 == 14 && y1 == 45) || (y0 == 74 && y1 == 105)) << y0 << ".." << y1;
}

TEST(KvtoolCommand, RenderMuxesTheMusicIntoAVideo)
{
  TempDir dir;
  ASSERT_EQ(0, std::system("command -v ffmpeg >/dev/null && command -v ffprobe >/dev/null"))
      << "ffmpeg and ffprobe are needed (scripts/setup.sh installs them)";
  write_text_file(dir.file("show.json"), R"({"composition": {"size": [64, 48], "end": "1s", "color": [0, 1, 0]}})");
  ToolRun render = run_kvtool("render show.json --fps 10 --music '" KV_TEST_MUSIC "' -o show.mp4", dir.path());
  ASSERT_EQ(0, render.code) << render.err;
  ToolRun probe{0, "", ""};
  {
    TempDir capture;
    int status = std::system(("ffprobe -v error -show_entries stream=codec_type,width,height,nb_frames -of csv=p=0 '" +
                              dir.file("show.mp4") + "' > '" + capture.file("out") + "'").c_str());
    ASSERT_EQ(0, status);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(read_whole_file(capture.file("out"), bytes));
    probe.out.assign(bytes.begin(), bytes.end());
  }
  EXPECT_NE(std::string::npos, probe.out.find("video,64,48,10")) << probe.out;
  EXPECT_NE(std::string::npos, probe.out.find("audio")) << probe.out;
}

TEST(KvtoolCommand, VideoNamesReachFfmpegAsTheyAreAndFailuresLeaveNoHalfWrittenVideo)
{
  TempDir dir;
  write_text_file(dir.file("show.json"), R"({"composition": {"size": [32, 24], "end": "1s", "color": [1, 0, 0]}})");
  // A name a shell would act on is just a file name.
  const std::string odd = "it's $(touch pwned) `touch pwned`.mp4";
  ToolRun render = run_kvtool("render show.json --fps 5 -o \"it's \\$(touch pwned) \\`touch pwned\\`.mp4\"", dir.path());
  ASSERT_EQ(0, render.code) << render.err;
  EXPECT_TRUE(std::filesystem::is_regular_file(dir.file(odd)));
  EXPECT_FALSE(std::filesystem::exists(dir.file("pwned")));
  EXPECT_FALSE(std::filesystem::exists(dir.file(odd + ".part")));

  // Stand-ins for an ffmpeg that dies at once, and for one that writes part of the video
  // and fails at the end. An earlier video under the name stays as it was.
  std::filesystem::create_directories(dir.file("dies/bin"));
  std::filesystem::create_directories(dir.file("fails/bin"));
  write_text_file(dir.file("dies/bin/ffmpeg"), "#!/bin/sh\nexit 3\n");
  write_text_file(dir.file("fails/bin/ffmpeg"),
                  "#!/bin/sh\nfor a; do last=$a; done\necho partial > \"${last#file:}\"\ncat > /dev/null\nexit 1\n");
  chmod(dir.file("dies/bin/ffmpeg").c_str(), 0755);
  chmod(dir.file("fails/bin/ffmpeg").c_str(), 0755);
  std::filesystem::create_directory(dir.file("empty"));
  write_text_file(dir.file("show.mp4"), "an earlier video");
  struct Case {
    std::string path;
    const char* reason;
  } cases[] = {
      // Whether the frames were still on their way when it died is a race: either reason.
      {dir.file("dies/bin") + ":$PATH", "(exit status 3)\n"},
      {dir.file("fails/bin") + ":$PATH", "kvtool: ffmpeg failed to write show.mp4 (exit status 1)\n"},
      {dir.file("empty"), "kvtool: writing show.mp4 needs ffmpeg, which is not installed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ToolRun run = run_kvtool("render show.json --fps 30 -o show.mp4", dir.path(), "PATH=\"" + c.path + "\"");
    EXPECT_EQ(1, run.code);
    EXPECT_NE(std::string::npos, run.err.find(c.reason)) << run.err;
    std::vector<uint8_t> kept;
    ASSERT_TRUE(read_whole_file(dir.file("show.mp4"), kept));
    EXPECT_EQ("an earlier video", std::string(kept.begin(), kept.end()));
    EXPECT_FALSE(std::filesystem::exists(dir.file("show.mp4.part")));
  }

  // The video's first frame is the PNG frame: same way up, same colours (within what the
  // encoding changes).
  ASSERT_EQ(0, run_kvtool("new starter", dir.path()).code);
  ASSERT_EQ(0, run_kvtool("render starter/show.json --to 1t -o frames", dir.path()).code);
  ToolRun video = run_kvtool("render starter/show.json --to 1s -o starter.mp4", dir.path());
  ASSERT_EQ(0, video.code) << video.err;
  ASSERT_EQ(0, std::system(("ffmpeg -loglevel error -i '" + dir.file("starter.mp4") + "' -frames:v 1 '" +
                            dir.file("first.png") + "'").c_str()));
  int width = 0, height = 0, video_width = 0, video_height = 0;
  std::vector<uint8_t> drawn_frame, video_frame;
  ASSERT_TRUE(read_png_pixels(dir.file("frames/frame_000000.png"), width, height, drawn_frame));
  ASSERT_TRUE(read_png_pixels(dir.file("first.png"), video_width, video_height, video_frame));
  ASSERT_EQ(width, video_width);
  ASSERT_EQ(height, video_height);
  double difference = 0;
  for (size_t i = 0; i < drawn_frame.size(); ++i)
    difference += std::abs(static_cast<int>(drawn_frame[i]) - static_cast<int>(video_frame[i]));
  EXPECT_LT(difference / drawn_frame.size(), 4.0);

  // "null" draws every frame and writes nothing.
  ToolRun drawn = run_kvtool("render show.json --fps 5 -o null", dir.path());
  ASSERT_EQ(0, drawn.code) << drawn.err;
  EXPECT_EQ("5 frames at 5 fps (32 x 24) drawn, nothing written\n", drawn.out);
  EXPECT_FALSE(std::filesystem::exists(dir.file("null")));
}

TEST(KvtoolCommand, ImportReportsRealFilesAndRejectsCorruptOnes)
{
  const std::string suite = KOLVANE_TESTDATA_DIR "/png/pngsuite/";
  const std::string jpeg = KOLVANE_TESTDATA_DIR "/jpeg/";
  if (!std::filesystem::exists(suite) || !std::filesystem::exists(jpeg))
    GTEST_SKIP() << "conformance files not found in " KOLVANE_TESTDATA_DIR;
  TempDir dir;
  struct Case {
    std::string file;
    int code;
    const char* text;
  };
  const Case cases[] = {
      {suite + "basn2c08.png", 0, "PNG Image: RGB 32x32"},
      {suite + "basn3p04.png", 0, "PNG Image: "},
      {suite + "tbrn2c08.png", 0, "PNG Image: "},
      {suite + "xs1n0g01.png", 1, "could not read the file"},
      {suite + "xcrn0g04.png", 1, "could not read the file"},
      {jpeg + "testorig.jpg", 0, "JPG Image: RGB 227x149"},
      {jpeg + "testorig12.jpg", 1, "could not read the file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ToolRun run = run_kvtool("import '" + c.file + "'", dir.path());
    EXPECT_EQ(c.code, run.code) << run.err;
    EXPECT_NE(std::string::npos, (c.code == 0 ? run.out : run.err).find(c.text)) << run.out << run.err;
  }
  ToolRun forced = run_kvtool("import '" + suite + "basn2c08.png' --as 'JPG Image'", dir.path());
  EXPECT_EQ(1, forced.code);
  EXPECT_NE(std::string::npos, forced.err.find("importer \"JPG Image\" could not read")) << forced.err;
}

TEST(KvtoolCommand, FullDiskOrReadOnlyFolderLeavesNothingHalfWritten)
{
  // kvtool writes beside the target and renames: when the disk fills up (a file-size limit
  // of 4 KB stands in for it) or the folder refuses new files, the command fails with a
  // reason, an earlier file under the target name is kept as it was, and no partial file
  // is left behind.
  TempDir dir;
  std::vector<uint8_t> noise(64 * 64 * 3);
  uint32_t state = 7;
  for (uint8_t& byte : noise) {
    state = state * 1664525u + 1013904223u;
    byte = static_cast<uint8_t>(state >> 24);
  }
  png_image image;
  std::memset(&image, 0, sizeof(image));
  image.version = PNG_IMAGE_VERSION;
  image.width = 64;
  image.height = 64;
  image.format = PNG_FORMAT_RGB;
  ASSERT_TRUE(png_image_write_to_file(&image, dir.file("noise.png").c_str(), 0, noise.data(), 0, nullptr));
  write_text_file(dir.file("show.json"), R"({"imports": ["noise.png"], "composition": {"end": "1s"}})");
  ASSERT_EQ(0, run_kvtool("build show.json -o show.dmo", dir.path()).code);
  std::vector<uint8_t> built;
  ASSERT_TRUE(read_whole_file(dir.file("show.dmo"), built));
  ASSERT_GT(built.size(), 8192u);
  write_text_file(dir.file("old.dmo"), "an earlier document");
  std::filesystem::create_directory(dir.file("described"));

  // dash counts the limit in 512-byte blocks; SIGXFSZ ignored turns it into a failed write.
  const std::string full_disk = "ulimit -f 8 && trap '' XFSZ &&";
  struct Case {
    const char* arguments;
    const char* target;
    const char* reason;
  } cases[] = {
      {"build show.json -o old.dmo", "old.dmo", "kvtool: old.dmo: the document could not be written\n"},
      {"build show.json -o new.dmo", "new.dmo", "kvtool: new.dmo: the document could not be written\n"},
      {"dump show.dmo -o described/show.json", "described/noise.png", "kvtool: cannot write "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    std::vector<uint8_t> before;
    const bool existed = read_whole_file(dir.file(c.target), before);
    ToolRun run = run_kvtool(c.arguments, dir.path(), full_disk);
    EXPECT_EQ(1, run.code);
    EXPECT_NE(std::string::npos, run.err.find(c.reason)) << run.err;
    std::vector<uint8_t> after;
    EXPECT_EQ(existed, read_whole_file(dir.file(c.target), after));
    EXPECT_EQ(before, after);
  }
  EXPECT_FALSE(std::filesystem::exists(dir.file("described/show.json")));

  // A folder that takes no new files: made read-only, or, where permissions do not bind
  // (running as root), a folder of /proc.
  std::filesystem::create_directory(dir.file("locked"));
  chmod(dir.file("locked").c_str(), 0555);
  const std::string locked = access(dir.file("locked").c_str(), W_OK) == 0 ? "/proc/kolvane-locked" : dir.file("locked");
  ToolRun build = run_kvtool("build show.json -o '" + locked + "/show.dmo'", dir.path());
  EXPECT_EQ(1, build.code);
  EXPECT_NE(std::string::npos, build.err.find("kvtool: " + locked + "/show.dmo: the document could not be written\n")) << build.err;
  ToolRun dump = run_kvtool("dump show.dmo -o '" + locked + "/show.json'", dir.path());
  EXPECT_EQ(1, dump.code);
  EXPECT_NE(std::string::npos, dump.err.find("kvtool: cannot write ")) << dump.err;
  chmod(dir.file("locked").c_str(), 0755);

  // Nothing partial anywhere: no video part, no hidden temporary file of a replacing write.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
    EXPECT_EQ(entry.path().string().find(".part"), std::string::npos) << entry.path();
    EXPECT_NE('.', entry.path().filename().string()[0]) << entry.path();
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.file("locked")));
}

// The frames reach ffmpeg as planar 4:2:0 converted here: studio-range BT.601 values, rows
// from the top, chroma the mean of each 2 x 2 block (odd sides repeat their last row or
// column).
TEST(KvtoolCommand, FramesAreConvertedToPlanarYuvTopRowFirst)
{
  // 3 x 3 BGRA, bottom row first: bottom row white, middle row red, top row blue.
  const uint8_t white[4] = {255, 255, 255, 255}, red[4] = {0, 0, 255, 255}, blue[4] = {255, 0, 0, 255};
  std::vector<uint8_t> picture;
  for (const uint8_t* colour : {white, red, blue})
    for (int x = 0; x < 3; ++x)
      picture.insert(picture.end(), colour, colour + 4);
  std::vector<uint8_t> planes;
  VideoEncoderC::to_yuv420p(picture.data(), 3, 3, planes);
  ASSERT_EQ(planes.size(), 9u + 2 * 4u);
  // Y, top row first: blue 41, red 82, white 235.
  const std::vector<uint8_t> luma(planes.begin(), planes.begin() + 9);
  EXPECT_EQ(luma, (std::vector<uint8_t>{41, 41, 41, 82, 82, 82, 235, 235, 235}));
  // U and V: the top chroma row mixes blue and red; the bottom one is white alone.
  const uint8_t* u = planes.data() + 9;
  const uint8_t* v = u + 4;
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(u[i], 165) << i;
    EXPECT_EQ(v[i], 175) << i;
    EXPECT_EQ(u[2 + i], 128) << i;
    EXPECT_EQ(v[2 + i], 128) << i;
  }
}

// Pictures of every size from 1 x 1 to 13 x 9 in pseudo-random colours: each value is the
// formula's, whichever path of the conversion computed it.
TEST(KvtoolCommand, YuvConversionMatchesItsFormulaAtEverySize)
{
  uint32_t seed = 12345;
  const auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<uint8_t>(seed >> 24);
  };
  for (int w = 1; w <= 13; ++w) {
    for (int h = 1; h <= 9; ++h) {
      SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
      std::vector<uint8_t> picture(static_cast<size_t>(w * h * 4));
      for (uint8_t& byte : picture)
        byte = next();
      std::vector<uint8_t> planes;
      VideoEncoderC::to_yuv420p(picture.data(), w, h, planes);
      const int cw = (w + 1) / 2, ch = (h + 1) / 2;
      ASSERT_EQ(planes.size(), static_cast<size_t>(w * h + 2 * cw * ch));
      // Pixel (x, y) from the top.
      const auto at = [&](int x, int y, int c) { return static_cast<int>(picture[static_cast<size_t>(((h - 1 - y) * w + x) * 4 + c)]); };
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          ASSERT_EQ(planes[static_cast<size_t>(y * w + x)],
                    ((66 * at(x, y, 2) + 129 * at(x, y, 1) + 25 * at(x, y, 0) + 128) >> 8) + 16)
              << x << ", " << y;
      for (int cy = 0; cy < ch; ++cy) {
        for (int cx = 0; cx < cw; ++cx) {
          const int x0 = 2 * cx, x1 = std::min(2 * cx + 1, w - 1), y0 = 2 * cy, y1 = std::min(2 * cy + 1, h - 1);
          int mean[3];
          for (int c = 0; c < 3; ++c)
            mean[c] = (at(x0, y0, c) + at(x1, y0, c) + at(x0, y1, c) + at(x1, y1, c) + 2) / 4;
          const int u = (-38 * mean[2] - 74 * mean[1] + 112 * mean[0] + 128 + 32768) / 256;
          const int v = (112 * mean[2] - 94 * mean[1] - 18 * mean[0] + 128 + 32768) / 256;
          ASSERT_EQ(planes[static_cast<size_t>(w * h + cy * cw + cx)], u) << cx << ", " << cy;
          ASSERT_EQ(planes[static_cast<size_t>(w * h + cw * ch + cy * cw + cx)], v) << cx << ", " << cy;
        }
      }
    }
  }
}
