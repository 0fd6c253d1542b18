#pragma once
// PlayerAttributesGizmoC ("Attributes"): what a scene player shows and how: "Size" (id 0),
// "FPS" (1), "Camera" (2, labelled with the scene's camera names), "Mode" (3, the nine
// drawing modes), "Wireframe Color" (4) and "Scene" (5, a "KEO 3D Scene" import). A change
// of "Scene" or "FPS" goes to the listener given at construction (the owning player).
//
// Ownership: as ParamGizmoC; the listener is not owned; the scene and cameras it answers
// belong to the import list.
#include "math/RgbaC.h"
#include "math/Vec2C.h"
#include "params/ParamGizmoC.h"

class PlayerAttributesListenerC;
class SceneCameraC;
class SceneImporterC;

class PlayerAttributesGizmoC : public ParamGizmoC {
public:
  enum { SIZE = 0, FPS = 1, CAMERA = 2, MODE = 3, WIRE_COLOR = 4, SCENE = 5 };
  static const int MODE_COUNT = 9;

  explicit PlayerAttributesGizmoC(EffectBaseC* parent = nullptr, int id = 1,
                                  PlayerAttributesListenerC* listener = nullptr);
  explicit PlayerAttributesGizmoC(DataObjectC* source);

  ObjectRootC* create() override;
  DataObjectC* create(DataObjectC* source) override;
  // "Scene" and "FPS" changes go to the listener first (not from a snapshot); then as the
  // base.
  int update_notify(int parameter_id, int time) override;

  // Values at a time.
  Vec2C get_size(int time);
  int get_fps(int time);
  int get_mode(int time);
  RgbaC get_wire_color(int time);
  // The importer of "Scene" (null when it names none, or something else).
  SceneImporterC* get_file(int time);
  // The camera "Camera" selects in that importer (null when it selects none).
  SceneCameraC* get_camera(int time);

  // The text of a drawing mode (null outside 0 ... 8).
  static const char* get_mode_label(int mode);

private:
  PlayerAttributesListenerC* m_listener = nullptr;
};
