// Measures the player on a show the way the launcher runs it (loading window, classes,
// plug-in modules, document, then the player's run) and prints
//  - start: milliseconds from the start of loading (the player's construction) to the first
//    presented frame, with the steps in between; the run ends after that frame;
//  - play: the CPU time the player's thread spends on every frame of playback (from one
//    presented frame to the next; CPU time, so that other programs on the machine do not
//    count) over the whole show or its first S seconds: median, 99th percentile, largest,
//    the largest against the median, and the ticks of the slowest frames; and the frames'
//    wall-clock times beside it.
// Options: --no-warm-up (the player draws nothing before the music starts), --close-early
// (the loading window is closed before the run, so the OpenGL driver starts again for the
// device), --dump FILE (every frame's time since the start of loading, its tick and its
// CPU time), --runs N (start: N runs, each in a process of its own, then their median).
// Usage: SDL_AUDIODRIVER=dummy measure_playback start|play <show.dmo> <show.mp3> <module dir>
//        [--seconds S] [--no-warm-up] [--close-early] [--runs N]
#include "DeviceLookup.h"
#include "launcher/DialogWindowC.h"
#include "launcher/SetupDialogC.h"
#include "player/BuiltinClasses.h"
#include "player/DemoPlayerC.h"
#include "registry/WellKnownIds.h"
#include "WindowMessages.h"

#include <SDL.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// CPU time of the calling thread: what a frame costs the player's thread, whatever else
// the machine runs at the same time.
double thread_cpu_ms()
{
  timespec now;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1.0e6;
}

double ms_between(Clock::time_point a, Clock::time_point b)
{
  return std::chrono::duration<double, std::milli>(b - a).count();
}

std::vector<unsigned char> read_file(const char* path)
{
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct Run {
  DemoPlayerC* player = nullptr;
  DialogWindowC* loading_window = nullptr;
  bool start_only = false;
  double seconds = 0.0;
  Clock::time_point load_start;
  Clock::time_point devices_ready;
  Clock::time_point previous_frame;
  Clock::time_point first_frame;
  double previous_cpu = 0.0;
  std::vector<double> frame_ms;
  std::vector<double> frame_wall_ms;
  std::vector<int> frame_ticks;
  long frames = 0;
  std::FILE* dump = nullptr;
};

void quit(Run* run)
{
  GraphicsDriverC* device = graphics_device(run->player->get_device_set());
  if (device)
    post_window_message(device->get_hwnd(), DEVICE_QUIT_REQUEST);
}

void on_devices_ready(void* user)
{
  Run* run = static_cast<Run*>(user);
  run->devices_ready = Clock::now();
  if (run->loading_window)
    run->loading_window->destroy();
}

void on_frame(void* user, int ticks)
{
  Run* run = static_cast<Run*>(user);
  const Clock::time_point now = Clock::now();
  const double cpu = thread_cpu_ms();
  if (run->frames == 0) {
    run->first_frame = now;
    if (run->start_only)
      quit(run);
  } else {
    run->frame_ms.push_back(cpu - run->previous_cpu);
    run->frame_wall_ms.push_back(ms_between(run->previous_frame, now));
    run->frame_ticks.push_back(ticks);
    if (run->seconds > 0.0 && ms_between(run->first_frame, now) > run->seconds * 1000.0)
      quit(run);
  }
  if (run->dump)
    std::fprintf(run->dump, "%.3f %d %.3f\n", ms_between(run->load_start, now), ticks,
                 run->frames == 0 ? 0.0 : cpu - run->previous_cpu);
  if (run->dump)
    std::fflush(run->dump);
  run->previous_frame = now;
  run->previous_cpu = cpu;
  ++run->frames;
}

double percentile(std::vector<double> values, double p)
{
  if (values.empty())
    return 0.0;
  std::sort(values.begin(), values.end());
  size_t index = static_cast<size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(index, values.size() - 1)];
}

// One run as the launcher does it; answers the player's result.
int play_once(Run& run, const char* document_path, const char* music_path, const char* module_dir, bool warm_up,
              bool close_early)
{
  std::vector<unsigned char> document = read_file(document_path);
  std::vector<unsigned char> music = read_file(music_path);
  if (document.empty()) {
    std::fprintf(stderr, "measure_playback: cannot read %s\n", document_path);
    return 2;
  }
  SetupDialogC loading_dialog(nullptr);
  loading_dialog.disable_all();
  DialogWindowC loading_window;
  loading_window.create(&loading_dialog, nullptr, 0);
  loading_window.show();
  run.loading_window = close_early ? nullptr : &loading_window;

  run.load_start = Clock::now();
  DemoPlayerC player;
  run.player = &player;
  register_builtin_classes(player.get_registry());
  player.get_registry().load_plugins(module_dir);
  player.init(nullptr, false);
  player.set_music_data(music.empty() ? nullptr : music.data(), static_cast<int>(music.size()));
  if (player.load_from_memory(document.data(), static_cast<int>(document.size())) != 0) {
    std::fprintf(stderr, "measure_playback: the show does not load\n");
    return 2;
  }
  const Clock::time_point loaded = Clock::now();
  loading_window.hide();
  if (close_early)
    loading_window.destroy();
  player.set_devices_ready_callback(on_devices_ready, &run);
  player.set_frame_callback(on_frame, &run);
  player.set_warm_up(warm_up);
  const int result = player.run();
  if (run.start_only && run.frames > 0) {
    std::printf("load %.1f ms, devices up %.1f ms, first frame %.1f ms after the start of loading\n",
                ms_between(run.load_start, loaded), ms_between(run.load_start, run.devices_ready),
                ms_between(run.load_start, run.first_frame));
  }
  return result;
}

int measure_start_runs(int runs, char** argv, int argc)
{
  std::vector<double> figures;
  for (int i = 0; i < runs; ++i) {
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0)
      return 2;
    pid_t child = fork();
    if (child == 0) {
      dup2(pipe_fds[1], 1);
      close(pipe_fds[0]);
      std::vector<char*> args(argv, argv + argc);
      // The child runs once: drop "--runs N".
      auto it = std::find_if(args.begin(), args.end(), [](char* a) { return std::strcmp(a, "--runs") == 0; });
      if (it != args.end())
        args.erase(it, it + 2);
      args.push_back(nullptr);
      execv("/proc/self/exe", args.data());
      _exit(127);
    }
    close(pipe_fds[1]);
    std::string text;
    char chunk[512];
    ssize_t n;
    while ((n = read(pipe_fds[0], chunk, sizeof(chunk))) > 0)
      text.append(chunk, static_cast<size_t>(n));
    close(pipe_fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    std::printf("run %d: %s", i + 1, text.c_str());
    size_t at = text.find("first frame ");
    if (at != std::string::npos)
      figures.push_back(std::atof(text.c_str() + at + 12));
  }
  if (figures.empty())
    return 1;
  std::sort(figures.begin(), figures.end());
  std::printf("start of loading to first frame over %zu runs: median %.1f ms, fastest %.1f ms, slowest %.1f ms\n",
              figures.size(), percentile(figures, 0.5), figures.front(), figures.back());
  return 0;
}

} // namespace

int main(int argc, char** argv)
{
  if (argc < 5) {
    std::fprintf(stderr,
                 "usage: %s start|play <show.dmo> <show.mp3> <module dir> [--seconds S] [--no-warm-up] "
                 "[--close-early] [--runs N]\n",
                 argv[0]);
    return 2;
  }
  const std::string mode = argv[1];
  bool warm_up = true;
  bool close_early = false;
  int runs = 0;
  Run run;
  for (int i = 5; i < argc; ++i) {
    if (std::strcmp(argv[i], "--no-warm-up") == 0)
      warm_up = false;
    else if (std::strcmp(argv[i], "--close-early") == 0)
      close_early = true;
    else if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc)
      run.seconds = std::atof(argv[++i]);
    else if (std::strcmp(argv[i], "--dump") == 0 && i + 1 < argc)
      run.dump = std::fopen(argv[++i], "w");
    else if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
      runs = std::atoi(argv[++i]);
  }
  if (mode == "start" && runs > 0)
    return measure_start_runs(runs, argv, argc);
  run.start_only = mode == "start";

  SDL_SetMainReady();
  SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER | SDL_INIT_EVENTS);
  const int result = play_once(run, argv[2], argv[3], argv[4], warm_up, close_early);
  SDL_Quit();
  if (run.dump)
    std::fclose(run.dump);
  if (result != 0)
    return 1;
  if (!run.start_only) {
    const double median = percentile(run.frame_ms, 0.5);
    const double largest = run.frame_ms.empty() ? 0.0 : *std::max_element(run.frame_ms.begin(), run.frame_ms.end());
    std::printf("frames: %zu (warm-up %s)\n", run.frame_ms.size(), warm_up ? "on" : "off");
    std::printf("frame wall time: median %.3f ms, 99th percentile %.3f ms, largest %.3f ms\n",
                percentile(run.frame_wall_ms, 0.5), percentile(run.frame_wall_ms, 0.99),
                percentile(run.frame_wall_ms, 1.0));
    std::printf("frame CPU time of the player's thread: median %.3f ms, 99th percentile %.3f ms, largest %.3f ms, largest / median %.1f\n",
                median, percentile(run.frame_ms, 0.99), largest, median > 0.0 ? largest / median : 0.0);
    std::vector<size_t> order(run.frame_ms.size());
    for (size_t i = 0; i < order.size(); ++i)
      order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return run.frame_ms[a] > run.frame_ms[b]; });
    std::printf("slowest frames (ms at tick):");
    for (size_t i = 0; i < order.size() && i < 8; ++i)
      std::printf(" %.2f@%d", run.frame_ms[order[i]], run.frame_ticks[order[i]]);
    // A frame against the frames around it: a hitch (a shader built, a texture uploaded)
    // stands out from its neighbours, a busy stretch of the show does not.
    double largest_local = 0.0;
    size_t largest_local_at = 0;
    const size_t around = 30;
    for (size_t i = 0; i < run.frame_ms.size(); ++i) {
      const size_t from = i > around ? i - around : 0;
      const size_t to = std::min(run.frame_ms.size(), i + around + 1);
      std::vector<double> neighbours(run.frame_ms.begin() + static_cast<long>(from),
                                     run.frame_ms.begin() + static_cast<long>(to));
      const double local = percentile(neighbours, 0.5);
      if (local > 0.0 && run.frame_ms[i] / local > largest_local) {
        largest_local = run.frame_ms[i] / local;
        largest_local_at = i;
      }
    }
    std::printf("\nlargest frame against the median of the %zu frames around it: %.1f (%.2f ms at tick %d)",
                2 * around, largest_local, run.frame_ms.empty() ? 0.0 : run.frame_ms[largest_local_at],
                run.frame_ticks.empty() ? 0 : run.frame_ticks[largest_local_at]);
    std::printf("\nframes above 3 x median: %ld\n",
                static_cast<long>(std::count_if(run.frame_ms.begin(), run.frame_ms.end(),
                                                [&](double v) { return v > 3.0 * median; })));
  }
  return 0;
}
