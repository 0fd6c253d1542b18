/*
 * Picks the known name nearest to a mistyped one for error messages. Both sides are trimmed and
 * lower-cased. A name is close when its edit distance (including adjacent swaps) is within an
 * allowance that grows with length. When no name is that close, the single name containing the
 * wanted text is used instead.
 */
#include "description/NameSuggestion.h"

#include "description/ClassLookup.h"

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>

namespace {

std::string folded(const std::string& text)
{
  std::string out = trim_text(text);
  for (char& c : out)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Edits (a letter changed, added, removed, or two neighbours swapped) from a to b.
size_t edit_distance(const std::string& a, const std::string& b)
{
  // Row i, column j holds the distance between the first i letters of a and the first j letters of
  // b.
  std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1, 0));
  for (size_t i = 0; i <= a.size(); ++i)
    d[i][0] = i;
  for (size_t j = 0; j <= b.size(); ++j)
    d[0][j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
      // Counts two neighbouring letters swapped as one edit, so "teh" is 1 edit from "the".
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  }
  return d[a.size()][b.size()];
}

} // namespace

std::string closest_name(const std::string& wanted, const std::vector<std::string>& names)
{
  const std::string key = folded(wanted);
  // Names are short; anything long is not a mistyped name.
  if (key.empty() || key.size() > 200)
    return "";
  // Keys of 1–4 letters allow 1 edit, 5–8 allow 2, and longer keys allow 3; "textr" (5 letters)
  // may match within 2 edits.
  const size_t allowed = key.size() <= 4 ? 1 : key.size() <= 8 ? 2 : 3;
  std::string best;
  // Starting one past the allowance means only names within it ever become best.
  size_t best_distance = allowed + 1;
  std::string containing;
  int containing_count = 0;
  for (const std::string& name : names) {
    const std::string candidate = folded(name);
    if (candidate.empty() || candidate.size() > 200)
      continue;
    const size_t distance = edit_distance(key, candidate);
    // Strict comparison keeps the first of several equally close names.
    if (distance < best_distance) {
      best = name;
      best_distance = distance;
    }
    // Containment needs at least 3 letters. A name that folds equal to the last one recorded is
    // not counted again.
    if (key.size() >= 3 && candidate.find(key) != std::string::npos && candidate != folded(containing)) {
      containing = name;
      ++containing_count;
    }
  }
  if (!best.empty())
    return best;
  return containing_count == 1 ? containing : std::string();
}

std::string did_you_mean(const std::string& wanted, const std::vector<std::string>& names)
{
  const std::string name = closest_name(wanted, names);
  return name.empty() ? std::string() : " (did you mean " + nlohmann::json(name).dump() + "?)";
}
