// Measures seeking in the music stream: 100 seeks to random places, each followed by a
// random stretch of playback, and prints
//  - where the decoder landed against the sample asked for (must be 0: the stream is
//    scanned when it is opened, so seeks are sample-exact),
//  - the offset between the picture's clock (time()) and the sound being heard (the seek's
//    place plus what the device has taken, less the latency estimate), mean and largest,
//  - the largest backwards step of the clock between two seeks (must be 0).
// Usage: SDL_AUDIODRIVER=dummy measure_seek <music.mp3> [seeks] [seed]
#include "music/MusicStreamC.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <thread>
#include <vector>

int main(int argc, char** argv)
{
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <music.mp3> [seeks] [seed]\n", argv[0]);
    return 2;
  }
  const int seeks = argc > 2 ? std::atoi(argv[2]) : 100;
  std::mt19937 random(argc > 3 ? static_cast<unsigned>(std::atoi(argv[3])) : 19u);
  std::ifstream in(argv[1], std::ios::binary);
  std::vector<unsigned char> music((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  MusicStreamC stream;
  if (!stream.open(music.data(), static_cast<int>(music.size()), nullptr)) {
    std::fprintf(stderr, "measure_seek: the music does not open\n");
    return 1;
  }
  const int rate = stream.get_sample_rate();
  const long long length_ms = stream.get_length_frames() * 1000 / rate;
  stream.start(120, 4);
  std::uniform_int_distribution<long long> place(0, std::max(0LL, length_ms - 1000));
  std::uniform_int_distribution<int> wait(50, 300);
  long long worst_landing = 0;
  int exact_checks = 0;
  double sum_offset = 0.0;
  double worst_offset = 0.0;
  int worst_back = 0;
  for (int i = 0; i < seeks; ++i) {
    const int ms = static_cast<int>(place(random));
    const long long frame = static_cast<long long>(ms) * rate / 1000;
    stream.play_from(ms);
    // Landing: the decoder's position less what it has delivered since the seek, read
    // while no buffer was taken in between.
    for (int tries = 0; tries < 100; ++tries) {
      const long long before = stream.get_frames_delivered();
      const long long decoder = stream.get_decoder_frame();
      if (stream.get_frames_delivered() == before) {
        worst_landing = std::max(worst_landing, std::llabs(decoder - before - frame));
        ++exact_checks;
        break;
      }
    }
    int previous = stream.time();
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait(random));
    while (std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(4));
      const int now = stream.time();
      worst_back = std::max(worst_back, previous - now);
      previous = now;
    }
    const double picture = stream.time();
    const long long delivered = stream.get_frames_delivered();
    const double heard = std::max(0.0, static_cast<double>(delivered - stream.get_latency_frames()));
    const double sound = (static_cast<double>(frame) + heard) * 1000.0 / rate;
    const double offset = picture - sound;
    sum_offset += std::fabs(offset);
    worst_offset = std::max(worst_offset, std::fabs(offset));
  }
  stream.stop();
  stream.close();
  std::printf("seeks: %d over %lld ms of music at %d Hz\n", seeks, length_ms, rate);
  std::printf("decoder landing: largest distance from the sample asked for %lld frames (%d checked)\n",
              worst_landing, exact_checks);
  std::printf("picture - sound: mean %.2f ms, largest %.2f ms\n", sum_offset / seeks, worst_offset);
  std::printf("largest backwards step of the clock between seeks: %d ms\n", worst_back);
  return worst_landing == 0 && worst_back == 0 ? 0 : 1;
}
