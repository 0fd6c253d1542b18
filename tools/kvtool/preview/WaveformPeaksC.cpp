/*
 * Decodes a whole music file through MusicStreamC and keeps, for each of BINS equal slices of its
 * length, the largest absolute sample scaled to 0..1. peak_between answers the largest value over
 * the bins a time range covers. read clears first, so a failed read leaves it empty.
 */
#include "preview/WaveformPeaksC.h"

#include "music/MusicStreamC.h"
#include "session/ToolSessionC.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

void WaveformPeaksC::clear()
{
  m_peaks.clear();
  m_seconds = 0.0;
}

bool WaveformPeaksC::read(const std::string& file)
{
  clear();
  std::vector<uint8_t> bytes;
  // The size must fit the decoder's int length.
  if (file.empty() || !read_whole_file(file, bytes) || bytes.empty() || bytes.size() > static_cast<size_t>(INT_MAX))
    return false;
  MusicStreamC decoder;
  if (!decoder.open_decoder(bytes.data(), static_cast<int>(bytes.size())))
    return false;
  const long long length = decoder.get_length_frames();
  const int rate = decoder.get_sample_rate();
  if (length <= 0 || rate <= 0)
    return false;
  m_seconds = static_cast<double>(length) / rate;
  m_peaks.assign(BINS, 0.0f);
  // Stereo, signed 16-bit frames.
  std::vector<int16_t> buffer(8192);
  long long frame = 0;
  while (frame < length) {
    const int music = decoder.fill(reinterpret_cast<uint8_t*>(buffer.data()), static_cast<int>(buffer.size() * 2));
    // Decoding stops when the decoder yields no more bytes, even short of the reported length.
    if (music <= 0)
      break;
    const size_t samples = static_cast<size_t>(music) / 2;
    for (size_t i = 0; i < samples; ++i) {
      // Two samples make a frame, so i / 2 is the frame offset; frame * BINS / length maps time to
      // a bin, and min keeps frames beyond the length in the last bin.
      const long long bin = std::min<long long>(BINS - 1, (frame + static_cast<long long>(i / 2)) * BINS / length);
      float& peak = m_peaks[static_cast<size_t>(bin)];
      peak = std::max(peak, std::abs(buffer[i] / 32768.0f));
    }
    frame += static_cast<long long>(samples / 2);
  }
  return true;
}

float WaveformPeaksC::peak_between(double from_seconds, double to_seconds) const
{
  if (empty() || from_seconds >= m_seconds || to_seconds <= 0.0)
    return 0.0f;
  const double bins = static_cast<double>(m_peaks.size());
  const int b0 = static_cast<int>(std::max(0.0, from_seconds) / m_seconds * bins);
  // At least one bin is read: with 10 s and 4096 bins, 2.5 to 2.5 s gives b0 = 1024 and b1 = 1025.
  const int b1 = std::max(b0 + 1, static_cast<int>(std::min(to_seconds, m_seconds) / m_seconds * bins));
  float peak = 0.0f;
  for (int b = b0; b < b1 && b < static_cast<int>(m_peaks.size()); ++b)
    peak = std::max(peak, m_peaks[static_cast<size_t>(b)]);
  return peak;
}
