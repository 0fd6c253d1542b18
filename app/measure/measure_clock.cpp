// Measures the music clock over stretches of playback and prints, for each run, the figures:
// the largest backwards step (must be 0), the largest difference between a frame's clock
// step and the wall-clock step over the same frame (goal: at most 2 ms), and the frames in
// which the clock stood still (goal: none, the sound plays all along). Each reading is
// bracketed by two wall-clock readings, so a frame's real duration lies between the
// shortest and the longest span the brackets allow; the step error is the clock step's
// distance from that range (0 inside it). Readings whose bracket is wider than 0.25 ms
// (the thread was interrupted while reading) are counted.
// Usage: SDL_AUDIODRIVER=dummy measure_clock <music.mp3> [seconds] [frame_ms] [runs]
#include "music/MusicStreamC.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Figures {
  int largest_back = 0;
  double largest_difference = 0.0;
  double mean_difference = 0.0;
  int frames_without_step = 0;
  long frames = 0;
  long uncertain = 0;
};

Figures measure(const std::vector<unsigned char>& music, double seconds, int frame_ms, bool verbose)
{
  Figures f;
  MusicStreamC stream;
  if (!stream.open(music.data(), static_cast<int>(music.size()), nullptr)) {
    std::fprintf(stderr, "measure_clock: the music does not open\n");
    std::exit(1);
  }
  stream.start(120, 4);
  // Wait for the first buffer so that the start-up of the device is not measured.
  while (stream.time() == 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const Clock::time_point begin = Clock::now();
  long long first_frames = stream.get_frames_delivered();
  if (verbose)
    std::printf("at start: clock %d ms, delivered %.1f ms\n", stream.time(),
                first_frames * 1000.0 / stream.get_sample_rate());
  Clock::time_point before = Clock::now();
  int previous = stream.time();
  Clock::time_point after = Clock::now();
  Clock::time_point previous_before = before;
  Clock::time_point previous_after = after;
  const int first = previous;
  double sum_difference = 0.0;
  while (std::chrono::duration<double>(Clock::now() - begin).count() < seconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(frame_ms));
    before = Clock::now();
    int now = stream.time();
    after = Clock::now();
    if (std::chrono::duration<double, std::milli>(after - before).count() > 0.25)
      ++f.uncertain;
    const double shortest = std::chrono::duration<double, std::milli>(before - previous_after).count();
    const double longest = std::chrono::duration<double, std::milli>(after - previous_before).count();
    int step = now - previous;
    f.largest_back = std::max(f.largest_back, -step);
    double difference = std::max({0.0, step - longest, shortest - step});
    f.largest_difference = std::max(f.largest_difference, difference);
    sum_difference += difference;
    if (step == 0)
      ++f.frames_without_step;
    previous = now;
    previous_before = before;
    previous_after = after;
    ++f.frames;
  }
  f.mean_difference = f.frames ? sum_difference / f.frames : 0.0;
  if (verbose) {
    double wall_total = std::chrono::duration<double, std::milli>(previous_after - begin).count();
    std::printf("frames: %ld of %d ms over %.1f s\n", f.frames, frame_ms, wall_total / 1000.0);
    std::printf("clock advanced: %d ms (wall %.0f ms, rate %.4f)\n", previous - first, wall_total,
                (previous - first) / wall_total);
    double consumed = (stream.get_frames_delivered() - first_frames) * 1000.0 / stream.get_sample_rate();
    std::printf("device consumed: %.0f ms of music (rate %.4f of wall time)\n", consumed, consumed / wall_total);
    std::printf("at end: clock %d ms, delivered %.1f ms, latency estimate %.1f ms\n", stream.time(),
                stream.get_frames_delivered() * 1000.0 / stream.get_sample_rate(),
                stream.get_latency_frames() * 1000.0 / stream.get_sample_rate());
  }
  stream.stop();
  stream.close();
  return f;
}

} // namespace

int main(int argc, char** argv)
{
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <music.mp3> [seconds] [frame_ms] [runs]\n", argv[0]);
    return 2;
  }
  double seconds = argc > 2 ? std::atof(argv[2]) : 10.0;
  int frame_ms = argc > 3 ? std::atoi(argv[3]) : 16;
  int runs = argc > 4 ? std::max(1, std::atoi(argv[4])) : 1;
  std::ifstream in(argv[1], std::ios::binary);
  std::vector<unsigned char> music((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  int good_runs = 0;
  int largest_back = 0;
  for (int run = 0; run < runs; ++run) {
    Figures f = measure(music, seconds, frame_ms, runs == 1);
    largest_back = std::max(largest_back, f.largest_back);
    if (f.largest_difference <= 2.0 && f.frames_without_step == 0)
      ++good_runs;
    if (runs == 1) {
      std::printf("largest backwards step: %d ms\n", f.largest_back);
      std::printf("largest |clock step - wall step|: %.2f ms (mean %.2f ms)\n", f.largest_difference,
                  f.mean_difference);
      std::printf("frames without a clock step: %d\n", f.frames_without_step);
      std::printf("readings interrupted (bracket over 0.25 ms): %ld\n", f.uncertain);
    } else {
      std::printf("run %d: largest step error %.2f ms (mean %.2f), backwards %d ms, frames without a step %d, "
                  "interrupted readings %ld of %ld\n",
                  run + 1, f.largest_difference, f.mean_difference, f.largest_back, f.frames_without_step, f.uncertain,
                  f.frames);
    }
  }
  if (runs > 1)
    std::printf("runs with every step within 2 ms and no frame without a step: %d of %d\n", good_runs, runs);
  return largest_back == 0 ? 0 : 1;
}
