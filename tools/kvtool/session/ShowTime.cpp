/*
 * Converts show times to ticks and back through a ShowTempo built from a composition's tempo, beat
 * divisions and labels. parse_show_time takes a JSON number as ticks, or a text tried first as
 * bar:beat, then as an amount with a unit, then as a label with an optional signed offset. Every
 * result is rounded to the nearest tick and checked against the int range. parse_command_line_time
 * refuses unitless numbers before handing the text on, and the two formatters go the other way.
 */
#include "session/ShowTime.h"

#include "composition/CompositionC.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Used by both error texts, so they list the same accepted forms.
const char* const FORMS =
    "ticks, \"12b\", \"2bar\", \"4.5s\", \"1m30s\", \"3:2\" (bar:beat) or a label (\"drop+2b\")";

// A whole text read as a finite number.
bool read_number(const std::string& text, double& amount)
{
  // Without this check strtod consumes nothing, end equals begin plus size 0, and an empty text
  // would read as zero.
  if (text.empty())
    return false;
  const char* begin = text.c_str();
  char* end = nullptr;
  errno = 0;
  amount = std::strtod(begin, &end);
  // The whole text must be consumed, so "12b" fails here; errno refuses overflow and isfinite
  // refuses "inf" and "nan", which strtod accepts.
  return end == begin + text.size() && errno == 0 && std::isfinite(amount);
}

// "2m", "1.5m", "1m30s", "-1m30s": minutes, and seconds after them.
bool read_minutes(const std::string& text, const ShowTempo& tempo, double& ticks)
{
  const size_t m = text.find('m');
  if (m == std::string::npos || m == 0)
    return false;
  double minutes = 0.0;
  if (!read_number(text.substr(0, m), minutes))
    return false;
  double seconds = 0.0;
  const std::string rest = text.substr(m + 1);
  if (!rest.empty()) {
    // The seconds carry no sign of their own: the minutes' sign holds for both.
    if (rest.size() < 2 || rest.back() != 's' || !std::isdigit(static_cast<unsigned char>(rest[0])) ||
        !read_number(rest.substr(0, rest.size() - 1), seconds))
      return false;
  }
  // Example: "-1m30s" gives (-60 - 30) seconds times ticks_per_second, ninety seconds before zero.
  const bool negative = text[0] == '-';
  ticks = (minutes * 60.0 + (negative ? -seconds : seconds)) * tempo.ticks_per_second();
  return true;
}

// "12b", "2bar", "2bars", "4.5s", "1m30s", "100t", "100": an amount of ticks.
bool read_amount(const std::string& text, const ShowTempo& tempo, double& ticks)
{
  if (read_minutes(text, tempo, ticks))
    return true;
  struct Unit {
    const char* suffix;
    int kind;
  };
  // Order matters: "bars" and "beats" must come before "s", and "beat" before "t", or "2bars"
  // would match "s" and fail at read_number with no later suffix tried. With the default tempo,
  // "12b" is 12 * 1024 = 12288 ticks and "2bar" is 2 * 4096 = 8192.
  static const Unit units[] = {{"bars", 2}, {"bar", 2}, {"beats", 1}, {"beat", 1}, {"b", 1}, {"s", 3}, {"t", 0}};
  for (const Unit& unit : units) {
    const std::string suffix = unit.suffix;
    // A bare suffix such as "s" or "b" has no number and is skipped.
    if (text.size() <= suffix.size() || text.compare(text.size() - suffix.size(), suffix.size(), suffix) != 0)
      continue;
    double amount = 0.0;
    // Once a suffix matches, no other reading is tried: "drops" fails here, and parse_show_time
    // then looks for a label.
    if (!read_number(text.substr(0, text.size() - suffix.size()), amount))
      return false;
    switch (unit.kind) {
    case 1: ticks = amount * tempo.ticks_per_beat(); break;
    case 2: ticks = amount * tempo.ticks_per_bar(); break;
    case 3: ticks = amount * tempo.ticks_per_second(); break;
    default: ticks = amount; break;
    }
    return true;
  }
  return read_number(text, ticks);
}

// "3:2" or "3:2.5": bar and beat counted from 1.
bool read_bar_beat(const std::string& text, const ShowTempo& tempo, double& ticks)
{
  const size_t colon = text.find(':');
  if (colon == std::string::npos)
    return false;
  double bar = 0.0;
  double beat = 0.0;
  // The bar must be whole and at least 1; the beat may have a fraction but stays below
  // BEATS_PER_BAR + 1, so "1:4.99" passes and "1:5" does not.
  if (!read_number(text.substr(0, colon), bar) || !read_number(text.substr(colon + 1), beat) || bar < 1 ||
      bar != std::floor(bar) || beat < 1 || beat >= BEATS_PER_BAR + 1)
    return false;
  // Example with 1024 ticks per beat: "3:2.5" is 2 * 4096 + 1.5 * 1024 = 9728.
  ticks = (bar - 1) * tempo.ticks_per_bar() + (beat - 1) * tempo.ticks_per_beat();
  return true;
}

// The longest label that the text starts with and that is followed by nothing, '+' or '-'.
const std::pair<const std::string, int>* find_label(const std::string& text, const ShowTempo& tempo, size_t& rest)
{
  const std::pair<const std::string, int>* best = nullptr;
  for (const auto& label : tempo.labels) {
    const std::string& name = label.first;
    if (name.empty() || text.compare(0, name.size(), name) != 0)
      continue;
    if (text.size() > name.size() && text[name.size()] != '+' && text[name.size()] != '-')
      continue;
    // Longest wins: with labels "a" and "a-b", "a-b+1b" matches both, and "a-b" is chosen.
    if (!best || name.size() > best->first.size())
      best = &label;
  }
  // rest is the index of the sign after the label, or the text's length when nothing follows it.
  rest = best ? best->first.size() : 0;
  return best;
}

} // namespace

ShowTempo composition_tempo(CompositionC* composition)
{
  ShowTempo tempo(composition->get_beats_per_minute(), composition->get_beat_divisions());
  for (int i = 0; i < composition->get_label_count(); ++i)
    tempo.labels.emplace(composition->get_label_name(i), composition->get_label_time(i));
  return tempo;
}

bool parse_show_time(const nlohmann::json& value, const ShowTempo& tempo, int& ticks, std::string& error)
{
  double result = 0.0;
  if (value.is_number_integer()) {
    result = static_cast<double>(value.get<long long>());
  } else if (value.is_number_float()) {
    result = value.get<double>();
  } else if (value.is_string()) {
    const std::string text = value.get<std::string>();
    if (text.empty()) {
      error = "empty time";
      return false;
    }
    size_t rest = 0;
    const std::pair<const std::string, int>* label = nullptr;
    // Plain times are tried before labels, so a label whose whole name reads as a time ("12b") is
    // reached only with an offset.
    if (read_bar_beat(text, tempo, result) || read_amount(text, tempo, result)) {
      // A plain time.
    } else if ((label = find_label(text, tempo, rest)) != nullptr) {
      double offset = 0.0;
      // rest + 1 skips the sign; "drop+" leaves an empty amount, which read_amount refuses.
      if (rest < text.size() && !read_amount(text.substr(rest + 1), tempo, offset)) {
        error = "\"" + text + "\": after the label \"" + label->first + "\" comes +AMOUNT or -AMOUNT (\"+2b\", \"-1bar\")";
        return false;
      }
      // Example: with "drop" at 8192 and the default tempo, "drop-1bar" is 8192 - 4096 = 4096.
      result = label->second + (rest < text.size() && text[rest] == '-' ? -offset : offset);
    } else {
      error = "\"" + text + "\" is not a time (" + FORMS + ")";
      if (!tempo.labels.empty()) {
        std::string names;
        for (const auto& known : tempo.labels)
          names += (names.empty() ? "\"" : ", \"") + known.first + "\"";
        error += "; labels: " + names;
      }
      return false;
    }
  } else {
    error = std::string("a time must be a number of ticks or a text: ") + FORMS;
    return false;
  }
  // Rounds half up: 2.5 becomes 3, -2.5 becomes -2. The negated test below also refuses NaN.
  result = std::floor(result + 0.5);
  if (!(result >= INT_MIN && result <= INT_MAX)) {
    error = "time out of range";
    return false;
  }
  ticks = static_cast<int>(result);
  return true;
}

bool parse_command_line_time(const std::string& text, const ShowTempo& tempo, int& ticks, std::string& error)
{
  double amount = 0.0;
  // Any text that reads wholly as a number is refused, including "10.5" and "-3"; "10t" passes on.
  if (read_number(text, amount)) {
    error = "\"" + text + "\" has no unit: write \"" + text + "s\" for seconds, \"" + text + "b\" for beats or \"" + text +
            "t\" for ticks";
    return false;
  }
  return parse_show_time(nlohmann::json(text), tempo, ticks, error);
}

nlohmann::json format_show_time(int ticks, const ShowTempo& tempo)
{
  const int per_beat = tempo.ticks_per_beat();
  // Zero stays 0 rather than "0b"; per_beat > 0 guards the modulo. With 1024 ticks per beat, 2048
  // gives "2b" and 1536 stays 1536.
  if (ticks != 0 && per_beat > 0 && ticks % per_beat == 0)
    return std::to_string(ticks / per_beat) + "b";
  return ticks;
}

std::string format_bar_beat(int ticks, const ShowTempo& tempo)
{
  const int per_beat = tempo.ticks_per_beat() > 0 ? tempo.ticks_per_beat() : 1;
  // long long keeps t = -t from overflowing when ticks is INT_MIN.
  const long long per_bar = static_cast<long long>(per_beat) * BEATS_PER_BAR;
  long long t = ticks;
  const char* sign = "";
  // Bar and beat are counted from the magnitude, so -1024 gives "-1:2"; 9728 gives bar 3, 1536
  // into it, "3:2.50".
  if (t < 0) {
    sign = "-";
    t = -t;
  }
  const long long bar = t / per_bar + 1;
  const long long in_bar = t % per_bar;
  const double beat = 1.0 + static_cast<double>(in_bar) / per_beat;
  char text[64];
  if (in_bar % per_beat == 0)
    std::snprintf(text, sizeof(text), "%s%lld:%lld", sign, bar, in_bar / per_beat + 1);
  else
    std::snprintf(text, sizeof(text), "%s%lld:%.2f", sign, bar, beat);
  return text;
}
