#pragma once
// TimeBaseC: the composition's timing values and tick conversions. One beat division is
// 256 ticks; the tempo in beats per minute turns ticks into seconds.

static const int TICKS_PER_DIVISION = 256;

class TimeBaseC {
public:
  // A time setting A of 0 is taken as 2, the default of a composition: the setting must
  // not be 0 for the effects that read it.
  TimeBaseC(int beats_per_minute, int beat_divisions, int time_setting_a);

  // Virtual operation order is part of the plug-in module interface; do not reorder.
  virtual ~TimeBaseC();
  // value / units_per_second * ticks per second
  virtual double convert_to_ticks(double value, double units_per_second);
  // ticks / ticks per second * units_per_second
  virtual double convert_from_ticks(double ticks, double units_per_second);
  virtual int get_beats_per_minute();
  virtual int get_beat_divisions();
  virtual int get_time_setting_a();
  virtual int get_frame_flag();
  virtual void set_frame_flag(int flag);

  double get_ticks_per_second() const { return m_ticks_per_second; }

  // The one tick-rate formula of the program. Ticks per second of a tempo:
  // divisions x beats per minute x 4.266666666666667 (256/60), in double precision.
  static double tick_rate(int beats_per_minute, int beat_divisions);
  // Ticks of a music time in milliseconds, as the player counts them: the integer part
  // of ms x divisions x tempo x 4.266666666666667 (256/60) x 0.001, multiplied in exactly
  // that order (another order comes out a tick lower now and then).
  static double ticks_from_ms_exact(double ms, int beats_per_minute, int beat_divisions);
  static long long ticks_from_ms(double ms, int beats_per_minute, int beat_divisions);

private:
  int m_beats_per_minute;
  int m_beat_divisions;
  int m_time_setting_a;
  double m_ticks_per_second;
  double m_seconds_per_tick;
  int m_frame_flag;
};
