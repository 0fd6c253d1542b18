/*
 * Converts show-description times between JSON values and integer ticks. parse_show_time accepts
 * an integer, a float, or a string with an optional 'b' (beats) or 's' (seconds) suffix; it scales
 * the value by the tempo and rounds it to a whole tick. format_show_time writes whole beats back
 * as "Nb" and any other time as a plain integer.
 */
#include "ShowTime.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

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
    char unit = text.back();
    // Only a trailing 'b' or 's' is a unit. Any other last character stays in the number, so "12x"
    // fails the strtod check below, and a lone "b" leaves an empty number, which is rejected.
    std::string number = (unit == 'b' || unit == 's') ? text.substr(0, text.size() - 1) : text;
    const char* begin = number.c_str();
    char* end = nullptr;
    errno = 0;
    double amount = std::strtod(begin, &end);
    // strtod also accepts "inf" and "nan", so isfinite is what rejects them.
    if (number.empty() || end != begin + number.size() || errno != 0 || !std::isfinite(amount)) {
      error = "\"" + text + "\" is not a time (ticks, \"12b\" beats or \"4.5s\" seconds)";
      return false;
    }
    if (unit == 'b')
      result = amount * tempo.ticks_per_beat();
    else if (unit == 's')
      result = amount * tempo.ticks_per_second();
    else
      result = amount;
  } else {
    error = "a time must be a number of ticks or a string like \"12b\" or \"4.5s\"";
    return false;
  }
  // Halves round upward. With 1024 ticks a beat, "1.5b" gives 1536; 2.5 ticks gives 3, while -2.5
  // gives -2. The range test is written negated so that a NaN fails it as well.
  result = std::floor(result + 0.5);
  if (!(result >= INT_MIN && result <= INT_MAX)) {
    error = "time out of range";
    return false;
  }
  ticks = static_cast<int>(result);
  return true;
}

nlohmann::json format_show_time(int ticks, const ShowTempo& tempo)
{
  const int per_beat = tempo.ticks_per_beat();
  // Zero stays the integer 0. With 1024 ticks a beat, 2048 becomes "2b" and -1024 becomes "-1b",
  // while 1500 stays 1500. The per_beat > 0 test keeps the modulo from dividing by zero.
  if (ticks != 0 && per_beat > 0 && ticks % per_beat == 0)
    return std::to_string(ticks / per_beat) + "b";
  return ticks;
}
