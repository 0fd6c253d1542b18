#pragma once
// The view box that shows a whole layout in a window of another shape: the layout keeps
// its aspect ratio, centred, with equal margins on the two sides that are too long. A pure
// function over plain values.
// Threads: a pure function; any thread.
#include "math/Box2C.h"

// False (view untouched) when the layout or the window has no area.
bool aspect_fit_view_box(const Box2C& layout, int window_width, int window_height, Box2C& view);
