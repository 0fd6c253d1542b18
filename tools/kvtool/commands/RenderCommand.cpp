// kvtool render: plays a show offscreen at a fixed frame rate (the clock is the frame
// number) and writes PNG frames into a folder, or a video through ffmpeg with the music.
#include "commands/CommandLineC.h"
#include "commands/ToolCommands.h"
#include "composition/CompositionC.h"
#include "render/FrameRendererC.h"
#include "render/VideoEncoderC.h"
#include "session/MusicCheck.h"
#include "session/ShowTime.h"
#include "session/ToolSessionC.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

const char* const RENDER_HELP =
    "usage: kvtool render SHOW -o OUT [--size WxH] [--fps N] [--from T] [--to T]\n"
    "                     [--music FILE] [--data DIR]\n"
    "Plays SHOW (a document or a description) offscreen at N frames a second (default 30;\n"
    "the clock is the frame number) from T to T (default the whole show: \"4.5s\", \"1m30s\",\n"
    "\"12b\", \"2bar\", \"3:2\", a label or \"100t\" ticks) at the layout size or WxH.\n"
    "OUT is a folder for frame_000000.png ..., or a video file ending in .mp4, .mkv, .mov\n"
    "or .webm (needs ffmpeg) with the music muxed in: --music FILE, else the document's\n"
    "music file beside the show; music the player cannot play is refused. OUT null draws\n"
    "every frame and writes nothing.\n";

bool program_exists(const char* name)
{
  const char* path = std::getenv("PATH");
  std::string paths = path ? path : "/usr/bin:/bin";
  size_t begin = 0;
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

// What one render does, as the command line and the show determine it.
struct RenderJob {
  std::string show;
  std::string output;
  std::string extension;  // of the output, lower case
  bool null_output = false;
  bool folder = false;
  bool video = false;
  int fps = 30;
  int width = 0;
  int height = 0;
  int from = 0;
  int to = 0;
  std::string music;  // muxed into a video; empty for none
};

// The kind of output and the frame rate; 0 to go on, else the exit code.
int read_output_options(const CommandLineC& options, RenderJob& job)
{
  job.show = options.positional()[0];
  job.output = options.get("output");
  // A name with an extension is a video; anything else is a folder of frames. An existing
  // folder keeps its name whatever it ends with.
  job.extension = std::filesystem::path(job.output).extension().string();
  for (char& c : job.extension)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::error_code not_there;
  // "null" draws every frame and writes nothing (the cost of drawing alone).
  job.null_output = job.output == "null";
  job.folder = !job.null_output && (job.extension.empty() || std::filesystem::is_directory(job.output, not_there));
  job.video = !job.folder && (job.extension == ".mp4" || job.extension == ".webm" || job.extension == ".mkv" ||
                              job.extension == ".mov");
  if (!job.null_output && !job.folder && !job.video)
    return command_fail(job.output + ": \"" + job.extension +
                "\" is neither a folder of PNG frames (no extension) nor a video kvtool writes (.mp4, .webm, .mkv, .mov)");
  if (job.video && !program_exists("ffmpeg"))
    return command_fail("writing " + job.output +
                " needs ffmpeg, which is not installed (render to a folder of PNG frames instead)");
  if (options.has("fps")) {
    const std::string text = options.get("fps");
    char* end = nullptr;
    long value = std::strtol(text.c_str(), &end, 10);
    if (!end || *end || value < 1 || value > 1000)
      return command_fail("--fps must be a whole number from 1 to 1000");
    job.fps = static_cast<int>(value);
  }
  return 0;
}

// The picture size and the stretch of the show; 0 to go on, else the exit code.
int read_show_options(const CommandLineC& options, CompositionC* composition, RenderJob& job)
{
  const ShowTempo tempo = composition_tempo(composition);
  job.width = composition->get_layout_width();
  job.height = composition->get_layout_height();
  if (options.has("size")) {
    unsigned w = 0;
    unsigned h = 0;
    char extra = 0;
    if (std::sscanf(options.get("size").c_str(), "%ux%u%c", &w, &h, &extra) != 2 || w < 1 || h < 1 || w > 16384 ||
        h > 16384)
      return command_fail("--size must be WIDTHxHEIGHT, for example 640x480");
    job.width = static_cast<int>(w);
    job.height = static_cast<int>(h);
  }
  job.from = 0;
  job.to = composition->get_end_time();
  std::string error;
  if (options.has("from") && !parse_command_line_time(options.get("from"), tempo, job.from, error))
    return command_fail("--from: " + error);
  if (options.has("to") && !parse_command_line_time(options.get("to"), tempo, job.to, error))
    return command_fail("--to: " + error);
  if (job.to <= job.from)
    return command_fail("nothing to render: the end time is not after the start time");
  return 0;
}

// The music of a video: --music FILE, else the document's music file beside the show. Music
// the player cannot play is refused, so that the video sounds as the show does; a stored
// name without its file makes a silent video, as the player plays silently. 0 to go on,
// else the exit code.
int choose_music(const CommandLineC& options, const std::string& stored, RenderJob& job)
{
  job.music = options.get("music");
  if (job.music.empty() && !stored.empty()) {
    std::filesystem::path beside = std::filesystem::path(job.show).parent_path() / stored;
    std::error_code ignored;
    if (std::filesystem::is_regular_file(beside, ignored))
      job.music = beside.string();
    else
      std::fprintf(stderr, "kvtool: warning: music file %s not found; the video has no sound\n", beside.c_str());
  }
  if (job.music.empty())
    return 0;
  const std::string problem = music_problem(job.music);
  if (!problem.empty())
    return command_fail(problem + "; the player plays the show without sound, so no video is made with this music (" +
                music_convert_hint(job.music) + ")");
  return 0;
}

// ffmpeg's options for the video: raw frames on its standard input, already in the
// encoders' planar YUV 4:2:0, and the music from the first frame's time.
std::vector<std::string> video_arguments(const RenderJob& job, const ShowTempo& tempo)
{
  const bool webm = job.extension == ".webm";
  std::vector<std::string> arguments = {"-loglevel", "error", "-f", "rawvideo", "-pix_fmt", "yuv420p", "-s",
                                        std::to_string(job.width) + "x" + std::to_string(job.height), "-r",
                                        std::to_string(job.fps), "-i", "-"};
  if (!job.music.empty()) {
    char start[64];
    std::snprintf(start, sizeof(start), "%.6f", job.from / tempo.ticks_per_second());
    arguments.insert(arguments.end(), {"-ss", start, "-i", "file:" + job.music, "-map", "0:v", "-map", "1:a", "-af",
                                       "apad", "-shortest", "-c:a", webm ? "libopus" : "aac"});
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
  return arguments;
}

// Draws every frame and hands it to its output. 0, or 1 after saying why.
int render_frames(const RenderJob& job, FrameRendererC& renderer, VideoEncoderC& encoder, const ShowTempo& tempo)
{
  // Frame i shows tick from + i x ticks a frame; the last frame starts before `to`.
  const double ticks_per_frame = tempo.ticks_per_second() / job.fps;
  const int frames = static_cast<int>(std::ceil((job.to - job.from) / ticks_per_frame - 1e-9));
  std::vector<uint8_t> pixels;
  std::string error;
  for (int i = 0; i < frames; ++i) {
    const int t = job.from + static_cast<int>(std::floor(i * ticks_per_frame));
    renderer.draw(t, job.null_output ? nullptr : &pixels, job.video);
    if (job.video) {
      if (!encoder.write_frame(pixels.data(), job.width, job.height, error))
        return command_fail(error);
    } else if (!job.null_output) {
      char name[32];
      std::snprintf(name, sizeof(name), "frame_%06d.png", i);
      const std::string path = (std::filesystem::path(job.output) / name).string();
      if (!write_png_file(path, job.width, job.height, pixels.data()))
        return command_fail(path + ": cannot write the frame");
    }
    progress(i + 1, frames);
  }
  if (job.video && !encoder.finish(error))
    return command_fail(error);
  if (job.null_output)
    std::printf("%d frames at %d fps (%d x %d) drawn, nothing written\n", frames, job.fps, job.width, job.height);
  else
    std::printf("%d frames at %d fps (%d x %d) written to %s\n", frames, job.fps, job.width, job.height,
                job.output.c_str());
  return 0;
}

} // namespace

int command_render(int argc, char** argv)
{
  CommandLineC options({"output", "size", "fps", "from", "to", "music", "data"}, {"help"},
                       {{'o', "output"}, {'h', "help"}});
  if (int done = command_options(options, argc, argv, RENDER_HELP); done >= 0)
    return done;
  if (options.positional().size() != 1 || !options.has("output"))
    return command_usage("render needs one show and -o OUT", RENDER_HELP);
  RenderJob job;
  if (int code = read_output_options(options, job))
    return code;

  // Offscreen unless the caller chose a video driver.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  ToolSessionC session(options.get("data", default_plugin_directory()));
  std::vector<std::string> load_errors;
  std::string error;
  if (!load_show(session, job.show, load_errors, error))
    return command_fail(error);
  CompositionC* composition = session.get_player().get_composition();
  const ShowTempo tempo = composition_tempo(composition);
  if (int code = read_show_options(options, composition, job))
    return code;
  if (job.video) {
    if (int code = choose_music(options, session.get_player().get_music_file(), job))
      return code;
  }

  FrameRendererC renderer;
  if (!renderer.open(session.get_player(), job.width, job.height, error))
    return command_fail(error);
  VideoEncoderC encoder;
  if (job.video) {
    const std::string format = job.extension == ".mkv" ? "matroska" : job.extension.substr(1);
    if (!encoder.start(video_arguments(job, tempo), format, job.output, error))
      return command_fail(error);
  } else if (!job.null_output) {
    std::error_code failed;
    std::filesystem::create_directories(job.output, failed);
    if (failed || !std::filesystem::is_directory(job.output))
      return command_fail(job.output + ": cannot create the frame folder");
  }
  return render_frames(job, renderer, encoder, tempo);
}
