/*
 * Each look-up first guards against a null set or device, then asks the set or facet. The
 * interface look-ups downcast only after checking the returned facet's super class.
 */
#include "DeviceLookup.h"

GraphicsDriverC* graphics_device(DeviceSetC* device_set)
{
  return device_set ? device_set->get_device(SC_GRAPHICS_DEVICE) : nullptr;
}

GraphicsDriverC* opengl_device(DeviceSetC* device_set)
{
  return device_set ? device_set->get_device_by_class(CID_OPENGL_DEVICE) : nullptr;
}

ViewportInterfaceC* viewport_of(DeviceFacetC* device)
{
  DeviceFacetC* facet = device ? device->get_interface(SC_VIEWPORT) : nullptr;
  // A facet of another kind is answered as null rather than cast.
  return facet && facet->get_super_class_id() == SC_VIEWPORT ? static_cast<ViewportInterfaceC*>(facet) : nullptr;
}

GuiPainterC* gui_painter_of(DeviceFacetC* device)
{
  DeviceFacetC* facet = device ? device->get_interface(SC_GUI_DRAW) : nullptr;
  return facet && facet->get_super_class_id() == SC_GUI_DRAW ? static_cast<GuiPainterC*>(facet) : nullptr;
}
