/*
 * Stores a composition's tempo and division count and derives its ticks per second once, in the
 * constructor, through tick_rate. The conversions to and from ticks use that rate. The static
 * helpers compute the same rate and tick counts without an object.
 */
#include "time/TimeBaseC.h"

TimeBaseC::TimeBaseC(int beats_per_minute, int beat_divisions, int time_setting_a)
    : m_beats_per_minute(beats_per_minute), m_beat_divisions(beat_divisions),
      m_time_setting_a(time_setting_a != 0 ? time_setting_a : 2), m_frame_flag(0)
{
  // Equal, bit for bit, to 256 x tempo x divisions x (1/60).
  m_ticks_per_second = tick_rate(beats_per_minute, beat_divisions);
  // A composition without tempo has no tick rate; keep the inverse finite.
  m_seconds_per_tick = m_ticks_per_second != 0.0 ? 1.0 / m_ticks_per_second : 0.0;
}

TimeBaseC::~TimeBaseC() {}

// Example: 120 bpm and 4 divisions give 2048 ticks per second, so 500 ms at 1000 units per second
// is 1024 ticks. A zero unit rate answers 0 instead of dividing by zero.
double TimeBaseC::convert_to_ticks(double value, double units_per_second)
{
  if (units_per_second == 0.0)
    return 0.0;
  return value / units_per_second * m_ticks_per_second;
}

double TimeBaseC::convert_from_ticks(double ticks, double units_per_second)
{
  // A zero tick rate, from a tempo or division count of 0, answers 0.
  if (m_ticks_per_second == 0.0)
    return 0.0;
  return ticks / m_ticks_per_second * units_per_second;
}

int TimeBaseC::get_beats_per_minute()
{
  return m_beats_per_minute;
}

int TimeBaseC::get_beat_divisions()
{
  return m_beat_divisions;
}

int TimeBaseC::get_time_setting_a()
{
  return m_time_setting_a;
}

int TimeBaseC::get_frame_flag()
{
  return m_frame_flag;
}

void TimeBaseC::set_frame_flag(int flag)
{
  m_frame_flag = flag;
}

double TimeBaseC::tick_rate(int beats_per_minute, int beat_divisions)
{
  return static_cast<double>(beat_divisions) * beats_per_minute * 4.266666666666667;
}

double TimeBaseC::ticks_from_ms_exact(double ms, int beats_per_minute, int beat_divisions)
{
  return ms * beat_divisions * beats_per_minute * 4.266666666666667 * 0.001;
}

long long TimeBaseC::ticks_from_ms(double ms, int beats_per_minute, int beat_divisions)
{
  // The cast drops the fraction toward zero, so a negative time rounds up rather than down.
  return static_cast<long long>(ticks_from_ms_exact(ms, beats_per_minute, beat_divisions));
}
