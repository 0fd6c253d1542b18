#pragma once
// WaveformPeaksC: the peaks of a music file for drawing its waveform, decoded with the
// player's own decoder so that the picture shows what the player plays. The file is read
// whole and split into a fixed number of bins, each holding the largest absolute sample.
//
// Ownership: owns its peaks only. Failure: read answers false (and keeps no peaks) for a
// missing file or music the decoder does not read; a waveform without peaks draws nothing.
#include <string>
#include <vector>

class WaveformPeaksC {
public:
  static const int BINS = 4096;

  // Reads the music's peaks ("" clears them).
  bool read(const std::string& file);
  void clear();
  bool empty() const { return m_peaks.empty() || m_seconds <= 0.0; }
  // The music's length in seconds (0 without music).
  double get_seconds() const { return m_seconds; }
  // The largest peak (0..1) between two moments in seconds; 0 outside the music.
  float peak_between(double from_seconds, double to_seconds) const;

private:
  std::vector<float> m_peaks;
  double m_seconds = 0.0;
};
