#pragma once
// Small helpers the built-in effects share: typed parameter reads by id that tolerate a
// missing parameter or one of another kind (a damaged document cannot make them cast
// wrongly), safe narrowing of importables by their super-class, device lookup, and the
// even-odd point-in-quad test of hit_test. They own nothing.
#include "math/Box2C.h"
#include "math/RgbaC.h"
#include "math/Vec2C.h"

#include <cstdint>

class ChunkReaderC;
class ChunkWriterC;
class DeviceSetC;
class EffectBaseC;
class FileParameterC;
class GizmoBaseC;
class GraphicsDriverC;
class ImageImportableC;
class ImageMapImportableC;
class ImportableBaseC;
class ImportHandleC;
class IntParameterC;
class ParameterC;
class ViewportInterfaceC;

// The gizmo's parameter of this id when it is of the given type code, else null.
ParameterC* find_parameter(GizmoBaseC* gizmo, int id, int type);

// Values at the time; the fallback when the parameter is missing.
int int_param(GizmoBaseC* gizmo, int id, int time, int fallback);
float float_param(GizmoBaseC* gizmo, int id, int time, float fallback);
Vec2C vec2_param(GizmoBaseC* gizmo, int id, int time, const Vec2C& fallback);
RgbaC color_param(GizmoBaseC* gizmo, int id, int time, const RgbaC& fallback);
FileParameterC* file_param(GizmoBaseC* gizmo, int id);
IntParameterC* int_parameter(GizmoBaseC* gizmo, int id);

// The importable of the handle (null without one).
ImportableBaseC* importable_of(ImportHandleC* handle);
// The importable as an image (super-class SC_IMAGE) or image map (SC_IMAGE_MAP), or null.
ImageImportableC* as_image(ImportableBaseC* importable);
ImageMapImportableC* as_image_map(ImportableBaseC* importable);

// The OpenGL device of the set and its viewport; false (with nulls) when either is missing.
bool find_opengl_viewport(DeviceSetC* device_set, GraphicsDriverC*& device, ViewportInterfaceC*& viewport);

// Even-odd rule over the quad's four edges.
bool point_in_quad(const Vec2C corners[4], const Vec2C& point);

// Bounding boxes of drawn points: grow_box widens the box to hold the point;
// bounding_box is the smallest box holding count >= 1 points; is_finite_box tells whether
// a box can be projected (a damaged document can make it infinite or NaN).
void grow_box(Box2C& box, const Vec2C& point);
Box2C bounding_box(const Vec2C* points, int count);
bool is_finite_box(const Box2C& box);

// The ids of a transform gizmo's parameters that play the roles of get_default_param
// (DefaultParamRole); -1 for a role the effect lacks.
struct TransformParamIds {
  int position;
  int rotation;
  int scale;
  int pivot;
};
// The transform gizmo's parameter for the role (a 2D vector, or a float for rotation), or
// null.
ParameterC* default_transform_param(GizmoBaseC* transform, int role, const TransformParamIds& ids);

// A gizmo an effect stores in a chunk of its own.
struct StoredGizmo {
  uint32_t chunk_id;
  GizmoBaseC* gizmo;
};

// The built-in effects' stored form: chunk 0x1000 with the effect's base fields, then one
// chunk per gizmo in the given order, all of version 1. Loading skips unknown chunks and
// versions and answers the first read error.
int save_effect_chunks(EffectBaseC* effect, ChunkWriterC* writer, const StoredGizmo* gizmos, int count);
int load_effect_chunks(EffectBaseC* effect, ChunkReaderC* reader, const StoredGizmo* gizmos, int count);
