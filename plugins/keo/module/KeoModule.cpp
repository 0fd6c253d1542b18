// The keo module's entry points: descriptor 0 is the scene player "KEO Player", descriptor
// 1 the scene importer "KEO 3D Scene ".
#include "importer/SceneImporterC.h"
#include "registry/PluginApi.h"

KOLVANE_MODULE_ENTRY_POINTS

int get_classdesc_count()
{
  return 2;
}

PluginClass::ClassDescC* get_classdesc(int index)
{
  switch (index) {
  case 0: return get_scene_player_desc();
  case 1: return get_scene_importer_desc();
  default: return nullptr;
  }
}

int get_api_version()
{
  return PLUGIN_API_VERSION;
}

const char* get_dll_name()
{
  return "keo.dll - 3D scene";
}
