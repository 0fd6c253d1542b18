// DescriptionBuilderC: a composition's settings, in the order a reader meets them: the name,
// the timing (which every time after it depends on), the layout, the labels (which may be
// placed from one another) and the end time (which may name a label).
#include "description/DescriptionBuilderC.h"

#include "composition/CompositionC.h"
#include "description/DescriptionNames.h"
#include "math/RgbaC.h"

#include <algorithm>
#include <climits>
#include <set>

using nlohmann::json;

// Validation and reading run in a fixed order: timing first, because it fills tempo for every
// later time; then layout and labels, whose times are added to tempo.labels; the end last, so it
// may name a label. The first failure returns false through fail(), and values set by earlier
// steps stay on the composition.
bool DescriptionBuilderC::build_settings(const json& description, const std::string& path,
                                         CompositionC* composition, ShowTempo& tempo)
{
  if (!description.is_object())
    return fail(path, "a composition is a JSON object");
  // The list is static, so it is built once, and allowed_list turns it into the text of the
  // unknown-entry message.
  static const std::initializer_list<const char*> allowed = {
      "name", "size", "end", "tempo", "divisions", "time_setting_a", "time_setting_b", "layout_setting",
      "color", "labels", "layers"};
  std::string unknown = unknown_key(description, allowed);
  if (!unknown.empty())
    return fail(member(path, unknown), "unknown entry (known: " + allowed_list(allowed) + ")");

  if (description.contains("name")) {
    if (!description["name"].is_string())
      return fail(member(path, "name"), "the name must be a text");
    composition->set_name(description["name"].get<std::string>());
  }
  // build_timing must come before labels and the end, since read_time and parse_show_time convert
  // with the tempo it sets.
  if (!build_timing(description, path, composition, tempo) || !build_layout(description, path, composition))
    return false;
  if (description.contains("labels") && !build_labels(description["labels"], member(path, "labels"), composition, tempo))
    return false;
  if (description.contains("end")) {
    int end = 0;
    if (!read_time(description["end"], member(path, "end"), tempo, end))
      return false;
    // The end is a tick count after conversion, so an end that resolves to 0 ticks is rejected
    // with "(it is 0 ticks)".
    if (end <= 0)
      return fail(member(path, "end"), "the end time must be after 0 (it is " + std::to_string(end) + " ticks)");
    composition->set_end_time(end);
  }
  return true;
}

// Tempo, divisions and the two time settings; the tempo then converts every later time.
bool DescriptionBuilderC::build_timing(const json& description, const std::string& path,
                                       CompositionC* composition, ShowTempo& tempo)
{
  // Starting from the composition's current values means a key left out keeps its value, and
  // set_timing always receives all four.
  int bpm = composition->get_beats_per_minute();
  int divisions = composition->get_beat_divisions();
  int a = composition->get_time_setting_a();
  int b = composition->get_time_setting_b();
  // Accepted ranges: tempo and divisions 1 to 100000, time_setting_a at least 1, time_setting_b
  // any int.
  if (description.contains("tempo") && !read_int(description["tempo"], member(path, "tempo"), 1, 100000, bpm))
    return false;
  if (description.contains("divisions") &&
      !read_int(description["divisions"], member(path, "divisions"), 1, 100000, divisions))
    return false;
  if (description.contains("time_setting_a") &&
      !read_int(description["time_setting_a"], member(path, "time_setting_a"), 1, INT_MAX, a))
    return false;
  if (description.contains("time_setting_b") &&
      !read_int(description["time_setting_b"], member(path, "time_setting_b"), INT_MIN, INT_MAX, b))
    return false;
  composition->set_timing(bpm, divisions, a, b);
  // tempo is reassigned only after every value has been read, so a failed read leaves the caller's
  // tempo unchanged.
  tempo = ShowTempo{bpm, divisions};
  return true;
}

// Size, layout setting and background colour.
bool DescriptionBuilderC::build_layout(const json& description, const std::string& path, CompositionC* composition)
{
  if (description.contains("size")) {
    const json& size = description["size"];
    int width = 0;
    int height = 0;
    // The size must be exactly two integers from 1 to 65536, e.g. [1920, 1080]; any other length
    // fails before either element is read.
    if (!size.is_array() || size.size() != 2)
      return fail(member(path, "size"), "the size is [width, height]");
    if (!read_int(size[0], element(member(path, "size"), 0), 1, 65536, width) ||
        !read_int(size[1], element(member(path, "size"), 1), 1, 65536, height))
      return false;
    composition->set_layout(width, height);
  }
  if (description.contains("layout_setting")) {
    int setting = 0;
    if (!read_int(description["layout_setting"], member(path, "layout_setting"), INT_MIN, INT_MAX, setting))
      return false;
    composition->set_layout_setting(setting);
  }
  if (description.contains("color")) {
    const json& color = description["color"];
    if (!color.is_array() || color.size() < 3 || color.size() > 4)
      return fail(member(path, "color"), "the colour is [r, g, b] or [r, g, b, a] with components 0 to 1");
    // Alpha defaults to 1, so a three-element colour such as [0.2, 0.4, 0.6] is stored as (0.2,
    // 0.4, 0.6, 1.0).
    float c[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    for (size_t i = 0; i < color.size(); ++i) {
      if (!read_float(color[i], element(member(path, "color"), i), c[i]))
        return false;
    }
    composition->set_layout_color(RgbaC(c[0], c[1], c[2], c[3]));
  }
  return true;
}

// Checks the labels' form, places them (adding each to the tempo's labels) and stores them
// sorted by time, as the composition keeps them after loading.
bool DescriptionBuilderC::build_labels(const json& labels, const std::string& path, CompositionC* composition,
                                       ShowTempo& tempo)
{
  if (!labels.is_array())
    return fail(path, "labels are a list of {\"time\": ..., \"name\": ...}");
  // Every label's form is checked before any is placed, so place_labels and the loop below can
  // read "time" and "name" without further checks.
  for (size_t i = 0; i < labels.size(); ++i) {
    const json& label = labels[i];
    if (!label.is_object() || !unknown_key(label, {"time", "name"}).empty() || !label.contains("time") ||
        !label.contains("name") || !label["name"].is_string())
      return fail(element(path, i), "a label is {\"time\": ..., \"name\": \"...\"}");
  }
  std::vector<int> times;
  if (!place_labels(labels, path, tempo, times))
    return false;
  std::vector<std::pair<int, std::string>> list;
  std::set<int> seen;
  for (size_t i = 0; i < labels.size(); ++i) {
    // Two labels that resolve to the same tick fail at the later one in list order.
    if (!seen.insert(times[i]).second)
      return fail(element(path, i), "two labels at the same time");
    list.emplace_back(times[i], labels[i]["name"].get<std::string>());
  }
  // Times are unique at this point, so the result is simply ascending by tick.
  std::stable_sort(list.begin(), list.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
  for (const auto& label : list)
    composition->add_label(label.first, label.second);
  return true;
}

// A label's time may name another label: resolve in rounds until every one is known; a
// round without progress reports the first label that cannot be placed.
bool DescriptionBuilderC::place_labels(const json& labels, const std::string& path, ShowTempo& tempo,
                                       std::vector<int>& times)
{
  // For example, if label 0's time names label 1 and label 1's time is plain, round one places
  // only label 1 and round two places label 0.
  times.assign(labels.size(), 0);
  std::vector<bool> known(labels.size(), false);
  for (size_t done = 0; done < labels.size();) {
    size_t before = done;
    for (size_t i = 0; i < labels.size(); ++i) {
      std::string ignored;
      // parse_show_time's message is dropped: a label that fails here is retried in the next
      // round, after more labels may have been added to tempo.labels.
      if (!known[i] && parse_show_time(labels[i]["time"], tempo, times[i], ignored)) {
        known[i] = true;
        tempo.labels.emplace(labels[i]["name"].get<std::string>(), times[i]);
        ++done;
      }
    }
    // When a round places nothing, read_time is run on the unplaced labels in list order, so the
    // error it reports names the first of them.
    if (done == before) {
      for (size_t i = 0; i < labels.size(); ++i) {
        if (!known[i] && !read_time(labels[i]["time"], member(element(path, i), "time"), tempo, times[i]))
          return false;
      }
    }
  }
  return true;
}
