#pragma once
// Times in show descriptions: integer ticks (123), beats ("12b", "1.5b") or seconds
// ("4.5s"), converted through the composition's tempo and beat divisions; fractions are
// rounded to the nearest tick.
#include "TimeBaseC.h"

#include <nlohmann/json.hpp>

#include <string>

struct ShowTempo {
  int beats_per_minute;
  int beat_divisions;
  int ticks_per_beat() const { return beat_divisions * 256; }
  double ticks_per_second() const { return TimeBaseC::tick_rate(beats_per_minute, beat_divisions); }
};

// False with a reason when the value is not a time.
bool parse_show_time(const nlohmann::json& value, const ShowTempo& tempo, int& ticks, std::string& error);
// Whole beats as "Nb", other times as integer ticks.
nlohmann::json format_show_time(int ticks, const ShowTempo& tempo);
