#pragma once
// Typed look-ups of a device set's graphics device and of a device's interfaces. Each
// answers null where the set or facet is null, the device or interface is missing, or the
// facet answers an interface of another kind (a driver from a module could), so callers
// never cast a facet themselves.
#include "DeviceSetC.h"
#include "GraphicsDriverC.h"
#include "GuiPainterC.h"
#include "ViewportInterfaceC.h"

// The first graphics device of the set (by family, SC_GRAPHICS_DEVICE).
GraphicsDriverC* graphics_device(DeviceSetC* device_set);
// The OpenGL device of the set (by class, CID_OPENGL_DEVICE), for callers that need that
// driver specifically.
GraphicsDriverC* opengl_device(DeviceSetC* device_set);
// The device's viewport (while a buffer is the render target, the buffer's).
ViewportInterfaceC* viewport_of(DeviceFacetC* device);
// The device's GUI drawing interface.
GuiPainterC* gui_painter_of(DeviceFacetC* device);
