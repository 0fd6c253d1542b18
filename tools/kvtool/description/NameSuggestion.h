#pragma once
// "Did you mean": the known name closest to one that was not found, for error messages
// about class, gizmo, parameter and choice names. Names compare without regard to case
// and surrounding blanks; a name is close when a few letters are typed wrong, missing,
// extra or swapped, or when the unknown name is part of exactly one known name.
#include <string>
#include <vector>

// The closest of the names, as it is written there, or "" when none is close.
std::string closest_name(const std::string& wanted, const std::vector<std::string>& names);
// " (did you mean \"NAME\"?)" for the closest name, or "".
std::string did_you_mean(const std::string& wanted, const std::vector<std::string>& names);
