#pragma once
// Warming a composition up before it plays: every effect is drawn at the first time it is
// on, and the whole composition at the start and the middle of every bar, so that the
// OpenGL driver builds its shaders, uploads its textures and settles the render states the show uses
// while the loading is still under way, not in the middle of the show.
//
// Nested compositions ("Scene" entries) are warmed the same way at their own times: drawn
// in place on the device's current target, and, for every "Scene to Image" entry, through
// the entry into its own offscreen buffer, which is where the show draws it.
//
// Ownership: borrows everything. Failure: a null device or composition draws nothing.
#include <vector>

class CompositionC;
class DeviceSetC;
class GraphicsDriverC;
class ImportListC;
class TimeBaseC;

// The times at which some effect of the composition is first on (its layer on as well),
// before end_time (every time when end_time is negative); sorted, each time once.
std::vector<int> first_appearance_times(CompositionC* composition, int end_time);

// The times the warm-up draws a composition at: its first-appearance times and every
// half bar (two beats) before end_time (the composition's own end time when end_time is
// negative), as render states may change while an effect is on; sorted.
std::vector<int> warm_up_times(CompositionC* composition, int end_time);

// Draws the composition once at each of its warm-up times before end_time into
// the device's current render target, without presenting anything: the caller activates
// the device and calls begin_draw before, end_draw after, and never flips the result (the
// next frame clears it). The time base's frame flag is left as it is. Then the nested
// compositions of the import list (may be null) at their own warm-up times, with
// the viewport's boxes restored afterwards. Answers the number of frames drawn.
int warm_up_composition(GraphicsDriverC* device, CompositionC* composition, int end_time, ImportListC* import_list,
                        DeviceSetC* device_set, TimeBaseC* time_base);
