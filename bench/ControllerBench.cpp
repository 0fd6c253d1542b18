// Cost of AnimControllerC::evaluate on controllers with 10, 1,000 and 100,000 keys, at
// random times and at increasing times (playback: 16 ticks a frame, six frames a key, back
// to the start after the last key). Each iteration is one evaluation, so the reported time
// per iteration is the time per evaluation (reported in ns).
//
// Goals: playback constant in the number of keys; random times within 4x from 10 to 100,000
// keys.
#include "anim/AnimControllerC.h"
#include "anim/AnimKeyC.h"
#include "stream/ChunkReaderC.h"
#include "stream/ChunkWriterC.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

// Builds the controller the way a document does: one stored chunk per key, then a single
// load (which sorts once and prepares once); adding 100,000 keys one by one would prepare
// the whole list after every key.
void build(AnimControllerC& controller, int key_count, std::mt19937& random)
{
  const uint8_t flags[] = {KEY_FLAG_SMOOTH, KEY_FLAG_LINEAR, KEY_FLAG_SMOOTH, KEY_FLAG_HOLD};
  ChunkWriterC writer;
  writer.open_memory(DOCUMENT_SIGNATURE, DOCUMENT_SIGNATURE_LENGTH);
  writer.begin_chunk(0x10, 1);
  writer.begin_chunk(0x1000, 1);
  const uint8_t settings[4] = {3, CTRL_KIND_VECTOR3, RANGE_HOLD, RANGE_HOLD};
  writer.write(settings, 4);
  writer.end_chunk();
  for (int i = 0; i < key_count; ++i) {
    writer.begin_chunk(0x2000, 1);
    writer.write_u8(2);
    writer.write_u8(3);
    writer.write_f32(static_cast<float>(random() % 1000));
    writer.write_f32(static_cast<float>(random() % 100));
    writer.write_f32(0.5f * i);
    writer.write_i32(i * 100);
    writer.write_u8(flags[random() % 4]);
    for (int f = 0; f < 5; ++f)
      writer.write_f32(0.0f);
    writer.end_chunk();
  }
  writer.end_chunk();
  writer.close();
  const std::vector<uint8_t>& data = writer.get_data();
  ChunkReaderC reader(nullptr);
  reader.open_memory(data.data(), static_cast<int>(data.size()), DOCUMENT_SIGNATURE, DOCUMENT_SIGNATURE_LENGTH);
  reader.open_chunk();
  controller.load(&reader);
}

// build, and the benchmark skipped with an error when the keys did not all load.
bool build_for(benchmark::State& state, AnimControllerC& controller, int key_count, std::mt19937& random)
{
  build(controller, key_count, random);
  if (controller.get_key_count() == key_count)
    return true;
  state.SkipWithError("the controller did not load its keys");
  return false;
}

void evaluate_at_random_times(benchmark::State& state)
{
  const int key_count = static_cast<int>(state.range(0));
  std::mt19937 random(42);
  AnimControllerC controller(CTRL_KIND_VECTOR3);
  if (!build_for(state, controller, key_count, random))
    return;
  std::vector<int> times(4096);
  std::uniform_int_distribution<int> pick(-50, key_count * 100 + 50);
  for (int& t : times)
    t = pick(random);

  float out[CTRL_MAX_COMPONENTS];
  size_t i = 0;
  for (auto _ : state) {
    controller.evaluate(out, times[i++ & 4095]);
    benchmark::DoNotOptimize(out);
  }
  state.SetLabel("time = ns per evaluation");
}

void evaluate_during_playback(benchmark::State& state)
{
  const int key_count = static_cast<int>(state.range(0));
  std::mt19937 random(42);
  AnimControllerC controller(CTRL_KIND_VECTOR3);
  if (!build_for(state, controller, key_count, random))
    return;
  const int end = key_count * 100 + 50;
  float out[CTRL_MAX_COMPONENTS];
  int time = -50;
  for (auto _ : state) {
    controller.evaluate(out, time);
    benchmark::DoNotOptimize(out);
    time += 16;
    if (time > end)
      time = -50;
  }
  state.SetLabel("time = ns per evaluation");
}

} // namespace

BENCHMARK(evaluate_at_random_times)->Arg(10)->Arg(1000)->Arg(100000)->Unit(benchmark::kNanosecond);
BENCHMARK(evaluate_during_playback)->Arg(10)->Arg(1000)->Arg(100000)->Unit(benchmark::kNanosecond);

BENCHMARK_MAIN();
