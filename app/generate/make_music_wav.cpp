// Writes a short synthesized tune as a 16-bit stereo WAV file: the music of the test
// players and the music tests. Usage: make_music_wav <out.wav> <seconds> [rate]
#include "ByteOut.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv)
{
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s <out.wav> <seconds> [rate]\n", argv[0]);
    return 2;
  }
  double seconds = std::atof(argv[2]);
  int rate = argc > 3 ? std::atoi(argv[3]) : 44100;
  if (seconds <= 0.0 || seconds > 600.0 || rate < 8000 || rate > 96000) {
    std::fprintf(stderr, "make_music_wav: bad duration or rate\n");
    return 2;
  }
  const uint32_t frames = static_cast<uint32_t>(seconds * rate);
  const uint32_t data_bytes = frames * 4;
  std::vector<uint8_t> out;
  out.reserve(44 + data_bytes);
  out.insert(out.end(), {'R', 'I', 'F', 'F'});
  put_u32(out, 36 + data_bytes);
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put_u32(out, 16);
  put_u16(out, 1);      // PCM
  put_u16(out, 2);      // stereo
  put_u32(out, static_cast<uint32_t>(rate));
  put_u32(out, static_cast<uint32_t>(rate) * 4);
  put_u16(out, 4);
  put_u16(out, 16);
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  put_u32(out, data_bytes);

  // A four-note arpeggio at 120 beats per minute, one note per beat, with a soft decay.
  const double notes[] = {220.0, 277.18, 329.63, 440.0};
  const double pi = 3.14159265358979323846;
  double phase = 0.0;
  for (uint32_t i = 0; i < frames; ++i) {
    double t = static_cast<double>(i) / rate;
    int beat = static_cast<int>(t * 2.0);
    double in_beat = t * 2.0 - beat;
    phase += 2.0 * pi * notes[beat % 4] / rate;
    double value = std::sin(phase) * 0.3 * std::exp(-3.0 * in_beat);
    int16_t left = static_cast<int16_t>(value * 32767.0);
    int16_t right = static_cast<int16_t>(value * 0.8 * 32767.0);
    put_u16(out, static_cast<uint16_t>(left));
    put_u16(out, static_cast<uint16_t>(right));
  }
  std::FILE* file = std::fopen(argv[1], "wb");
  if (!file || std::fwrite(out.data(), 1, out.size(), file) != out.size()) {
    std::fprintf(stderr, "make_music_wav: cannot write %s\n", argv[1]);
    if (file)
      std::fclose(file);
    return 1;
  }
  return std::fclose(file) == 0 ? 0 : 1;
}
