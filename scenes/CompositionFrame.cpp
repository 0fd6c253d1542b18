/*
 * Points a device's viewport at a composition's layout and draws or presents one frame of it;
 * present_composition_frame wraps draw_composition_frame in the device's activate, begin_draw,
 * end_draw and flip calls.
 */
#include "CompositionFrame.h"

#include "composition/CompositionC.h"
#include "DeviceLookup.h"
#include "math/Box2C.h"
#include "NestedDrawScope.h"
#include "time/TimeBaseC.h"

void set_layout_viewport(GraphicsDriverC* device, CompositionC* composition)
{
  ViewportInterfaceC* viewport = viewport_of(device);
  // A device without a viewport interface keeps its boxes.
  if (!viewport || !composition)
    return;
  const Box2C box(Vec2C(0.0f, 0.0f), Vec2C(static_cast<float>(composition->get_layout_width()),
                                           static_cast<float>(composition->get_layout_height())));
  viewport->set_view_box(box);
  viewport->set_layout_box(box);
}

void draw_composition_frame(GraphicsDriverC* device, CompositionC* composition, int t, DeviceSetC* device_set,
                            TimeBaseC* time_base)
{
  if (!device || !composition)
    return;
  // A top-level frame (not a nested scene drawn into a buffer) starts a new budget of
  // nested draws.
  NestedDrawScope::begin_frame();
  // The clear runs before push_render_state, with the device's state as the caller left it.
  device->clear(CLEAR_FRAME, composition->get_layout_color(), 1.0f, 0);
  device->push_render_state();
  composition->eval_layers(t, device_set, time_base);
  device->pop_render_state();
}

void present_composition_frame(GraphicsDriverC* device, CompositionC* composition, int t, DeviceSetC* device_set,
                               TimeBaseC* time_base, const std::function<void()>& before_present)
{
  if (!device || !composition)
    return;
  // The frame flag is set only here and not in draw_composition_frame, so warm-up draws leave it
  // as it is.
  if (time_base)
    time_base->set_frame_flag(1);
  device->activate();
  device->begin_draw();
  draw_composition_frame(device, composition, t, device_set, time_base);
  if (before_present)
    before_present();
  device->end_draw();
  device->flip();
}
