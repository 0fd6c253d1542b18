#pragma once
// What kvtool tells a maker about the 3D scenes of a show that the scene importer does not
// say itself: that a scene has no camera (a "KEO Player" then draws nothing), and which
// sub-material textures the scene file names that no material uses. Scenes are recognised
// by their importer's class name and read through the importable interface only (the
// camera count of the information text) or, for sub-materials, from the scene text file.
#include <string>
#include <vector>

class ImportHandleC;
class ImportableBaseC;
class ImportListC;

// The class name of the keo module's scene importer.
extern const char* const KEO_SCENE_CLASS_NAME;

// The cameras of a scene importer, or -1 for another importer.
int scene_camera_count(ImportableBaseC* importable);
// "scene "NAME" has no camera: a KEO Player draws nothing".
std::string no_camera_text(const std::string& scene_name);
// The name effects know an entry by: its own, else its file's (documents store no names).
std::string import_entry_name(ImportHandleC* handle);
// That text for every scene entry of the list without a camera, in list order.
std::vector<std::string> scenes_without_camera(ImportListC* list);

// The SceneAdditions flag of "camera", "light" or "material"; 0 for another word.
int scene_addition_flag(const std::string& word);

// A texture in a material's *SUBMATERIAL block (its *MAP_DIFFUSE *BITMAP).
struct SubMaterialTexture {
  int material;
  int sub_material;
  std::string path;
};
// Those of a scene text file (none when it cannot be read).
std::vector<SubMaterialTexture> sub_material_textures(const std::string& file);
// One line for each: "material 2, sub-material 0: texture "PATH" is not used (...)".
std::vector<std::string> sub_material_warnings(const std::string& file);
