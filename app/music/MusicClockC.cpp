#include "music/MusicClockC.h"

#include <algorithm>
#include <cmath>

namespace {

// Largest share of a reading's interval the steering may add or take away, and largest
// correction in seconds.
const double MAX_CORRECTION_SHARE = 0.05;
const double MAX_CORRECTION_SECONDS = 0.0005;
// Differences beyond this (seconds) are taken over at once (forwards).
const double TAKE_OVER_SECONDS = 0.25;
// How far (seconds) the clock may run past what the device has been given before it waits
// for the device: a device that has asked for nothing for that long past what it holds
// has stopped.
const double HOLD_SECONDS = 0.1;
// Share of the difference corrected per reading (within the limits above).
const double STEERING = 0.1;

} // namespace

MusicClockC::MusicClockC()
    : m_rate(44100.0), m_latency(0.0), m_base_ms(0), m_last_ms(0), m_have_estimate(false), m_estimate(0.0),
      m_estimate_counter(0)
{
}

void MusicClockC::reset(int rate, int latency_frames, long long base_ms)
{
  m_rate = rate > 0 ? rate : 44100.0;
  m_latency = latency_frames > 0 ? latency_frames : 0.0;
  m_base_ms = base_ms;
  m_last_ms = base_ms;
  m_have_estimate = false;
  m_estimate = 0.0;
  m_estimate_counter = 0;
}

long long MusicClockC::read(long long delivered, uint64_t callback_counter, uint64_t now, double frequency)
{
  if (delivered <= 0 || frequency <= 0.0)
    return m_last_ms;
  const double given = static_cast<double>(delivered);
  const double since_callback = now > callback_counter ? static_cast<double>(now - callback_counter) / frequency : 0.0;
  // What is heard now: what was given, less what still waits in the device, plus what has
  // played since the device last asked; never beyond what it was given.
  const double heard = std::min(std::max(given - m_latency + since_callback * m_rate, 0.0), given);
  double position = heard;
  if (m_have_estimate) {
    const double step = now > m_estimate_counter
                            ? static_cast<double>(now - m_estimate_counter) / frequency * m_rate
                            : 0.0;
    const double predicted = m_estimate + step;
    const double difference = heard - predicted;
    if (difference > TAKE_OVER_SECONDS * m_rate) {
      position = heard;
    } else {
      const double limit = std::min(MAX_CORRECTION_SHARE * step, MAX_CORRECTION_SECONDS * m_rate);
      position = predicted + std::min(std::max(STEERING * difference, -limit), limit);
    }
    // A device that asks late (its thread was kept waiting) has the sound go on, perhaps
    // with a gap; the clock goes on too and is steered back afterwards. Only a device that
    // has asked for nothing for a tenth of a second past what it holds makes it wait.
    position = std::max(std::min(position, given + HOLD_SECONDS * m_rate), m_estimate);
  }
  m_estimate = position;
  m_estimate_counter = now;
  m_have_estimate = true;
  const long long ms = m_base_ms + static_cast<long long>(std::floor(position * 1000.0 / m_rate));
  m_last_ms = std::max(m_last_ms, ms);
  return m_last_ms;
}
