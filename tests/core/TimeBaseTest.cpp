#include "time/TimeBaseC.h"

#include <gtest/gtest.h>

TEST(TimeBase, DefaultTempoConversions)
{
  TimeBaseC tb(120, 4, 2);
  EXPECT_DOUBLE_EQ(tb.get_ticks_per_second(), 2048.0);
  EXPECT_DOUBLE_EQ(tb.convert_to_ticks(1000, 1000), 2048.0);
  EXPECT_DOUBLE_EQ(tb.convert_from_ticks(2048, 1000), 1000.0);
  EXPECT_DOUBLE_EQ(tb.convert_to_ticks(1500, 1000), 3072.0);
  EXPECT_EQ(TimeBaseC::ticks_from_ms(1000, 120, 4), 2048);
  EXPECT_EQ(tb.get_frame_flag(), 0);
  tb.set_frame_flag(1);
  EXPECT_EQ(tb.get_frame_flag(), 1);
}

TEST(TimeBase, OneDivisionBeatIs256Ticks)
{
  TimeBaseC tb(60, 1, 2);
  // 60 beats per minute: one beat per second.
  EXPECT_DOUBLE_EQ(tb.convert_to_ticks(1, 1), 256.0);
}

TEST(TimeBase, ZeroTempoStaysFinite)
{
  TimeBaseC tb(0, 4, 2);
  EXPECT_DOUBLE_EQ(tb.convert_from_ticks(100, 1000), 0.0);
}

TEST(TimeBase, PlayerTicksMultiplyInTheStoredOrder)
{
  // ms x divisions x tempo x 4.266666666666667 x 0.001, left to right. Multiplying the
  // rate out first lands a hair under the whole tick in these cases and drops a tick.
  struct Case {
    int ms, bpm, divisions;
    long long ticks;
  } cases[] = {
      {1000, 120, 4, 2048}, {13125, 62, 1, 3472}, {3125, 97, 3, 3880}, {13125, 65, 4, 14560}, {4375, 69, 3, 3864},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TimeBaseC::ticks_from_ms(c.ms, c.bpm, c.divisions), c.ticks) << c.ms << " ms at " << c.bpm;
}

TEST(TimeBase, OneTickRateForTheTimeBaseAndTheMusicClock)
{
  const int tempos[][2] = {{120, 4}, {128, 4}, {97, 3}, {133, 7}, {1, 1}};
  for (const auto& tempo : tempos) {
    TimeBaseC tb(tempo[0], tempo[1], 2);
    EXPECT_EQ(tb.get_ticks_per_second(), TimeBaseC::tick_rate(tempo[0], tempo[1])) << tempo[0] << "/" << tempo[1];
    EXPECT_EQ(tb.get_ticks_per_second(), 256.0 * tempo[0] * tempo[1] * (1.0 / 60.0)) << tempo[0] << "/" << tempo[1];
  }
  // 128 beats per minute, 4 divisions: 2184.533... ticks a second.
  EXPECT_EQ(TimeBaseC::ticks_from_ms(1000, 128, 4), 2184);
  EXPECT_EQ(TimeBaseC::ticks_from_ms(0, 128, 4), 0);
}

TEST(TimeBase, TimeSettingAZeroIsTheDefault)
{
  EXPECT_EQ(TimeBaseC(120, 4, 0).get_time_setting_a(), 2);
  EXPECT_EQ(TimeBaseC(120, 4, 8).get_time_setting_a(), 8);
}
