// The two class descriptors of the keo module.
#include "effect/ScenePlayerC.h"
#include "importer/SceneImporterC.h"
#include "registry/TableClassDescC.h"
#include "registry/WellKnownIds.h"

namespace {

const char* const AUTHOR = "The Kolvane developers";
const char* const PLAYER_NOTICE = "Copyright (c) The Kolvane developers";
const char* const IMPORTER_NOTICE = "Copyright (c) The Kolvane developers (3D scene importer)";
const char* const URL = "https://kolvane.example.org";

// Registered as an effect class, with an empty first list and one further id, the OpenGL device
// class.
TableClassDescC<ScenePlayerC> g_player_desc(ClassDescTable{
    1, CID_KEO_PLAYER, SC_EFFECT, "KEO Player", "KEO Player", AUTHOR, PLAYER_NOTICE, URL,
    "res://enginehelp.html", 0, {}, 1, {CID_OPENGL_DEVICE}});

// Registered as an importer whose first list holds the single entry "keo". Its short name keeps a
// trailing space.
TableClassDescC<SceneImporterC> g_importer_desc(ClassDescTable{
    2, CID_KEO_SCENE_IMPORT, SC_IMPORT, "KEO 3D Scene ", "Importer for KEO 3D scenes", AUTHOR, IMPORTER_NOTICE, URL,
    "res://keohelp.html", 1, {"keo"}, 1, {CID_OPENGL_DEVICE}});

} // namespace

PluginClass::ClassDescC* get_scene_player_desc()
{
  return &g_player_desc;
}

PluginClass::ClassDescC* get_scene_importer_desc()
{
  return &g_importer_desc;
}
