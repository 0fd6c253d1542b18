// Kolvane Studio's real window on the shipped show (640 x 480 window; the show's layout is
// 640 x 480), run on SDL's offscreen driver (bench/run.sh sets it): from opening the show to
// the first frame drawn, one frame while the show plays, a value edit (the model's
// set_value) to the frame that shows it, which holds the rebuild, the viewport's drawing
// session taking the new values and the frame itself, and a structure edit to its frame,
// where the session loads the whole rebuilt document. Goals: open within 1 s, 30 frames
// a second while playing, an edit within one frame (50 ms).
//
// The show is copied into a folder of its own first, so that the studio's autosave never
// lands beside the built show.
#include "app/PlayHeadC.h"
#include "app/StudioAppC.h"
#include "app/ViewportViewC.h"
#include "model/ShowModelC.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

const char* const EDITED = "backdrop/sky/Transform/Scale";

// A copy of the shipped show's folder (description, pictures, scene, music).
std::string show_copy()
{
  static std::string path;
  if (!path.empty())
    return path;
  char folder[] = "/tmp/kolvane-studio-bench-XXXXXX";
  if (!mkdtemp(folder))
    return std::string();
  std::error_code failed;
  for (const auto& entry : std::filesystem::directory_iterator(KV_SHOW_DIR, failed)) {
    if (entry.is_regular_file(failed) && entry.path().extension() != ".dmo")
      std::filesystem::copy_file(entry.path(), std::filesystem::path(folder) / entry.path().filename(), failed);
  }
  path = std::string(folder) + "/show.json";
  return path;
}

StudioOptions options()
{
  StudioOptions o;
  o.show = show_copy();
  o.plugin_directory = KV_DATA_DIR;
  o.width = 640;
  o.height = 480;
  return o;
}

double seconds_since(std::chrono::steady_clock::time_point start)
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Opening the show and drawing the first frame, each iteration a new window.
void open_to_first_frame(benchmark::State& state)
{
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    std::unique_ptr<StudioAppC> studio(new StudioAppC(options()));
    std::string error;
    if (!studio->open(error) || !studio->step()) {
      state.SkipWithError(error.c_str());
      return;
    }
    state.SetIterationTime(seconds_since(start));
  }
}
BENCHMARK(open_to_first_frame)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// One frame of the window while the show plays (with its music on the dummy driver).
void frame_while_playing(benchmark::State& state)
{
  StudioAppC studio(options());
  std::string error;
  if (!studio.open(error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  studio.get_play_head().play();
  for (auto _ : state) {
    if (!studio.step()) {
      state.SkipWithError("the studio closed");
      return;
    }
  }
  state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                           benchmark::Counter::kIsRate);
  state.counters["show_ticks"] = studio.get_play_head().get_time();
}
BENCHMARK(frame_while_playing)->Unit(benchmark::kMillisecond)->UseRealTime();

// A value edit to the frame that shows it: set_value (text edit, rebuild, document stored),
// then one turn of the loop (the viewport copies the changed values onto its drawing
// session and draws, the panels).
void edit_to_frame(benchmark::State& state)
{
  StudioAppC studio(options());
  std::string error;
  if (!studio.open(error) || !studio.step()) {
    state.SkipWithError(error.c_str());
    return;
  }
  // The sky is on at the start: the edit changes the picture at the play head.
  studio.get_play_head().seek(4 * 1024);
  studio.step();
  double scale = 1.0;
  for (auto _ : state) {
    scale = scale > 1.5 ? 1.0 : scale + 0.01;
    if (!studio.get_model().set_value(EDITED, {scale, scale}, ShowModelC::NO_TIME, error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    studio.step();
  }
}
BENCHMARK(edit_to_frame)->Unit(benchmark::kMillisecond)->UseRealTime();

// A structure edit (a layer added) to the frame that shows it: the viewport loads the whole
// rebuilt document. The undo that follows each one is not timed.
void structure_edit_to_frame(benchmark::State& state)
{
  StudioAppC studio(options());
  std::string error;
  if (!studio.open(error) || !studio.step()) {
    state.SkipWithError(error.c_str());
    return;
  }
  studio.get_play_head().seek(4 * 1024);
  studio.step();
  for (auto _ : state) {
    if (!studio.get_model().add_layer("added", error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    studio.step();
    state.PauseTiming();
    studio.get_model().undo();
    studio.step();
    state.ResumeTiming();
  }
}
BENCHMARK(structure_edit_to_frame)->Unit(benchmark::kMillisecond)->UseRealTime();

// The parts of an edit: the viewport's drawing session loading the rebuilt document alone.
void viewport_reload(benchmark::State& state)
{
  StudioAppC studio(options());
  std::string error;
  if (!studio.open(error) || !studio.step()) {
    state.SkipWithError(error.c_str());
    return;
  }
  const std::vector<uint8_t> document = studio.get_model().get_document();
  for (auto _ : state) {
    if (!studio.get_viewport().load(document, error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    studio.get_viewport().render(4 * 1024);
  }
}
BENCHMARK(viewport_reload)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
  // The window on Mesa's offscreen driver and sound to nowhere, unless told otherwise.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code failed;
  const std::string copy = show_copy();
  if (!copy.empty())
    std::filesystem::remove_all(std::filesystem::path(copy).parent_path(), failed);
  return 0;
}
