// The keo module's entry points. The module offers no class yet: its importer and player
// are registered here once they exist.
#include "PluginApi.h"

KOLVANE_MODULE_ENTRY_POINTS

int get_classdesc_count()
{
  return 0;
}

PluginClass::ClassDescC* get_classdesc(int)
{
  return nullptr;
}

int get_api_version()
{
  return PLUGIN_API_VERSION;
}

const char* get_dll_name()
{
  return "keo.dll - 3D scene";
}
