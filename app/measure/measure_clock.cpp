// Measures the music clock over a stretch of playback and prints the figures: the largest
// backwards step (must be 0) and the largest difference between a frame's clock step and
// the wall-clock step over the same frame (goal: at most 2 ms).
// Usage: SDL_AUDIODRIVER=dummy measure_clock <music.mp3> [seconds] [frame_ms]
#include "MusicStreamC.h"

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

int main(int argc, char** argv)
{
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <music.mp3> [seconds] [frame_ms]\n", argv[0]);
    return 2;
  }
  double seconds = argc > 2 ? std::atof(argv[2]) : 10.0;
  int frame_ms = argc > 3 ? std::atoi(argv[3]) : 16;
  std::ifstream in(argv[1], std::ios::binary);
  std::vector<unsigned char> music((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  MusicStreamC stream;
  if (!stream.open(music.data(), static_cast<int>(music.size()), nullptr)) {
    std::fprintf(stderr, "measure_clock: the music does not open\n");
    return 1;
  }
  stream.start(120, 4);
  using clock = std::chrono::steady_clock;
  // Wait for the first buffer so that the start-up of the device is not measured.
  while (stream.time() == 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  auto begin = clock::now();
  auto previous_wall = begin;
  long long first_frames = stream.get_frames_delivered();
  std::printf("at start: clock %d ms, delivered %.1f ms\n", stream.time(), first_frames * 1000.0 / stream.get_sample_rate());
  int previous = stream.time();
  int first = previous;
  int largest_back = 0;
  double largest_difference = 0.0;
  double sum_difference = 0.0;
  long frames = 0;
  int frames_without_step = 0;
  while (std::chrono::duration<double>(clock::now() - begin).count() < seconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(frame_ms));
    int now = stream.time();
    auto wall = clock::now();
    double wall_step = std::chrono::duration<double, std::milli>(wall - previous_wall).count();
    int step = now - previous;
    largest_back = std::max(largest_back, -step);
    double difference = std::fabs(step - wall_step);
    largest_difference = std::max(largest_difference, difference);
    sum_difference += difference;
    if (step == 0)
      ++frames_without_step;
    previous = now;
    previous_wall = wall;
    ++frames;
  }
  double wall_total = std::chrono::duration<double, std::milli>(previous_wall - begin).count();
  std::printf("frames: %ld of %d ms over %.1f s\n", frames, frame_ms, wall_total / 1000.0);
  std::printf("clock advanced: %d ms (wall %.0f ms, rate %.4f)\n", previous - first, wall_total,
              (previous - first) / wall_total);
  double consumed = (stream.get_frames_delivered() - first_frames) * 1000.0 / stream.get_sample_rate();
  std::printf("device consumed: %.0f ms of music (rate %.4f of wall time)\n", consumed, consumed / wall_total);
  std::printf("at end: clock %d ms, delivered %.1f ms, latency estimate %.1f ms\n", stream.time(),
              stream.get_frames_delivered() * 1000.0 / stream.get_sample_rate(),
              stream.get_latency_frames() * 1000.0 / stream.get_sample_rate());
  std::printf("largest backwards step: %d ms\n", largest_back);
  std::printf("largest |clock step - wall step|: %.2f ms (mean %.2f ms)\n", largest_difference,
              frames ? sum_difference / frames : 0.0);
  std::printf("frames without a clock step: %d\n", frames_without_step);
  stream.stop();
  stream.close();
  return largest_back == 0 ? 0 : 1;
}
