/*
 * Shared helpers for effects: typed parameter lookup with fallback values, checked casts of import
 * handles, locating the OpenGL viewport, simple 2D geometry, and saving and loading an effect
 * together with its gizmos as version 1 chunks. The value getters all go through find_parameter,
 * so a wrong id or a wrong parameter type both lead to the caller's fallback.
 */
#include "EffectHelpers.h"
#include "contracts/EffectBaseC.h"
#include "stream/ChunkLoop.h"
#include "stream/ChunkWriterC.h"

#include "contracts/GizmoBaseC.h"
#include "DeviceLookup.h"
#include "ImageMapImportableC.h"
#include "imports/ImageImportableC.h"
#include "imports/ImportHandleC.h"
#include "params/ColorParameterC.h"
#include "params/FileParameterC.h"
#include "params/FloatParameterC.h"
#include "params/IntParameterC.h"
#include "params/Vector2ParameterC.h"
#include "registry/WellKnownIds.h"

#include <cmath>

// Null gizmo, unknown id and wrong type all answer null.
ParameterC* find_parameter(GizmoBaseC* gizmo, int id, int type)
{
  if (!gizmo)
    return nullptr;
  // The built-in gizmos hold their parameters at the index of their id; fall back to a
  // search for gizmos that keep them in another order.
  ParameterC* parameter = gizmo->get_parameter(id);
  // The fast guess is used only if the slot at index id really holds that id. Otherwise every slot
  // is scanned; for example, a gizmo holding ids 5 and 7 at indices 0 and 1 finds id 7 at index 1.
  if (!parameter || parameter->get_id() != id) {
    parameter = nullptr;
    const int count = gizmo->get_parameter_count();
    for (int i = 0; i < count; ++i) {
      ParameterC* candidate = gizmo->get_parameter(i);
      if (candidate && candidate->get_id() == id) {
        parameter = candidate;
        break;
      }
    }
  }
  return parameter && parameter->get_type() == type ? parameter : nullptr;
}

int int_param(GizmoBaseC* gizmo, int id, int time, int fallback)
{
  ParameterC* parameter = find_parameter(gizmo, id, PARAM_TYPE_INT);
  // The fallback covers both a missing parameter and one of another type.
  return parameter ? static_cast<IntParameterC*>(parameter)->get_value(time) : fallback;
}

float float_param(GizmoBaseC* gizmo, int id, int time, float fallback)
{
  ParameterC* parameter = find_parameter(gizmo, id, PARAM_TYPE_FLOAT);
  return parameter ? static_cast<FloatParameterC*>(parameter)->get_value(time) : fallback;
}

Vec2C vec2_param(GizmoBaseC* gizmo, int id, int time, const Vec2C& fallback)
{
  ParameterC* parameter = find_parameter(gizmo, id, PARAM_TYPE_VECTOR2);
  return parameter ? static_cast<Vector2ParameterC*>(parameter)->get_value(time) : fallback;
}

RgbaC color_param(GizmoBaseC* gizmo, int id, int time, const RgbaC& fallback)
{
  ParameterC* parameter = find_parameter(gizmo, id, PARAM_TYPE_COLOR);
  return parameter ? static_cast<ColorParameterC*>(parameter)->get_value(time) : fallback;
}

FileParameterC* file_param(GizmoBaseC* gizmo, int id)
{
  return static_cast<FileParameterC*>(find_parameter(gizmo, id, PARAM_TYPE_FILE));
}

IntParameterC* int_parameter(GizmoBaseC* gizmo, int id)
{
  return static_cast<IntParameterC*>(find_parameter(gizmo, id, PARAM_TYPE_INT));
}

ImportableBaseC* importable_of(ImportHandleC* handle)
{
  return handle ? handle->get_importable() : nullptr;
}

ImageImportableC* as_image(ImportableBaseC* importable)
{
  // The super class id is checked before the static cast, so a non-image importable yields null
  // instead of a wrongly typed pointer.
  if (!importable || importable->get_super_class_id() != SC_IMAGE)
    return nullptr;
  return static_cast<ImageImportableC*>(importable);
}

ImageMapImportableC* as_image_map(ImportableBaseC* importable)
{
  if (!importable || importable->get_super_class_id() != SC_IMAGE_MAP)
    return nullptr;
  return static_cast<ImageMapImportableC*>(importable);
}

bool find_opengl_viewport(DeviceSetC* device_set, GraphicsDriverC*& device, ViewportInterfaceC*& viewport)
{
  device = opengl_device(device_set);
  viewport = viewport_of(device);
  // The device is cleared whenever the viewport is null, so on false the caller gets neither.
  if (!viewport)
    device = nullptr;
  return viewport != nullptr;
}

// Even-odd crossing test, casting a ray towards +x. Example: for the unit square and (0.5,0.5),
// only the edges at x=0 and x=1 cross y=0.5; 0.5<1 toggles once, so the point is inside. The y
// test excludes horizontal edges, so the division never divides by zero.
bool point_in_quad(const Vec2C corners[4], const Vec2C& point)
{
  bool inside = false;
  for (int i = 0, j = 3; i < 4; j = i++) {
    const Vec2C& a = corners[i];
    const Vec2C& b = corners[j];
    if ((a.y > point.y) != (b.y > point.y)) {
      const float x = (b.x - a.x) * (point.y - a.y) / (b.y - a.y) + a.x;
      if (point.x < x)
        inside = !inside;
    }
  }
  return inside;
}

// Each axis is extended on its own, so one point can move both min and max of different axes.
void grow_box(Box2C& box, const Vec2C& point)
{
  if (point.x < box.min.x)
    box.min.x = point.x;
  if (point.y < box.min.y)
    box.min.y = point.y;
  if (point.x > box.max.x)
    box.max.x = point.x;
  if (point.y > box.max.y)
    box.max.y = point.y;
}

Box2C bounding_box(const Vec2C* points, int count)
{
  // Needs count of at least 1 because points[0] seeds the box; a count of 1 gives a zero-size box.
  Box2C box(points[0], points[0]);
  for (int i = 1; i < count; ++i)
    grow_box(box, points[i]);
  return box;
}

bool is_finite_box(const Box2C& box)
{
  return std::isfinite(box.min.x) && std::isfinite(box.min.y) && std::isfinite(box.max.x) &&
         std::isfinite(box.max.y);
}

ParameterC* default_transform_param(GizmoBaseC* transform, int role, const TransformParamIds& ids)
{
  // An unknown role, or a role whose id in ids is negative, answers null. Rotation is a float
  // parameter; the other roles are Vector2.
  int id = -1;
  int type = PARAM_TYPE_VECTOR2;
  switch (role) {
  case DEFAULT_PARAM_POSITION: id = ids.position; break;
  case DEFAULT_PARAM_ROTATION: id = ids.rotation; type = PARAM_TYPE_FLOAT; break;
  case DEFAULT_PARAM_SCALE: id = ids.scale; break;
  case DEFAULT_PARAM_PIVOT: id = ids.pivot; break;
  default: break;
  }
  return id < 0 ? nullptr : find_parameter(transform, id, type);
}

int save_effect_chunks(EffectBaseC* effect, ChunkWriterC* writer, const StoredGizmo* gizmos, int count)
{
  writer->begin_chunk(0x1000, 1);
  // The qualified call skips virtual dispatch, so an effect whose own save calls this helper does
  // not call itself again.
  effect->EffectBaseC::save(writer);
  writer->end_chunk();
  for (int i = 0; i < count; ++i) {
    if (!gizmos[i].gizmo)
      continue;
    // A null gizmo writes no chunk, and load_effect_chunks then leaves that gizmo as it is.
    writer->begin_chunk(gizmos[i].chunk_id, 1);
    gizmos[i].gizmo->save(writer);
    writer->end_chunk();
  }
  return writer->get_error();
}

int load_effect_chunks(EffectBaseC* effect, ChunkReaderC* reader, const StoredGizmo* gizmos, int count)
{
  return for_each_chunk(reader, [&](uint32_t id, uint32_t version) -> int {
    // Chunks of any version other than 1 are skipped with READ_OK.
    if (version != 1)
      return READ_OK;
    if (id == 0x1000)
      return effect->EffectBaseC::load(reader);
    for (int i = 0; i < count; ++i) {
      // The first entry with a matching chunk id and a non-null gizmo takes the chunk.
      if (gizmos[i].chunk_id == id && gizmos[i].gizmo)
        return gizmos[i].gizmo->load(reader);
    }
    return READ_OK;
  });
}
