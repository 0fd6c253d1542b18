/*
 * Builds the scene player's "Attributes" parameter set and reads its values back at a time, each
 * getter falling back to the same default its parameter was created with. Changes to "Scene" and
 * "FPS" reach the listener before the base class handles them, so the owner can rebuild its gizmo
 * lists and its time scale first. get_camera depends on get_file: the camera index is looked up
 * only in an importer whose class id is the module's scene import, so any other file leaves both
 * null.
 */
#include "effect/PlayerAttributesGizmoC.h"

#include "effect/PlayerAttributesListenerC.h"
#include "EffectHelpers.h"
#include "importer/SceneImporterC.h"
#include "imports/ImportableBaseC.h"
#include "imports/ImportHandleC.h"
#include "params/ColorParameterC.h"
#include "params/FileParameterC.h"
#include "params/IntParameterC.h"
#include "params/Vector2ParameterC.h"
#include "registry/WellKnownIds.h"

namespace {

// Indexed by the "Mode" value; the order has to match ScenePlayerC's MODE_ constants, e.g. index 5
// is "Flat" and MODE_FLAT is 5, and index 8 is the last of MODE_COUNT entries.
const char* const MODE_LABELS[PlayerAttributesGizmoC::MODE_COUNT] = {
    "VA Wireframe (colored)", "VA Wireframe (wirecolor)", "VA Wireframe (fill+wirecolor)",
    "VA Material",            "VA Cartoon",               "Flat",
    "Material+Vertex Color",  "Vertex Color",             "VA Diffuse+Opacity",
};

} // namespace

PlayerAttributesGizmoC::PlayerAttributesGizmoC(EffectBaseC* parent, int id, PlayerAttributesListenerC* listener)
    : ParamGizmoC(parent, "Attributes", id), m_listener(listener)
{
  const Vec2C zero(0.0f, 0.0f);
  add_parameter(new Vector2ParameterC(this, "Size", Vec2C(320.0f, 200.0f), SIZE, PARAM_STYLE_NUMBER, true, zero, zero, 1.0f));
  add_parameter(new IntParameterC(this, "FPS", 10, FPS, PARAM_STYLE_NUMBER, false, 0, 0, 1));
  // The camera list starts with range 0 ... 1 and no labels; the player relabels it and sets its
  // range each time the scene changes.
  add_parameter(new IntParameterC(this, "Camera", 0, CAMERA, PARAM_STYLE_LIST, true, 0, 1, 1));
  // The range 0 ... MODE_COUNT - 1 keeps every value inside MODE_LABELS, so the loop below gives
  // each value a label.
  IntParameterC* mode = new IntParameterC(this, "Mode", 0, MODE, PARAM_STYLE_LIST, true, 0, MODE_COUNT - 1, 1);
  for (int i = 0; i < MODE_COUNT; ++i)
    mode->add_label(i, MODE_LABELS[i]);
  add_parameter(mode);
  add_parameter(new ColorParameterC(this, "Wireframe Color", RgbaC(1.0f, 1.0f, 1.0f, 1.0f), WIRE_COLOR, PARAM_STYLE_COLOR, true));
  add_parameter(new FileParameterC(this, "Scene", SC_IMPORT, CID_KEO_SCENE_IMPORT, SCENE, PARAM_STYLE_FILE, false));
}

PlayerAttributesGizmoC::PlayerAttributesGizmoC(DataObjectC* source) : ParamGizmoC(source) {}

ObjectRootC* PlayerAttributesGizmoC::create()
{
  return new PlayerAttributesGizmoC();
}

DataObjectC* PlayerAttributesGizmoC::create(DataObjectC* source)
{
  return new PlayerAttributesGizmoC(source);
}

const char* PlayerAttributesGizmoC::get_mode_label(int mode)
{
  return mode >= 0 && mode < MODE_COUNT ? MODE_LABELS[mode] : nullptr;
}

int PlayerAttributesGizmoC::update_notify(int parameter_id, int time)
{
  // A restore snapshot never notifies, so only the live gizmo's edits make the player rebuild its
  // gizmo lists or time scale.
  if (m_listener && !is_snapshot()) {
    if (parameter_id == SCENE)
      m_listener->scene_changed(time);
    else if (parameter_id == FPS)
      m_listener->fps_changed(time);
  }
  return ParamGizmoC::update_notify(parameter_id, time);
}

Vec2C PlayerAttributesGizmoC::get_size(int time)
{
  return vec2_param(this, SIZE, time, Vec2C(320.0f, 200.0f));
}

int PlayerAttributesGizmoC::get_fps(int time)
{
  return int_param(this, FPS, time, 10);
}

int PlayerAttributesGizmoC::get_mode(int time)
{
  return int_param(this, MODE, time, 0);
}

RgbaC PlayerAttributesGizmoC::get_wire_color(int time)
{
  return color_param(this, WIRE_COLOR, time, RgbaC(1.0f, 1.0f, 1.0f, 1.0f));
}

SceneImporterC* PlayerAttributesGizmoC::get_file(int time)
{
  FileParameterC* scene = file_param(this, SCENE);
  ImportableBaseC* importable = scene ? importable_of(scene->get_file(time)) : nullptr;
  // Only an importer of this module's scene class is taken for one.
  if (!importable || importable->get_class_id() != CID_KEO_SCENE_IMPORT)
    return nullptr;
  return static_cast<SceneImporterC*>(importable);
}

SceneCameraC* PlayerAttributesGizmoC::get_camera(int time)
{
  SceneImporterC* importer = get_file(time);
  // The camera index is read at the same time as the file, so an animated "Camera" picks its
  // camera per frame.
  return importer ? importer->get_camera(int_param(this, CAMERA, time, 0)) : nullptr;
}
