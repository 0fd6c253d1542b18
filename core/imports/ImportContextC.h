#pragma once
// ImportContextC: what an editing environment gives an importer whose file brings further
// files with it (a 3D scene naming its textures): the import handles of those files, and
// whether the importer may stop for a message box, and the answers to the questions an
// importer asks its user while reloading a file. The player never provides one.
//
// Ownership: the context belongs to the caller of load_file; the handles it answers belong
// to the document's import list.
#include "registry/ClassIdentC.h"

class ImportHandleC;

// Answers to "Do you want to reload also custom attributes tracks from KEO file ?" (asked
// when a scene that is already loaded is loaded again).
enum ReloadAttributesAnswer {
  // "No" (or the question closed otherwise): items keep the custom attributes they had.
  RELOAD_KEEP_ATTRIBUTES = 0,
  // "Yes": the custom attributes come from the file.
  RELOAD_ATTRIBUTES_FROM_FILE = 1,
};

// Items a scene importer adds to the scene it read when its context asks for them
// (get_scene_additions), so that a scene without them can be seen.
enum SceneAdditions {
  // A target camera that frames the scene's bounding box over its whole animation.
  SCENE_ADD_CAMERA = 1,
  // An omni light at that camera's eye, when the scene has no light.
  SCENE_ADD_LIGHT = 2,
  // A plain white material, when the scene has none (objects without one are not drawn).
  SCENE_ADD_MATERIAL = 4,
};

class ImportContextC {
public:
  // Virtual operation order is part of the plug-in module interface; do not reorder.
  virtual ~ImportContextC() {}
  // The handle of the file a path names, for importers of the given family and class
  // (SC_NONE and CID_NONE accept any); null when there is none.
  virtual ImportHandleC* get_file_handle(const char* path, SuperClassIdent super_class_filter,
                                         ClassIdentC class_filter) = 0;
  // False for command-line tools: their warnings go to standard error and never wait.
  virtual bool can_show_message_boxes() = 0;
  // The custom-attributes question of a reload ("Custom attributes setup"): answers a
  // ReloadAttributesAnswer and sets *remember when the user ticked "Do not ask next time".
  virtual int ask_reload_attributes(bool* remember) = 0;
  // The SceneAdditions a scene importer is asked to make after reading its file (none by
  // default).
  virtual int get_scene_additions() { return 0; }
  // A line about the import for the user (what was added to a scene); ignored by default.
  virtual void add_note(const char* text) { (void)text; }
};
