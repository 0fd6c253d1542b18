#pragma once
// Times as a description writes them, for the edit model: the tempo and labels of a
// composition read from its description, and a time written in the form another time uses
// ("12b" near beats, "drop+2b" near a label, "3:2" near bar:beat), so that a new key reads
// like its neighbours. Every form written is read back and checked; a time no form of the
// neighbour gives exactly is written as ticks or beats (format_show_time).
#include "session/ShowTime.h"

#include <nlohmann/json.hpp>

// The composition's "tempo", "divisions" and "labels" (labels placed in order, each may
// name one placed before it). Entries that do not read are left out.
ShowTempo description_tempo(const nlohmann::json& composition);
// The time `ticks` in the form of `neighbour` (null: ticks or whole beats).
nlohmann::json format_time_like(int ticks, const nlohmann::json& neighbour, const ShowTempo& tempo);
