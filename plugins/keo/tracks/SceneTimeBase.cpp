/*
 * Keeps one module-wide time base, copied in by set_scene_time_base and reset to the defaults,
 * with a flag for whether a player set it.
 */
#include "tracks/SceneTimeBase.h"

#include "time/TimeBaseC.h"

namespace {

TimeBaseC g_time_base(120, 4, 2);
bool g_player_initialized = false;

} // namespace

TimeBaseC* scene_time_base()
{
  return &g_time_base;
}

void set_scene_time_base(TimeBaseC* time_base)
{
  if (!time_base)
    return;
  // A time setting of 0 is stored as 2, the default.
  const int setting_a = time_base->get_time_setting_a();
  g_time_base = TimeBaseC(time_base->get_beats_per_minute(), time_base->get_beat_divisions(),
                          setting_a != 0 ? setting_a : 2);
  g_player_initialized = true;
}

bool scene_player_initialized()
{
  return g_player_initialized;
}

void reset_scene_time_base()
{
  g_time_base = TimeBaseC(120, 4, 2);
  g_player_initialized = false;
}
