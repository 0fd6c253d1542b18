#pragma once
// SceneFramingC: what a scene needs to be seen when its file brings none of it: a target
// camera that frames the scene's bounding box over its whole animation, an omni light at
// that camera's eye, and a plain white material. They are ordinary scene items ("Framing
// Camera" with its camera node as a new root, "Framing Light"), stored with the scene like
// the rest of it.
//
// The bounding box follows the drawing of the scene player: every object's mesh is placed
// by the chain of translations, rotations and scales of its graph ancestors and its own,
// with the values of their tracks at frames sampled from the first to the last. Only
// objects the player draws (a mesh and a material) count, unless none is drawn.
// The camera looks at the box's centre from the front, to the right and above (z is up);
// its horizontal field of view is 60 degrees, and it stands far enough for the bounding
// sphere to fit a player rectangle as wide as 2:1.
//
// Ownership: the items it makes belong to the scene. Failure: none; a scene without
// vertices is framed around the origin.
#include "math/Vec3C.h"

#include <string>

class SceneDataC;

class SceneFramingC {
public:
  // The names the added items carry.
  static const char* const CAMERA_NAME;
  static const char* const LIGHT_NAME;
  // Most frames sampled between the first and the last.
  static constexpr int MAX_SAMPLES = 101;

  struct BoxC {
    Vec3C min;
    Vec3C max;
    bool empty = true;
    void add(const Vec3C& point);
  };

  // The box of every drawn mesh over the scene's animation.
  static BoxC animated_bounds(SceneDataC& scene);
  // Adds what `additions` (SceneAdditions flags) asks for: the material first (when the
  // scene has none), then the camera (appended to the cameras, its node to the roots), then
  // the light (when the scene has none). Answers one line per item added or left out, for
  // the user; ids are not assigned here.
  static std::string add(SceneDataC& scene, int additions);

private:
  // Appends the framing camera at `eye` looking at `centre` (its planes around the sphere of
  // that radius at that distance) and its node; answers the note.
  static std::string add_camera(SceneDataC& scene, const Vec3C& eye, const Vec3C& centre, double distance,
                                double radius);
};
