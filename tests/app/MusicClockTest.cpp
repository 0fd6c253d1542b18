// The music clock's steering, driven by a simulated audio device on a simulated counter, so
// that uneven device requests, late ones and stalls can be played exactly and every time:
// the properties the show relies on (never back, a frame's step within 2 ms of its real
// duration, never standing still while the device plays, close to what is heard).
#include "music/MusicClockC.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>

namespace {

const int RATE = 44100;
const int BUFFER = 1024;
const double FREQUENCY = 1.0e9;   // counter ticks a second (nanoseconds)

uint64_t ticks(double seconds)
{
  return static_cast<uint64_t>(seconds * FREQUENCY);
}

// A device that asks for a buffer every BUFFER / RATE seconds, each request shifted by an
// uneven delay, some much later (the requests then catch up), and optionally stops asking
// for a while (a stall: the sound stops once what it holds has played).
struct Scenario {
  const char* what;
  double jitter_ms;       // each request up to this much late
  double late_every;      // one request in this many is late by late_ms (0: never)
  double late_ms;
  double stall_at;        // seconds (0: no stall)
  double stall_seconds;
  int frame_min_ms;       // readings every frame_min_ms ... frame_max_ms
  int frame_max_ms;
};

class SimulatedDevice {
public:
  SimulatedDevice(const Scenario& s, unsigned seed) : m_s(s), m_random(seed) { schedule(); }
  // Frames handed over until `now` and the time of the last request.
  void advance(double now)
  {
    while (m_next <= now) {
      m_delivered += BUFFER;
      m_last_request = m_next;
      ++m_requests;
      schedule();
    }
  }
  long long delivered() const { return m_delivered; }
  double last_request() const { return m_last_request; }
  // Whether sound is playing at `now`: the device holds sound that has not played yet.
  bool playing(double now) const
  {
    return m_delivered > 0 && now - m_last_request < 2.0 * BUFFER / RATE;
  }

private:
  void schedule()
  {
    double nominal = (m_requests + 1) * static_cast<double>(BUFFER) / RATE + m_shift;
    std::uniform_real_distribution<double> jitter(0.0, m_s.jitter_ms / 1000.0);
    double delay = jitter(m_random);
    if (m_s.late_every > 0 && std::uniform_real_distribution<double>(0.0, 1.0)(m_random) < 1.0 / m_s.late_every)
      delay += m_s.late_ms / 1000.0;
    if (m_s.stall_at > 0 && !m_stalled && nominal >= m_s.stall_at) {
      // The device stops asking, then goes on from where it stopped: later requests are later.
      m_stalled = true;
      m_shift += m_s.stall_seconds;
      nominal += m_s.stall_seconds;
    }
    m_next = std::max(nominal + delay, m_last_request);
  }

  Scenario m_s;
  std::mt19937 m_random;
  long long m_delivered = 0;
  long m_requests = 0;
  double m_next = 0.0;
  double m_last_request = 0.0;
  double m_shift = 0.0;
  bool m_stalled = false;
};

TEST(MusicClockTest, StepsFollowRealTimeNeverBackNeverStillWhileSoundPlays)
{
  const Scenario scenarios[] = {
    {"even requests, 16 ms frames", 0.5, 0, 0, 0, 0, 16, 16},
    {"uneven requests, uneven frames", 6.0, 0, 0, 0, 0, 1, 40},
    {"one request in ten 20 ms late", 3.0, 10, 20.0, 0, 0, 2, 20},
    {"late requests, fast frames", 3.0, 5, 40.0, 0, 0, 1, 3},
    {"requests up to 120 ms late (a starved device thread)", 3.0, 20, 120.0, 0, 0, 10, 20},
    {"device stalls for half a second", 3.0, 0, 0, 4.0, 0.5, 10, 20},
  };
  for (const Scenario& s : scenarios) {
    SCOPED_TRACE(s.what);
    for (unsigned seed = 1; seed <= 10; ++seed) {
      SCOPED_TRACE(seed);
      SimulatedDevice device(s, seed);
      MusicClockC clock;
      clock.reset(RATE, 2 * BUFFER, 0);
      std::mt19937 frames(seed * 7919u);
      std::uniform_int_distribution<int> frame_ms(s.frame_min_ms, s.frame_max_ms);
      double now = 0.0;
      double previous_now = 0.0;
      long long previous = -1;
      double largest_error = 0.0;
      int still_while_playing = 0;
      while (now < 10.0) {
        now += frame_ms(frames) / 1000.0;
        device.advance(now);
        const long long ms = clock.read(device.delivered(), ticks(device.last_request()), ticks(now), FREQUENCY);
        if (previous >= 0) {
          ASSERT_GE(ms, previous) << "at " << now << " s";
          const double wall_ms = (now - previous_now) * 1000.0;
          // After the first second (the clock settles on what is heard), and outside a
          // stall (sound stops; the clock must wait for it) and its catching up.
          const bool steady = now > 1.0 && !(s.stall_at > 0 && now > s.stall_at && now < s.stall_at + 3.0);
          if (steady)
            largest_error = std::max(largest_error, std::abs(static_cast<double>(ms - previous) - wall_ms));
          if (steady && device.playing(now) && wall_ms >= 2.0 && ms == previous)
            ++still_while_playing;
        }
        // Never more than a tenth of a second ahead of what the device has been given.
        ASSERT_LE(ms, device.delivered() * 1000 / RATE + 100);
        previous = ms;
        previous_now = now;
      }
      EXPECT_LE(largest_error, 2.0);
      EXPECT_EQ(still_while_playing, 0);
      // Close to what is heard at the end (given less what the device holds, within a
      // late request).
      const double heard_ms =
          (device.delivered() - 2.0 * BUFFER) * 1000.0 / RATE + (now - device.last_request()) * 1000.0;
      EXPECT_NEAR(static_cast<double>(previous), heard_ms, 50.0);
    }
  }
}

TEST(MusicClockTest, StandsAtItsStartUntilTheDeviceTakesSoundAndStaysAfterReset)
{
  MusicClockC clock;
  clock.reset(RATE, 2 * BUFFER, 1500);
  EXPECT_EQ(clock.read(0, 0, ticks(0.5), FREQUENCY), 1500);
  // A seek: the clock starts from the new place, whatever it said before.
  EXPECT_GT(clock.read(BUFFER * 40, ticks(1.0), ticks(1.0), FREQUENCY), 1500);
  clock.reset(RATE, 2 * BUFFER, 200);
  EXPECT_EQ(clock.last_ms(), 200);
  EXPECT_EQ(clock.read(0, 0, ticks(2.0), FREQUENCY), 200);
}

} // namespace
