// The program's own plug-in module interface: it offers its OpenGL device driver to
// whoever loads it as a module, like any plug-in module offers its classes. Exported
// through the program's dynamic list (cmake/program.dynlist) and nothing else.
#include "OpenGLDeviceDescC.h"
#include "registry/PluginApi.h"

KOLVANE_MODULE_ENTRY_POINTS

extern "C" int get_classdesc_count()
{
  return 1;
}

extern "C" PluginClass::ClassDescC* get_classdesc(int index)
{
  return index == 0 ? get_opengl_device_desc() : nullptr;
}

extern "C" int get_api_version()
{
  return PLUGIN_API_VERSION;
}

extern "C" const char* get_dll_name()
{
  return "Kolvane";
}
