/*
 * Builds the driver's class descriptor once, as a function-local static, and hands every caller a
 * pointer to that same object.
 */
#include "OpenGLDeviceDescC.h"

#include "OpenGLDeviceC.h"
#include "registry/TableClassDescC.h"
#include "registry/WellKnownIds.h"

PluginClass::ClassDescC* get_opengl_device_desc()
{
  static TableClassDescC<OpenGLDeviceC> desc({
      CLASS_TYPE_DEVICE_DRIVER, CID_OPENGL_DEVICE, SC_GRAPHICS_DEVICE,
      "OpenGL Device Driver", "OpenGL Device Driver",
      "Kolvane", "", "",
      "res://OpenGLDeviceHelp.html",
      0, {},
      0, {}});
  return &desc;
}
