#pragma once
// Where the studio's widgets stand on the screen, for the end-to-end test that drives the
// window with real pointer events: with KOLVANE_STUDIO_TRACE set, trace_item writes
// "studio-trace NAME x0 y0 x1 y1" (window pixels) on standard error for the last ImGui item
// whenever its place changes. Without the variable it does nothing.
#include <string>

// Whether tracing is on (read once).
bool ui_trace_enabled();
// The last ImGui item under a name.
void trace_item(const std::string& name);
