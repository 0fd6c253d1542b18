#pragma once
// Float to int by truncation toward zero, saturating where the value does not fit an int
// (a damaged document or an extreme setting must not make the conversion undefined). NaN
// gives 0. A float argument converts to double exactly, so one function serves both.
#include <climits>
#include <cmath>

inline int saturate_to_int(double value)
{
  if (std::isnan(value))
    return 0;
  if (value >= static_cast<double>(INT_MAX))
    return INT_MAX;
  if (value <= static_cast<double>(INT_MIN))
    return INT_MIN;
  return static_cast<int>(value);
}
