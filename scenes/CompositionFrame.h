#pragma once
// Drawing a composition: the one frame routine of the program. The player, kvtool's
// renderer and preview, and the nested-scene classes draw through it, so that the clear,
// the render-state bracket and the drawing order are written once.
//
// Ownership: borrows everything. Failure: a null device or composition draws nothing.
#include <functional>

class CompositionC;
class DeviceSetC;
class GraphicsDriverC;
class TimeBaseC;

// Points the device's viewport (when it has one) at the whole layout: view box and layout
// box (0, 0)-(layout width, layout height).
void set_layout_viewport(GraphicsDriverC* device, CompositionC* composition);

// The composition at tick t on the device's current render target. At the top level (no
// nested scene being drawn) it starts the frame's budget of nested draws
// (NestedDrawScope::begin_frame). Then: clear (CLEAR_FRAME)
// to the layout colour, depth 1.0 and stencil 0; push_render_state; the layers from the
// last to the first (CompositionC::eval_layers); pop_render_state. The device's context
// is current and begin_draw has been called; the viewport's boxes are the caller's.
void draw_composition_frame(GraphicsDriverC* device, CompositionC* composition, int t, DeviceSetC* device_set,
                            TimeBaseC* time_base);

// A whole frame on the device's window: the time base's frame flag set to 1, activate,
// begin_draw, draw_composition_frame, then `before_present` (to read the picture back
// while it is still in the back buffer), end_draw and flip.
void present_composition_frame(GraphicsDriverC* device, CompositionC* composition, int t, DeviceSetC* device_set,
                               TimeBaseC* time_base, const std::function<void()>& before_present = nullptr);
