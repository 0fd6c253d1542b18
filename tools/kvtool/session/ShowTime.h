#pragma once
// Times in show descriptions and on kvtool's command line:
//   123        ticks (a number; fractions are rounded to the nearest tick)
//   "12b"      beats, "2bar" bars of four beats, "4.5s" seconds, "2m" and "1m30s" minutes
//              (and seconds), "100t" ticks
//   "3:2"      bar 3, beat 2, counted from 1 as a sequencer shows them ("1:1" is 0;
//              "3:2.5" is half a beat later)
//   "drop"     the time of the label "drop"; "drop+2b", "drop-1bar", "drop+0.5s" around it
// converted through the composition's tempo and beat divisions.
#include "time/TimeBaseC.h"

#include <nlohmann/json.hpp>

#include <map>
#include <string>

class CompositionC;

// Beats in a bar for bar counts and bar:beat times.
const int BEATS_PER_BAR = 4;

struct ShowTempo {
  ShowTempo(int bpm = 120, int divisions = 4) : beats_per_minute(bpm), beat_divisions(divisions) {}
  int beats_per_minute;
  int beat_divisions;
  // Label name -> time, for label-relative times.
  std::map<std::string, int> labels;
  int ticks_per_beat() const { return beat_divisions * 256; }
  int ticks_per_bar() const { return ticks_per_beat() * BEATS_PER_BAR; }
  double ticks_per_second() const { return TimeBaseC::tick_rate(beats_per_minute, beat_divisions); }
};

// The tempo and labels of a composition.
ShowTempo composition_tempo(CompositionC* composition);

// False with a reason when the value is not a time.
bool parse_show_time(const nlohmann::json& value, const ShowTempo& tempo, int& ticks, std::string& error);
// A time on kvtool's command line: the forms above, but a bare number is refused with a
// hint to give it a unit ("10" would be ten ticks, less than a frame, where ten seconds
// were most likely meant).
bool parse_command_line_time(const std::string& text, const ShowTempo& tempo, int& ticks, std::string& error);
// Whole beats as "Nb", other times as integer ticks.
nlohmann::json format_show_time(int ticks, const ShowTempo& tempo);
// "bar:beat" of a time, with the beat's fraction to two places ("3:2", "3:2.50").
std::string format_bar_beat(int ticks, const ShowTempo& tempo);
