/*
 * Derives a composition's tempo and named labels from its JSON description, and writes a tick time
 * in the same written form as a neighbouring time. The helpers try the neighbour's form first:
 * label plus offset, bar:beat, or a count of bars, seconds, ticks or beats. Every candidate is
 * parsed back with parse_show_time and kept only if it gives exactly the same ticks; otherwise
 * format_show_time's plain form is returned.
 */
#include "model/TimeForms.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace {

// True only when the candidate parses under this tempo and gives exactly `ticks`, so a rounded
// printf result is never written as a time that reads differently.
bool reads_as(const nlohmann::json& candidate, int ticks, const ShowTempo& tempo)
{
  int read = 0;
  std::string ignored;
  return parse_show_time(candidate, tempo, read, ignored) && read == ticks;
}

// A count of units with as few decimals as give the time exactly, or "" when none do.
std::string count_of(int ticks, double unit_ticks, const char* unit, const ShowTempo& tempo)
{
  // Fewest decimals first, so a whole count wins when it is exact: for 6 ticks and a 4-tick unit,
  // 0 decimals prints a whole number that cannot read back as 6, and 1 decimal gives 1.5.
  for (int decimals = 0; decimals <= 4; ++decimals) {
    char text[64];
    std::snprintf(text, sizeof(text), "%.*f%s", decimals, ticks / unit_ticks, unit);
    if (reads_as(text, ticks, tempo))
      return text;
  }
  // No count of up to four decimals reproduces the ticks, so the caller falls back to beats or the
  // plain form.
  return std::string();
}

bool ends_with(const std::string& text, const std::string& end)
{
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The unit a written time ends with, for writing an offset in the same one.
std::string offset_in_unit_of(int ticks, const std::string& written, const ShowTempo& tempo)
{
  std::string text;
  // Order matters: "bars" also ends in "s", so bars are tested first and both bars and beats are
  // kept out of the seconds branch; a "t" suffix writes raw ticks exactly.
  if (ends_with(written, "bar") || ends_with(written, "bars"))
    text = count_of(ticks, tempo.ticks_per_bar(), "bar", tempo);
  else if (ends_with(written, "s") && !ends_with(written, "beats") && !ends_with(written, "bars"))
    text = count_of(ticks, tempo.ticks_per_second(), "s", tempo);
  else if (ends_with(written, "t"))
    text = std::to_string(ticks) + "t";
  // Any other suffix, and a bar or second count with no exact form, ends up as beats.
  if (text.empty())
    text = count_of(ticks, tempo.ticks_per_beat(), "b", tempo);
  return text;
}

// The label a written time starts from, or "".
std::string label_of(const std::string& written, const ShowTempo& tempo)
{
  // Keeps the longest label that prefixes the text and is followed by its end, '+' or '-'; with
  // labels "drop" and "drop2", "drop2+1b" picks "drop2" and "dropx" picks none.
  std::string best;
  for (const auto& label : tempo.labels) {
    const std::string& name = label.first;
    // Labels no longer than the current best are skipped, so among equal lengths the first in map
    // order stays.
    if (written.compare(0, name.size(), name) != 0 || name.size() <= best.size())
      continue;
    if (written.size() == name.size() || written[name.size()] == '+' || written[name.size()] == '-')
      best = name;
  }
  return best;
}

} // namespace

// Tempo and divisions fall back to 120 and 4 when absent, not integers or not positive. Labels are
// added one by one to the tempo they are parsed with, so a label's time can name a label placed
// earlier in the array.
ShowTempo description_tempo(const nlohmann::json& composition)
{
  ShowTempo tempo(120, 4);
  if (!composition.is_object())
    return tempo;
  if (composition.contains("tempo") && composition["tempo"].is_number_integer())
    tempo.beats_per_minute = composition["tempo"].get<int>();
  if (composition.contains("divisions") && composition["divisions"].is_number_integer())
    tempo.beat_divisions = composition["divisions"].get<int>();
  // Both values are reset together even when only one of them is bad.
  if (tempo.beats_per_minute <= 0 || tempo.beat_divisions <= 0)
    tempo = ShowTempo(120, 4);
  if (composition.contains("labels") && composition["labels"].is_array()) {
    for (const nlohmann::json& label : composition["labels"]) {
      int ticks = 0;
      std::string ignored;
      // A label whose time fails to parse is left out; a repeated name overwrites the earlier one.
      if (label.is_object() && label.contains("name") && label["name"].is_string() && label.contains("time") &&
          parse_show_time(label["time"], tempo, ticks, ignored))
        tempo.labels[label["name"].get<std::string>()] = ticks;
    }
  }
  return tempo;
}

nlohmann::json format_time_like(int ticks, const nlohmann::json& neighbour, const ShowTempo& tempo)
{
  // Computed first as the fallback for every path below.
  nlohmann::json plain = format_show_time(ticks, tempo);
  // A numeric neighbour means the time is stored as plain ticks.
  if (neighbour.is_number())
    return ticks;
  if (!neighbour.is_string())
    return plain;
  const std::string written = neighbour.get<std::string>();
  std::string text;
  const std::string label = label_of(written, tempo);
  if (!label.empty()) {
    // at() cannot miss, because label_of only returns names taken from the map.
    const int offset = ticks - tempo.labels.at(label);
    if (offset == 0) {
      text = label;
    } else {
      // The unit follows the sign: "drop+2b" yields "2b"; a bare label neighbour writes the offset
      // in beats.
      std::string unit = written.size() > label.size() ? written.substr(label.size() + 1) : std::string("b");
      // The magnitude is written and the sign is added separately, since the unit writers only
      // produce positive counts.
      std::string amount = offset_in_unit_of(std::abs(offset), unit, tempo);
      if (!amount.empty())
        text = label + (offset > 0 ? "+" : "-") + amount;
    }
  } else if (written.find(':') != std::string::npos) {
    // A colon in the neighbour means the bar:beat form.
    text = format_bar_beat(ticks, tempo);
  } else if (ticks >= 0) {
    text = offset_in_unit_of(ticks, written, tempo);
  }
  // Final round trip; any candidate that does not read back exactly is discarded.
  if (!text.empty() && reads_as(text, ticks, tempo))
    return text;
  return plain;
}
