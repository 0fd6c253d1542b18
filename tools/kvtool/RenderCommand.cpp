// kvtool render: plays a show offscreen at a fixed frame rate (the clock is the frame
// number) and writes PNG frames into a folder, or a video through ffmpeg with the music.
#include "CommandLineC.h"
#include "composition/CompositionC.h"
#include "FrameRendererC.h"
#include "ShowTime.h"
#include "ToolCommands.h"
#include "ToolSessionC.h"
#include "VideoEncoderC.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

// Text printed for --help and after each usage error.
const char* const RENDER_HELP =
    "usage: kvtool render SHOW -o OUT [--size WxH] [--fps N] [--from T] [--to T]\n"
    "                     [--music FILE] [--data DIR]\n"
    "Plays SHOW (a document or a description) offscreen at N frames a second (default 30;\n"
    "the clock is the frame number) from T to T (ticks, \"12b\" or \"4.5s\"; default the whole\n"
    "show) at the layout size or WxH. OUT is a folder for frame_000000.png ..., or a video\n"
    "file ending in .mp4, .mkv, .mov or .webm (needs ffmpeg) with the music muxed in: --music FILE, else\n"
    "the document's music file beside the show. OUT null draws every frame and writes nothing.\n";

// Prints the reason and returns exit status 1, which marks a failure after the arguments were
// accepted.
int fail(const std::string& reason)
{
  std::fprintf(stderr, "kvtool: %s\n", reason.c_str());
  return 1;
}

// Searches each PATH entry for an executable file with this name, falling back to /usr/bin and
// /bin when PATH is unset. For example, "/a::/b" tries /a/NAME and /b/NAME and skips the empty
// entry.
bool program_exists(const char* name)
{
  const char* path = std::getenv("PATH");
  std::string paths = path ? path : "/usr/bin:/bin";
  size_t begin = 0;
  // The <= lets the entry after the last colon be tried. The search ends when begin passes the
  // string's end.
  while (begin <= paths.size()) {
    size_t end = paths.find(':', begin);
    if (end == std::string::npos)
      end = paths.size();
    std::string candidate = paths.substr(begin, end - begin) + "/" + name;
    if (end > begin && access(candidate.c_str(), X_OK) == 0)
      return true;
    begin = end + 1;
  }
  return false;
}

// Draws a 40-column bar on stderr, only when stderr is a terminal, and ends it with a newline on
// the last frame. For example, frame 15 of 60 fills 10 columns and shows 25%.
void progress(int done, int total)
{
  if (!isatty(2) || total <= 0)
    return;
  const int width = 40;
  int filled = static_cast<int>(static_cast<long long>(done) * width / total);
  std::fprintf(stderr, "\r[%s%s] %3d%% frame %d/%d", std::string(filled, '#').c_str(),
               std::string(width - filled, ' ').c_str(), static_cast<int>(100LL * done / total), done, total);
  if (done == total)
    std::fputc('\n', stderr);
  std::fflush(stderr);
}

} // namespace

// Exit status 2 is a usage error, 1 is a failure and 0 is success. Parsing starts at argument 2,
// after the program and command names.
int command_render(int argc, char** argv)
{
  CommandLineC options({"output", "size", "fps", "from", "to", "music", "data"}, {"help"},
                       {{'o', "output"}, {'h', "help"}});
  if (!options.parse(argc, argv, 2)) {
    std::fprintf(stderr, "kvtool: %s\n%s", options.get_error().c_str(), RENDER_HELP);
    return 2;
  }
  if (options.has("help")) {
    std::fputs(RENDER_HELP, stdout);
    return 0;
  }
  // Exactly one show and an output are required.
  if (options.positional().size() != 1 || !options.has("output")) {
    std::fprintf(stderr, "kvtool: render needs one show and -o OUT\n%s", RENDER_HELP);
    return 2;
  }
  const std::string show = options.positional()[0];
  const std::string output = options.get("output");
  // A name with an extension is a video; anything else is a folder of frames. An existing
  // folder keeps its name whatever it ends with.
  std::string extension = std::filesystem::path(output).extension().string();
  for (char& c : extension)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::error_code not_there;
  // "null" draws every frame and writes nothing (the cost of drawing alone).
  const bool null_output = output == "null";
  // An existing folder wins over its extension. Otherwise only an empty extension means a folder
  // of frames. The extension is compared in lower case, so "OUT.MP4" is a video.
  const bool folder = !null_output && (extension.empty() || std::filesystem::is_directory(output, not_there));
  const bool video = !folder && (extension == ".mp4" || extension == ".webm" || extension == ".mkv" ||
                                 extension == ".mov");
  if (!null_output && !folder && !video)
    return fail(output + ": \"" + extension +
                "\" is neither a folder of PNG frames (no extension) nor a video kvtool writes (.mp4, .webm, .mkv, .mov)");
  if (video && !program_exists("ffmpeg"))
    return fail("writing " + output + " needs ffmpeg, which is not installed (render to a folder of PNG frames instead)");

  int fps = 30;
  if (options.has("fps")) {
    const std::string text = options.get("fps");
    char* end = nullptr;
    long value = std::strtol(text.c_str(), &end, 10);
    // The whole text must be a number, so "30fps" or an empty value is rejected. The range is 1 to
    // 1000.
    if (!end || *end || value < 1 || value > 1000)
      return fail("--fps must be a whole number from 1 to 1000");
    fps = static_cast<int>(value);
  }

  // Offscreen unless the caller chose a video driver.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  // The data folder defaults to default_plugin_directory() when --data is absent. The
  // SDL_VIDEODRIVER variable set just above is only filled in when the caller has not set it.
  ToolSessionC session(options.get("data", default_plugin_directory()));
  std::vector<std::string> load_errors;
  std::string error;
  if (!load_show(session, show, load_errors, error))
    return fail(error);
  CompositionC* composition = session.get_player().get_composition();
  const ShowTempo tempo = composition_tempo(composition);

  int width = composition->get_layout_width();
  int height = composition->get_layout_height();
  if (options.has("size")) {
    unsigned w = 0;
    unsigned h = 0;
    char extra = 0;
    // The trailing %c catches text after the height. For example, "640x480p" yields 3 matches and
    // is rejected, while "640x480" yields 2.
    if (std::sscanf(options.get("size").c_str(), "%ux%u%c", &w, &h, &extra) != 2 || w < 1 || h < 1 || w > 16384 ||
        h > 16384)
      return fail("--size must be WIDTHxHEIGHT, for example 640x480");
    width = static_cast<int>(w);
    height = static_cast<int>(h);
  }
  int from = 0;
  int to = composition->get_end_time();
  // Times go through the same parser as the show description, given as a JSON string, so "12b" and
  // "4.5s" work too.
  if (options.has("from") && !parse_show_time(nlohmann::json(options.get("from")), tempo, from, error))
    return fail("--from: " + error);
  if (options.has("to") && !parse_show_time(nlohmann::json(options.get("to")), tempo, to, error))
    return fail("--to: " + error);
  if (to <= from)
    return fail("nothing to render: the end time is not after the start time");

  // Frame i shows tick from + i x ticks a frame; the last frame starts before `to`.
  const double ticks_per_frame = tempo.ticks_per_second() / fps;
  // Enough frames are made so that the last one starts before to. For example, 32 ticks a frame
  // over 960 ticks gives exactly 30 frames, where the 1e-9 keeps a rounding error from adding a
  // 31st, and 961 ticks gives 31.
  const int frames = static_cast<int>(std::ceil((to - from) / ticks_per_frame - 1e-9));

  FrameRendererC renderer;
  if (!renderer.open(session.get_player(), width, height, error))
    return fail(error);

  VideoEncoderC encoder;
  if (video) {
    std::string music = options.get("music");
    if (music.empty() && !session.get_player().get_music_file().empty()) {
      std::filesystem::path beside = std::filesystem::path(show).parent_path() / session.get_player().get_music_file();
      std::error_code ignored;
      if (std::filesystem::is_regular_file(beside, ignored))
        music = beside.string();
      else
        std::fprintf(stderr, "kvtool: warning: music file %s not found; the video has no sound\n", beside.c_str());
    }
    // A .webm output takes Opus audio and VP9 video. Every other video extension takes AAC and
    // H.264.
    const bool webm = extension == ".webm";
    // Raw frames on ffmpeg's standard input, already in the encoders' planar YUV 4:2:0.
    std::vector<std::string> arguments = {"-loglevel", "error", "-f", "rawvideo", "-pix_fmt", "yuv420p", "-s",
                                          std::to_string(width) + "x" + std::to_string(height), "-r",
                                          std::to_string(fps), "-i", "-"};
    // With no music found, the video is written without an audio stream.
    if (!music.empty()) {
      char start[64];
      // The music is cut at the render's start time in seconds, so sound and picture start
      // together when --from is not 0.
      std::snprintf(start, sizeof(start), "%.6f", from / tempo.ticks_per_second());
      // The apad filter pads the audio with silence and -shortest cuts the output where the frames
      // end, so the video length follows the frame count.
      arguments.insert(arguments.end(), {"-ss", start, "-i", "file:" + music, "-map", "0:v", "-map", "1:a", "-af", "apad",
                                         "-shortest", "-c:a", webm ? "libopus" : "aac"});
      if (!webm)
        arguments.insert(arguments.end(), {"-aac_coder", "fast"});
    }
    // The encoders' fastest settings, one thread (ffmpeg runs beside the drawing, which
    // keeps the other cores busy, and threads cost CPU time to coordinate): encoding costs a
    // fraction of drawing a frame, at the price of larger files.
    if (webm)
      arguments.insert(arguments.end(), {"-c:v", "libvpx-vp9", "-b:v", "0", "-crf", "32", "-deadline", "realtime",
                                         "-cpu-used", "8"});
    else
      arguments.insert(arguments.end(), {"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p"});
    arguments.insert(arguments.end(), {"-threads", "1"});
    // ffmpeg's format name is "matroska" for .mkv and the bare extension for the rest.
    const std::string format = extension == ".mkv" ? "matroska" : extension.substr(1);
    if (!encoder.start(arguments, format, output, error))
      return fail(error);
  } else if (!null_output) {
    std::error_code failed;
    std::filesystem::create_directories(output, failed);
    // Reaching this point means the output is either a folder that now exists or null.
    if (failed || !std::filesystem::is_directory(output))
      return fail(output + ": cannot create the frame folder");
  }

  std::vector<uint8_t> pixels;
  for (int i = 0; i < frames; ++i) {
    // The tick is rounded down, so frame i never shows a time later than from + i × ticks a frame.
    const int t = from + static_cast<int>(std::floor(i * ticks_per_frame));
    // For null output no pixels are requested, so only the drawing is timed.
    renderer.draw(t, null_output ? nullptr : &pixels, video);
    if (video) {
      if (!encoder.write_frame(pixels.data(), width, height, error))
        return fail(error);
    } else if (!null_output) {
      char name[32];
      // Six zero-padded digits keep the files sorted in frame order up to 999999.
      std::snprintf(name, sizeof(name), "frame_%06d.png", i);
      const std::string path = (std::filesystem::path(output) / name).string();
      if (!write_png_file(path, width, height, pixels.data()))
        return fail(path + ": cannot write the frame");
    }
    progress(i + 1, frames);
  }
  // Finishing the encoder completes the video file. A failure there is reported even though every
  // frame was written.
  if (video && !encoder.finish(error))
    return fail(error);
  if (null_output) {
    std::printf("%d frames at %d fps (%d x %d) drawn, nothing written\n", frames, fps, width, height);
    return 0;
  }
  std::printf("%d frames at %d fps (%d x %d) written to %s\n", frames, fps, width, height, output.c_str());
  return 0;
}
