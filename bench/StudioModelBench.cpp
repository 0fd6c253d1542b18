// The studio's edit model on the shipped show (640 x 480): opening it (parse, build, store)
// and one edit made visible (text edit, rebuild, document stored), against the goals of
// one second to open and one frame (50 ms) for an edit.
#include "model/ShowModelC.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

// The shipped description beside the built pictures, scene and music.
std::string show_path()
{
  return std::string(KV_SHOW_DIR) + "/show.json";
}

void open_show(benchmark::State& state)
{
  for (auto _ : state) {
    ShowModelC model(KV_DATA_DIR);
    std::string error;
    if (model.open(show_path(), error) != 0) {
      state.SkipWithError(error.c_str());
      return;
    }
    benchmark::DoNotOptimize(model.get_document().data());
  }
}
BENCHMARK(open_show)->Unit(benchmark::kMillisecond);

void edit_value(benchmark::State& state)
{
  ShowModelC model(KV_DATA_DIR);
  std::string error;
  if (model.open(show_path(), error) != 0) {
    state.SkipWithError(error.c_str());
    return;
  }
  double scale = 1.0;
  for (auto _ : state) {
    scale = scale > 1.5 ? 1.0 : scale + 0.01;
    if (!model.set_value("backdrop/sky/Transform/Scale", {scale, scale}, ShowModelC::NO_TIME, error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    benchmark::DoNotOptimize(model.get_document().data());
  }
}
BENCHMARK(edit_value)->Unit(benchmark::kMillisecond);

void undo_redo(benchmark::State& state)
{
  ShowModelC model(KV_DATA_DIR);
  std::string error;
  if (model.open(show_path(), error) != 0 ||
      !model.set_key("backdrop/sky/Transform/Position", 100 * 1024, {300, 200}, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  for (auto _ : state) {
    model.undo();
    model.redo();
  }
}
BENCHMARK(undo_redo)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
