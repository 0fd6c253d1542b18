#pragma once
// MusicClockC: turns the audio device's progress into the show's clock. The device asks for
// sound in buffers at uneven moments, so what it has taken moves in coarse, jittery steps;
// the clock instead runs on the counter (a monotonic high-resolution clock) from one reading
// to the next and is steered gently towards what is being heard:
//  - it never goes back;
//  - from one reading to the next it advances by the counter's time, corrected by at most
//    5 % of that time and at most 0.5 ms, so a frame's clock step differs from its real
//    duration by less than 1.5 ms (with the whole-millisecond rounding);
//  - it runs on when the device asks late (its thread was kept waiting; the sound goes on,
//    perhaps with a gap) and is steered back afterwards; it passes what the device has
//    been given by at most a tenth of a second, so a device that has stopped asking makes
//    it wait;
//  - a difference of more than a quarter of a second (the device was stalled and has
//    caught up) is taken over at once, forwards only.
// Owns nothing; one per stream; all calls on one thread. Cannot fail.
#include <cstdint>

class MusicClockC {
public:
  MusicClockC();

  // Starts again: `rate` sample frames a second, `latency_frames` between a buffer's
  // hand-over and its being heard, `base_ms` the music's time at the first frame handed
  // over. Until the device has taken something the clock stands at base_ms.
  void reset(int rate, int latency_frames, long long base_ms);
  // One reading: the frames the device has taken since reset, the counter value when it
  // last took some, the counter now and its frequency (ticks a second). Answers
  // milliseconds of music.
  long long read(long long delivered, uint64_t callback_counter, uint64_t now, double frequency);
  // The last answer.
  long long last_ms() const { return m_last_ms; }

private:
  double m_rate;
  double m_latency;
  long long m_base_ms;
  long long m_last_ms;
  bool m_have_estimate;
  double m_estimate;            // frames since reset
  uint64_t m_estimate_counter;  // the counter value it was taken at
};
