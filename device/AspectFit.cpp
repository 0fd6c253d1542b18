/*
 * Fits the layout inside the window's shape. The axis where the window is relatively tighter
 * matches the layout exactly, and the other axis is widened with equal margins on both sides, so
 * the view box can start at negative coordinates.
 */
#include "AspectFit.h"

bool aspect_fit_view_box(const Box2C& layout, int window_width, int window_height, Box2C& view)
{
  const double lw = layout.width();
  const double lh = layout.height();
  if (!(lw > 0.0 && lh > 0.0 && window_width > 0 && window_height > 0))
    return false;
  double visible_w;
  double visible_h;
  // For example, a 400 x 300 layout in an 800 x 300 window gives 2 >= 1, so the view is 800 x 300
  // and runs from (-200, 0) to (600, 300).
  if (window_width / lw >= window_height / lh) {
    visible_h = lh;
    visible_w = window_width * lh / window_height;
  } else {
    visible_w = lw;
    visible_h = window_height * lw / window_width;
  }
  const double mx = (visible_w - lw) / 2.0;
  const double my = (visible_h - lh) / 2.0;
  view = Box2C(Vec2C(static_cast<float>(-mx), static_cast<float>(-my)),
               Vec2C(static_cast<float>(lw + mx), static_cast<float>(lh + my)));
  return true;
}
