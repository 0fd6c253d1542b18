// kvtool new: a small show to start from. It shows something on its first frame: a
// picture, a second copy that moves and turns, a textured RotoSphere, and a label to seek
// to, with the Render settings those need.
#include "commands/CommandLineC.h"
#include "commands/ToolCommands.h"
#include "render/FrameRendererC.h"
#include "session/ToolSessionC.h"

#include <cstdio>
#include <filesystem>
#include <vector>

namespace {

// Printed for --help and after usage errors.
const char* const NEW_HELP =
    "usage: kvtool new DIR\n"
    "Writes a small show into DIR (created if needed): show.json and picture.png. Existing\n"
    "files are left alone. Then: kvtool play DIR/show.json, kvtool render DIR/show.json -o OUT.\n";

} // namespace

// The starter description; tools/README.md shows the same text.
const char* const STARTER_SHOW = R"({
  // Layout pixels: the origin is the bottom-left corner, y grows upwards.
  "imports": ["picture.png"],
  "composition": {
    "name": "Main Scene", "size": [640, 360], "tempo": 120, "end": "8bar",
    "color": [0.05, 0.05, 0.2],
    "labels": [{"time": "3:1", "name": "drop"}],
    "layers": [
      {"name": "Pictures", "effects": [
        {"class": "X-Image", "name": "still",
         "gizmos": {
           "Attributes": {"Image Source": "picture.png"},
           "Transform": {"Position": [160, 180], "Scale": [2, 2]},
           // The quad faces away from the default culling: cull the other side.
           "Render": {"Culling": "GL_FRONT"}}},
        {"class": "X-Image", "name": "mover",
         "gizmos": {
           "Attributes": {"Image Source": "picture.png", "Fill Color": [1, 1, 1, 0.75]},
           "Transform": {
             "Position": {"keys": [{"time": 0, "value": [40, 60], "flags": "linear"},
                                   {"time": "drop", "value": [600, 60], "flags": "linear"},
                                   {"time": "drop+2bar", "value": [40, 60]}],
                          "end_range": "loop"},
             "Rotation": {"keys": [{"time": 0, "value": 0, "flags": "linear"}, {"time": "4bar", "value": 360}],
                          "end_range": "loop"}},
           "Render": {"Culling": "GL_FRONT", "Blending": true}}}]},
      {"name": "Sphere", "effects": [
        {"class": "RotoSphere", "name": "ball",
         "gizmos": {
           "Attributes": {"Source": "picture.png"},
           "Transform": {"Position": [480, 200], "Scale": [0.5, 0.5]},
           "Effect": {"Sphere Size": 0.4}}}]}
    ]
  }
}
)";

// Pixels are written as 4 bytes each, R G B A, row by row, 64 to a row.
bool write_starter_picture(const std::string& path)
{
  // 64 x 64: an orange and yellow checkerboard with a white border.
  const int size = 64;
  std::vector<uint8_t> rgba(size * size * 4);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      uint8_t* p = &rgba[(y * size + x) * 4];
      // The border is 3 pixels wide on each edge and is painted white over the checkerboard.
      const bool border = x < 3 || y < 3 || x >= size - 3 || y >= size - 3;
      // Squares are 16 pixels. Pixel (20, 5) has 1 + 0 = 1, so it is light: (255, 220, 40); pixel
      // (5, 5) has 0, so it is dark orange: (255, 128, 0).
      const bool dark = ((x / 16) + (y / 16)) % 2 == 0;
      p[0] = 255;
      p[1] = border ? 255 : dark ? 128 : 220;
      p[2] = border ? 255 : dark ? 0 : 40;
      p[3] = 255;
    }
  }
  return write_png_file(path, size, size, rgba.data());
}

int command_new(int argc, char** argv)
{
  CommandLineC options({}, {"help"}, {{'h', "help"}});
  if (int done = command_options(options, argc, argv, NEW_HELP); done >= 0)
    return done;
  if (options.positional().size() != 1)
    return command_usage("new needs one folder", NEW_HELP);
  const std::filesystem::path folder(options.positional()[0]);
  std::error_code failed;
  // The error_code overload does not throw, and a folder that already exists is not an error.
  // is_directory then catches a path that names a file.
  std::filesystem::create_directories(folder, failed);
  if (failed || !std::filesystem::is_directory(folder)) {
    std::fprintf(stderr, "kvtool: %s: cannot create the folder\n", folder.c_str());
    return 1;
  }
  const std::filesystem::path show = folder / "show.json";
  const std::filesystem::path picture = folder / "picture.png";
  // Both names are checked before anything is written, so an existing show.json or picture.png is
  // never overwritten. A failed existence check counts as absent.
  for (const auto& path : {show, picture}) {
    if (std::filesystem::exists(path, failed)) {
      std::fprintf(stderr, "kvtool: %s exists; new writes only into a folder without show.json and picture.png\n",
                   path.c_str());
      return 1;
    }
  }
  // STARTER_SHOW is written byte for byte, its comments included.
  const std::string text = STARTER_SHOW;
  if (!write_starter_picture(picture.string()) || !write_whole_file(show.string(), text.data(), text.size())) {
    std::fprintf(stderr, "kvtool: %s: cannot write the show\n", folder.c_str());
    return 1;
  }
  // Suggests kvtool play on the new show as the next step.
  std::printf("wrote %s and %s\nnext: kvtool play %s\n", show.c_str(), picture.c_str(), show.c_str());
  return 0;
}
