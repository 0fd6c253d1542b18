/*
 * Adds a material, a camera and a light to an imported scene on request, placing the camera and
 * light so the whole animation stays in view. animated_bounds samples frames across the scene's
 * range. For each frame, add_tree_at walks every root, rebuilds each object's placement with
 * GLMatrix and grows one BoxC by the placed corners of each object's local box. add turns that box
 * into a centre, a radius and a viewing distance, then puts the camera and light at the resulting
 * eye point. Each step appends a line to the returned notes.
 */
#include "importer/SceneFramingC.h"

#include "gizmos/LightGizmoC.h"
#include "imports/ImportContextC.h"
#include "math/Affine3C.h"
#include "model/CameraNodeC.h"
#include "model/SceneCameraC.h"
#include "model/SceneDataC.h"
#include "model/SceneLightC.h"
#include "model/SceneMaterialC.h"
#include "model/SceneMeshC.h"
#include "objects/SceneObjectC.h"
#include "tracks/RotationTrackC.h"
#include "tracks/Vector3TrackC.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

const char* const SceneFramingC::CAMERA_NAME = "Framing Camera";
const char* const SceneFramingC::LIGHT_NAME = "Framing Light";

namespace {

const double PI = 3.14159265358979323846;
// Horizontal field of view of the framing camera, and the narrowest player rectangle
// (height over width) it is made for: 2:1.
const double FIELD_OF_VIEW = PI / 3.0;
const double NARROWEST_HEIGHT = 0.5;
// The eye's direction from the box's centre: in front (-y), to the right and above.
const Vec3C VIEW_DIRECTION(0.5f, -1.0f, 0.45f);

// A column-major 4x4 matrix multiplied on the right, as OpenGL's modelview matrix is.
struct GLMatrix {
  // Starts as the identity.
  double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  // Replaces m by m × b, so a later transform acts on points before the earlier ones do, as with
  // glMultMatrix.
  void multiply(const double b[16])
  {
    double r[16];
    for (int column = 0; column < 4; ++column)
      for (int row = 0; row < 4; ++row) {
        double sum = 0.0;
        for (int k = 0; k < 4; ++k)
          sum += m[k * 4 + row] * b[column * 4 + k];
        r[column * 4 + row] = sum;
      }
    std::copy(r, r + 16, m);
  }
  void translate(const Vec3C& t)
  {
    // The translation sits in elements 12 to 14, the fourth column.
    const double b[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, t.x, t.y, t.z, 1};
    multiply(b);
  }
  void scale(const Vec3C& s)
  {
    const double b[16] = {s.x, 0, 0, 0, 0, s.y, 0, 0, 0, 0, s.z, 0, 0, 0, 0, 1};
    multiply(b);
  }
  // The rotation the player gives OpenGL for a quaternion (its axis and angle, times sign).
  void rotate(const QuaternionC& rotation, double sign)
  {
    Vec3C axis;
    float radians = 0.0f;
    rotation.to_axis_angle(axis, radians);
    const double length = std::sqrt(double(axis.x) * axis.x + double(axis.y) * axis.y + double(axis.z) * axis.z);
    // Written as !(length > 1e-4) so that a near-zero or NaN axis skips the rotation instead of
    // being divided by.
    if (!(length > 1e-4))
      return;
    const double x = axis.x / length, y = axis.y / length, z = axis.z / length;
    const double c = std::cos(sign * radians), s = std::sin(sign * radians), k = 1.0 - c;
    // The axis-angle rotation matrix, stored column by column. A sign of -1 gives the inverse
    // rotation, used to undo the scale axis.
    const double b[16] = {x * x * k + c,     y * x * k + z * s, x * z * k - y * s, 0,
                          x * y * k - z * s, y * y * k + c,     y * z * k + x * s, 0,
                          x * z * k + y * s, y * z * k - x * s, z * z * k + c,     0,
                          0,                 0,                 0,                 1};
    multiply(b);
  }
  Vec3C apply(const Vec3C& p) const
  {
    // Treats p as a point with w = 1 and drops the fourth row.
    return Vec3C(static_cast<float>(m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12]),
                 static_cast<float>(m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13]),
                 static_cast<float>(m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]));
  }
};

// The corners of an object's own box: its mesh's vertices and its morph targets'.
void add_local_points(SceneDataC& scene, SceneObjectC* object, SceneFramingC::BoxC& box)
{
  // Items know their scene only once ids are assigned: the mesh is looked up here.
  if (SceneMeshC* mesh = scene.get_geometry(object->get_mesh_index())) {
    for (int i = 0; i < mesh->get_vertex_count(); ++i)
      box.add(mesh->get_vertex(i));
  }
  // Morph target points are added whether or not a mesh was found.
  for (const MorphTargetC& target : object->get_morph_targets())
    for (const Vec3C& point : target)
      box.add(point);
}

bool is_finite(const Vec3C& v)
{
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Adds the boxes of the objects below `root` at one scene time, placed as the player
// places them. `drawn_only`: only objects with a mesh and a material count.
void add_tree_at(SceneDataC& scene, SceneItemC* root, int tick, bool drawn_only, SceneFramingC::BoxC& box)
{
  // An explicit stack stands in for recursion. Each entry carries the matrix built up from its
  // ancestors, starting from the identity at the root.
  std::vector<std::pair<SceneItemC*, GLMatrix>> stack(1, {root, GLMatrix()});
  while (!stack.empty()) {
    SceneItemC* item = stack.back().first;
    // Copied rather than referenced, because pop_back would leave a reference dangling.
    GLMatrix matrix = stack.back().second;
    stack.pop_back();
    if (!item)
      continue;
    if (item->get_kind() == SCENE_KIND_OBJECT) {
      SceneObjectC* object = static_cast<SceneObjectC*>(item);
      Vector3TrackC* position = object->get_position_track();
      Vector3TrackC* scale = object->get_scale_track();
      RotationTrackC* rotation = object->get_rotation_track();
      RotationTrackC* scale_axis = object->get_scale_axis_track();
      // Animated tracks, evaluated at this tick, take precedence over the stored static values.
      const QuaternionC axis = scale_axis ? scale_axis->evaluate(tick) : object->get_scale_axis();
      // The order is translate, rotate, rotate into the scale axis, scale, rotate back. This
      // scales along the scale axis rather than the object's own axes, and reordering would move
      // the boxes.
      matrix.translate(position ? position->evaluate(tick) : object->get_position());
      matrix.rotate(rotation ? rotation->evaluate(tick) : object->get_rotation(), 1.0);
      matrix.rotate(axis, 1.0);
      matrix.scale(scale ? scale->evaluate(tick) : object->get_scale());
      matrix.rotate(axis, -1.0);
      // Mesh index 0 counts as no mesh. Being drawn also needs the material index to resolve to a
      // material.
      const bool drawn = object->get_mesh_index() != 0 && scene.get_material(object->get_material_index());
      // With drawn_only set, only drawn objects count; otherwise any object with a mesh does.
      if (object->get_mesh_index() != 0 && (drawn || !drawn_only)) {
        SceneFramingC::BoxC local;
        add_local_points(scene, object, local);
        if (!local.empty) {
          // Bits 1, 2 and 4 of corner choose max over min for x, y and z: corner 5 is (max.x,
          // min.y, max.z).
          for (int corner = 0; corner < 8; ++corner) {
            const Vec3C point((corner & 1) ? local.max.x : local.min.x, (corner & 2) ? local.max.y : local.min.y,
                              (corner & 4) ? local.max.z : local.min.z);
            const Vec3C placed = matrix.apply(point);
            // Non-finite corners are left out of the box.
            if (is_finite(placed))
              box.add(placed);
          }
        }
      }
    }
    // Children are pushed last first so that they pop in their own order, each with this item's
    // matrix. Items that are not objects pass their parent's matrix on unchanged.
    for (int i = item->get_child_count() - 1; i >= 0; --i)
      stack.push_back({item->get_child(i), matrix});
  }
}

int clamp_tick(double tick)
{
  // Only NaN fails tick == tick, and it maps to 0.
  if (!(tick == tick))
    return 0;
  // Clamping in double first keeps the int conversion in range: 3e9 becomes INT_MAX.
  return static_cast<int>(std::max(static_cast<double>(INT_MIN), std::min(static_cast<double>(INT_MAX), tick)));
}

std::string format_vector(const Vec3C& v)
{
  char text[96];
  std::snprintf(text, sizeof(text), "(%g, %g, %g)", v.x, v.y, v.z);
  return text;
}

} // namespace

void SceneFramingC::BoxC::add(const Vec3C& point)
{
  // The first point becomes both min and max; later points widen them one component at a time.
  if (empty) {
    min = max = point;
    empty = false;
    return;
  }
  min = Vec3C(std::min(min.x, point.x), std::min(min.y, point.y), std::min(min.z, point.z));
  max = Vec3C(std::max(max.x, point.x), std::max(max.y, point.y), std::max(max.z, point.z));
}

SceneFramingC::BoxC SceneFramingC::animated_bounds(SceneDataC& scene)
{
  const double first = scene.first_frame;
  // A last frame below first is treated as a single frame at first.
  const double last = std::max(first, static_cast<double>(scene.last_frame));
  // One sample per frame, capped at MAX_SAMPLES, so frames 0 to 10 ask for 11 samples.
  const int samples = static_cast<int>(std::min<double>(MAX_SAMPLES, last - first + 1.0));
  BoxC box;
  // The second pass runs only if drawn objects gave no box, and it then counts any object with a
  // mesh.
  for (int pass = 0; pass < 2 && box.empty; ++pass) {
    for (int i = 0; i < samples; ++i) {
      // Spreads the samples evenly and floors them to whole frames: with 3 samples over frames 0
      // to 10, i = 1 gives floor(10 × 1 / 2) = 5.
      const double frame = samples > 1 ? std::floor(first + (last - first) * i / (samples - 1)) : first;
      const int tick = clamp_tick(frame * scene.ticks_per_frame);
      for (SceneItemC* root : scene.roots)
        add_tree_at(scene, root, tick, pass == 0, box);
    }
  }
  return box;
}

std::string SceneFramingC::add_camera(SceneDataC& scene, const Vec3C& eye, const Vec3C& centre, double distance,
                                      double radius)
{
  std::unique_ptr<SceneCameraC> camera = std::make_unique<SceneCameraC>();
  camera->set_name(CAMERA_NAME);
  camera->set_position(eye);
  camera->set_target(centre);
  camera->set_fov(static_cast<float>(FIELD_OF_VIEW));
  // The player's near plane is the camera's near plus 1.
  const double near_plane = std::max(distance - radius, distance * 0.01) * 0.9;
  camera->set_near(static_cast<float>(near_plane - 1.0));
  // Far reaches half a radius past the back of the sphere: 10 + 3 = 13 in the same example.
  camera->set_far(static_cast<float>(distance + radius * 1.5));
  Affine3C matrix;
  matrix.set_trans(eye);
  camera->set_matrix(matrix);
  Affine3C target;
  target.set_trans(centre);
  camera->set_target_matrix(target);
  // Read before push_back, so it is the new camera's position in scene.cameras, which the new root
  // node uses to refer to it.
  const int index = static_cast<int>(scene.cameras.size());
  scene.cameras.push_back(std::move(camera));
  scene.roots.push_back(std::make_unique<CameraNodeC>(CAMERA_NAME, "", matrix, index));
  return "added camera " + std::to_string(index) + " \"" + CAMERA_NAME + "\" at " + format_vector(eye) +
         " looking at " + format_vector(centre);
}

std::string SceneFramingC::add(SceneDataC& scene, int additions)
{
  std::string notes;
  // A white default material is added only when the scene has none.
  if (additions & SCENE_ADD_MATERIAL) {
    if (scene.materials.empty()) {
      scene.materials.push_back(std::make_unique<SceneMaterialC>());
      notes += "added material 0 (white) for the objects without one\n";
    } else {
      notes += "no material added: the scene has " + std::to_string(scene.materials.size()) + "\n";
    }
  }
  // When neither a camera nor a light is requested, the bounds are never computed.
  if (!(additions & (SCENE_ADD_CAMERA | SCENE_ADD_LIGHT)))
    return notes;

  BoxC box = animated_bounds(scene);
  // An empty scene frames the origin.
  if (box.empty)
    box.add(Vec3C());
  const Vec3C centre = (box.min + box.max) * 0.5f;
  const Vec3C half = (box.max - box.min) * 0.5f;
  // The half-diagonal of the box, which is the radius of a sphere around centre that holds the
  // box.
  double radius = std::sqrt(double(half.x) * half.x + double(half.y) * half.y + double(half.z) * half.z);
  // A zero or NaN radius falls back to 1, so the distance stays finite.
  if (!(radius > 1e-6))
    radius = 1.0;
  // The vertical half angle for a 2:1 rectangle: atan(tan 30° × 0.5) ≈ 0.281 radians.
  const double vertical_half = std::atan(std::tan(FIELD_OF_VIEW * 0.5) * NARROWEST_HEIGHT);
  // The distance at which a sphere of this radius just fits that half angle: sin 0.281 ≈ 0.277, so
  // the distance is about 3.61 × radius.
  const double distance = radius / std::sin(vertical_half);
  const Vec3C eye = centre + VIEW_DIRECTION.normalize() * static_cast<float>(distance);

  if (additions & SCENE_ADD_CAMERA)
    notes += add_camera(scene, eye, centre, distance, radius) + ", framing " + format_vector(box.min) + " to " +
             format_vector(box.max) + "\n";
  if (additions & SCENE_ADD_LIGHT) {
    // A light is added only to a scene without lights, and it is placed at the camera's eye.
    if (scene.lights.empty()) {
      std::unique_ptr<SceneLightC> light = std::make_unique<SceneLightC>();
      light->set_name(LIGHT_NAME);
      light->position = eye;
      // The gizmo is attached first, then named and evaluated once before the light joins the
      // scene.
      light->set_light_gizmo(new LightGizmoC());
      light->name_gizmo();
      light->evaluate(0, 0);
      scene.lights.push_back(std::move(light));
      notes += std::string("added omni light \"") + LIGHT_NAME + "\" at " + format_vector(eye) + "\n";
    } else {
      notes += "no light added: the scene has " + std::to_string(scene.lights.size()) + "\n";
    }
  }
  return notes;
}
