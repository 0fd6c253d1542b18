/*
 * Reads the material list into the scene: one SceneMaterialC per block, with shininess, scaled
 * specular, animated colour and opacity tracks, and an optional diffuse texture. read_list calls
 * read_material as many times as "*MATERIAL_COUNT" gives. read_material uses read_map_block for
 * the bitmap path, then requested_path and texture_handle. A handle comes only from the import
 * context, and a null handle writes the failure message to the debug output.
 */
#include "reader/SceneMaterialReaderC.h"

#include "DebugOutput.h"
#include "imports/ImportContextC.h"
#include "model/SceneDataC.h"
#include "model/SceneMaterialC.h"
#include "reader/SceneTrackReaderC.h"
#include "registry/WellKnownIds.h"
#include "tracks/FloatTrackC.h"
#include "tracks/Vector3TrackC.h"

#include <algorithm>
#include <memory>

void SceneMaterialReaderC::read_list()
{
  block([&] {
    if (!is("*MATERIAL_COUNT"))
      return false;
    int count = 0;
    scan_line("sd", {&count});
    // Every material reads at least one line, so the count cannot outrun the file.
    for (int i = 0; i < count && !m_lines.at_end(); ++i)
      read_material();
    return true;
  });
}

std::string SceneMaterialReaderC::read_map_block()
{
  std::string path;
  block([&] {
    if (!is("*BITMAP"))
      return false;
    path = quoted_text();
    return true;
  });
  return path;
}

std::string SceneMaterialReaderC::requested_path(const std::string& path)
{
  // For example, "wood.png!atx.3" becomes the text before the first '!', "wood.png", followed by
  // ".atx", giving "wood.png.atx".
  if (path.find("!atx.") == std::string::npos)
    return path;
  return path.substr(0, path.find('!')) + ".atx";
}

ImportHandleC* SceneMaterialReaderC::texture_handle(const std::string& path, const char* failure_message)
{
  // Without an import context there is no handle, so the failure message is written then too.
  ImportHandleC* handle =
      m_state.context ? m_state.context->get_file_handle(path.c_str(), SC_IMAGE, CID_NONE) : nullptr;
  if (!handle)
    debug_output(failure_message);
  return handle;
}

void SceneMaterialReaderC::read_material()
{
  std::unique_ptr<SceneMaterialC> owned = std::make_unique<SceneMaterialC>();
  SceneMaterialC* material = owned.get();
  // This makes the material's own keyword line current, so that block's begin_block opens the
  // material's block from it.
  m_lines.next_line(); // the line that opens the material's block
  std::string path;
  block([&] {
    if (is("*MAP_DIFFUSE")) {
      path = read_map_block();
    } else if (is("*MATERIAL_SHINE")) {
      scan_line("sf", {&material->shininess});
    } else if (is("*MATERIAL_SHINESTRENGTH")) {
      float strength = 0.0f;
      scan_line("sf", {&strength});
      // Clamped to [0, 1], so 1.7 becomes 1 and -0.2 becomes 0; a NaN strength becomes 0.
      strength = std::min(1.0f, std::max(0.0f, strength));
      if (!(strength == strength))
        strength = 0.0f;
      // All four channels are scaled, alpha included.
      material->specular.r *= strength;
      material->specular.g *= strength;
      material->specular.b *= strength;
      material->specular.a *= strength;
    } else if (is("*CONTROL_MAT_AMBIENT")) {
      material->set_ambient_track(m_tracks.read_vector3(SceneTrackReaderC::KEYS_POINT3));
    } else if (is("*CONTROL_MAT_DIFFUSE")) {
      material->set_diffuse_track(m_tracks.read_vector3(SceneTrackReaderC::KEYS_POINT3));
    } else if (is("*CONTROL_MAT_SECULAR")) {
      material->set_specular_track(m_tracks.read_vector3(SceneTrackReaderC::KEYS_POINT3));
    } else if (is("*CONTROL_MAT_OPACITY")) {
      material->set_opacity_track(m_tracks.read_float());
    } else {
      return false;
    }
    return true;
  });
  // A material gets a texture only if a "*BITMAP" was found; with several diffuse maps, the last
  // path read is the one used.
  if (!path.empty()) {
    path = requested_path(path);
    material->set_texture_path(path.c_str());
    material->set_texture(texture_handle(path, "NO texture HANDLE!!!\n"));
  }
  m_state.scene.materials.push_back(std::move(owned));
}
