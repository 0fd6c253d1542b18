/*
 * Prints an ImGui item's screen rectangle to standard error under a name when the trace variable
 * is set; the variable is read once, on the first call.
 */
#include "app/UiTrace.h"

#include <imgui.h>

#include <cstdio>
#include <cstdlib>
#include <map>

bool ui_trace_enabled()
{
  static const bool enabled = std::getenv("KOLVANE_STUDIO_TRACE") != nullptr;
  return enabled;
}

void trace_item(const std::string& name)
{
  if (!ui_trace_enabled())
    return;
  static std::map<std::string, std::string> places;
  const ImVec2 a = ImGui::GetItemRectMin();
  const ImVec2 b = ImGui::GetItemRectMax();
  char line[64];
  std::snprintf(line, sizeof(line), "%d %d %d %d", static_cast<int>(a.x), static_cast<int>(a.y),
                static_cast<int>(b.x), static_cast<int>(b.y));
  // One remembered place per name: an unchanged rectangle prints nothing, so each item is written
  // once until it moves or resizes.
  std::string& place = places[name];
  if (place == line)
    return;
  place = line;
  std::fprintf(stderr, "studio-trace %s %s\n", name.c_str(), line);
  std::fflush(stderr);
}
