// The shipped show's description as text: reading it with the place of every value, and
// one edit (which reads the text again), as the studio does on each change.
#include "jsontext/JsonTextC.h"
#include "jsontext/JsonTextEditorC.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>

namespace {

std::string read_show()
{
  std::ifstream in(KV_SHOW_JSON, std::ios::binary);
  std::stringstream out;
  out << in.rdbuf();
  return out.str();
}

void BM_parse_show(benchmark::State& state)
{
  const std::string show = read_show();
  JsonTextC text;
  for (auto _ : state) {
    if (!text.parse(show))
      state.SkipWithError(text.get_error().c_str());
    benchmark::DoNotOptimize(text.get_node_count());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(show.size()));
}
BENCHMARK(BM_parse_show);

// The floor: the value alone, as kvtool's parser reads it.
void BM_parse_show_value_only(benchmark::State& state)
{
  const std::string show = read_show();
  for (auto _ : state)
    benchmark::DoNotOptimize(nlohmann::json::parse(show, nullptr, false, true));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(show.size()));
}
BENCHMARK(BM_parse_show_value_only);

void BM_edit_show(benchmark::State& state)
{
  JsonTextC text;
  if (!text.parse(read_show()))
    state.SkipWithError(text.get_error().c_str());
  JsonTextEditorC editor(text);
  int tempo = 128;
  for (auto _ : state) {
    tempo = tempo == 128 ? 140 : 128;
    if (!editor.replace("/composition/layers/0/effects/0/gizmos/Transform/Position/1", tempo))
      state.SkipWithError(editor.get_error().c_str());
  }
}
BENCHMARK(BM_edit_show);

void BM_find_show(benchmark::State& state)
{
  JsonTextC text;
  if (!text.parse(read_show()))
    state.SkipWithError(text.get_error().c_str());
  for (auto _ : state)
    benchmark::DoNotOptimize(text.find("/composition/layers/0/effects/0/gizmos/Transform/Position/1"));
}
BENCHMARK(BM_find_show);

} // namespace

BENCHMARK_MAIN();
