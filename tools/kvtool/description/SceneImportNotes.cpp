/*
 * Holds helpers that produce the warnings kvtool gives after a scene import. scene_camera_count
 * reads a camera count from a scene importer's info text, and scenes_without_camera turns every
 * scene with a count of zero into a warning. sub_material_textures scans a scene text file for
 * bitmaps given in a sub-material's diffuse map; sub_material_warnings reports each one as unused.
 * scene_addition_flag maps a command-line word to a scene-addition flag.
 */
#include "description/SceneImportNotes.h"

#include "imports/ImportableBaseC.h"
#include "imports/ImportContextC.h"
#include "imports/ImportHandleC.h"
#include "imports/ImportListC.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

const char* const KEO_SCENE_CLASS_NAME = "KEO 3D Scene";

// Returns -1 for any other class or for info text that does not start in the expected form; 0
// means a scene that really has no cameras.
int scene_camera_count(ImportableBaseC* importable)
{
  const char* name = importable ? importable->get_class_name() : nullptr;
  if (!name || std::strcmp(name, KEO_SCENE_CLASS_NAME) != 0)
    return -1;
  // "%d nodes, %d meshes, %d cameras, %d materials, %d lights"
  const char* info = importable->get_info();
  int nodes = 0, meshes = 0, cameras = 0;
  if (!info || std::sscanf(info, "%d nodes, %d meshes, %d cameras", &nodes, &meshes, &cameras) != 3)
    return -1;
  return cameras;
}

std::string no_camera_text(const std::string& scene_name)
{
  return "scene \"" + scene_name + "\" has no camera: a KEO Player draws nothing";
}

// Uses the handle's name when it is set and not empty, else the file part of the importer's file
// name, else "".
std::string import_entry_name(ImportHandleC* handle)
{
  if (handle && handle->get_name() && *handle->get_name())
    return handle->get_name();
  ImportableBaseC* importable = handle ? handle->get_importable() : nullptr;
  const char* file = importable ? importable->get_filename() : nullptr;
  return file ? ImportListC::file_part(file) : "";
}

std::vector<std::string> scenes_without_camera(ImportListC* list)
{
  std::vector<std::string> out;
  for (int i = 0; list && i < list->get_handle_count(); ++i) {
    ImportHandleC* handle = list->get_handle(i);
    // Only a count of 0 warns; -1 (not a scene, or the count could not be read) does not.
    if (handle && scene_camera_count(handle->get_importable()) == 0)
      out.push_back(no_camera_text(import_entry_name(handle)));
  }
  return out;
}

int scene_addition_flag(const std::string& word)
{
  if (word == "camera")
    return SCENE_ADD_CAMERA;
  if (word == "light")
    return SCENE_ADD_LIGHT;
  if (word == "material")
    return SCENE_ADD_MATERIAL;
  // 0 for any other word, so callers can spot an unknown word.
  return 0;
}

std::vector<SubMaterialTexture> sub_material_textures(const std::string& file)
{
  std::vector<SubMaterialTexture> out;
  std::ifstream in(file, std::ios::binary);
  if (!in)
    return out;
  std::stringstream whole;
  whole << in.rdbuf();
  const std::string text = whole.str();
  // The blocks open around the current line, by keyword, with the numbers of the material
  // and sub-material blocks.
  struct Block {
    std::string keyword;
    int number;
  };
  std::vector<Block> open;
  size_t at = 0;
  while (at < text.size()) {
    // A "\r\n" pair ends one line and yields an empty next line, which the sscanf test below
    // skips.
    size_t end = text.find_first_of("\r\n", at);
    if (end == std::string::npos)
      end = text.size();
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    char keyword[256] = "";
    int number = -1;
    // %d is optional: "*MAP_DIFFUSE {" gives its keyword with number -1.
    if (std::sscanf(line.c_str(), "%255s %d", keyword, &number) < 1)
      continue;
    // Only a bitmap whose innermost block is *MAP_DIFFUSE inside a *SUBMATERIAL counts. For lines
    // "*MATERIAL 0 {", "*SUBMATERIAL 1 {", "*MAP_DIFFUSE {", "*BITMAP \"wood.bmp\"" the result is
    // {0, 1, "wood.bmp"}.
    if (std::strcmp(keyword, "*BITMAP") == 0 && open.size() >= 2 && open.back().keyword == "*MAP_DIFFUSE" &&
        open[open.size() - 2].keyword == "*SUBMATERIAL") {
      const size_t first = line.find('"');
      const size_t last = first == std::string::npos ? first : line.find('"', first + 1);
      int material = -1;
      // Takes the innermost *MATERIAL block; -1 when there is none.
      for (const Block& block : open) {
        if (block.keyword == "*MATERIAL")
          material = block.number;
      }
      if (last != std::string::npos)
        out.push_back(
            SubMaterialTexture{material, open[open.size() - 2].number, line.substr(first + 1, last - first - 1)});
    }
    // Braces are applied after the test above, so a block opened on this line takes this line's
    // keyword and number.
    for (char c : line) {
      if (c == '{')
        open.push_back(Block{keyword, number});
      else if (c == '}' && !open.empty())
        open.pop_back();
    }
  }
  return out;
}

std::vector<std::string> sub_material_warnings(const std::string& file)
{
  std::vector<std::string> out;
  for (const SubMaterialTexture& texture : sub_material_textures(file))
    out.push_back("material " + std::to_string(texture.material) + ", sub-material " +
                  std::to_string(texture.sub_material) + ": texture \"" + texture.path +
                  "\" is not used (a material draws with its own *MAP_DIFFUSE only; sub-materials are skipped)");
  return out;
}
