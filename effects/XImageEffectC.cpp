/*
 * Implements the "X-Image" effect. The constructor builds the five gizmos and their parameters.
 * eval_state then runs a fixed order of steps: it evaluates the Render, Border and Blur gizmos,
 * evaluates the source image, builds one quad per blur copy with a shared bounding box, and picks
 * texture coordinates from the selected map. It draws only when an OpenGL viewport is found, at
 * least one quad exists and the box is finite. m_quads, m_bbox, m_tex_coords and m_selection are
 * refilled on each evaluation and read by draw, hit_test and the getters.
 */
#include "XImageEffectC.h"

#include "BlurGizmoC.h"
#include "BorderGizmoC.h"
#include "BuiltinClassIds.h"
#include "EffectHelpers.h"
#include "ImageMapImportableC.h"
#include "imports/ImageImportableC.h"
#include "imports/ImportHandleC.h"
#include "params/ColorParameterC.h"
#include "params/FileParameterC.h"
#include "params/FloatParameterC.h"
#include "params/IntParameterC.h"
#include "params/ParamGizmoC.h"
#include "params/Vector2ParameterC.h"
#include "registry/TableClassDescC.h"
#include "registry/WellKnownIds.h"
#include "RenderGizmoC.h"
#include "SharedRandomC.h"
#include "stream/ChunkReaderC.h"
#include "stream/ChunkWriterC.h"
#include "ViewportInterfaceC.h"
#include "XImageAttributesC.h"

#include <GL/gl.h>
#include <cfloat>
#include <cstdint>

namespace {

// Chunk ids of the five gizmo slots. Both constructors pass them in slot order to the table base.
const uint32_t CHUNK_TRANSFORM = 0x2000;
const uint32_t CHUNK_ATTRIBUTES = 0x3000;
const uint32_t CHUNK_RENDER = 0x4000;
const uint32_t CHUNK_BORDER = 0x5000;
const uint32_t CHUNK_BLUR = 0x6000;

// pi / 180, which converts the Rotation parameter from degrees to the radians set_rot takes.
const float DEGREES_TO_RADIANS = 0.017453292f;
// Texture flags of bind_texture: linear filtering, clamped coordinates.
const int TEXTURE_FLAGS = 0x30;

// A static object whose address get_x_image_desc hands out, so it exists for the whole program.
TableClassDescC<XImageEffectC> g_x_image_desc({
    CLASS_TYPE_EFFECT, CID_X_IMAGE, SC_EFFECT,
    "X-Image", "X-Image effect",
    "The Kolvane developers", "Copyright (c) The Kolvane developers", "https://kolvane.example.org",
    "res://img_help.html",
    0, {},
    1, {CID_OPENGL_DEVICE}});

} // namespace

PluginClass::ClassDescC* get_x_image_desc()
{
  return &g_x_image_desc;
}

XImageEffectC::XImageEffectC()
    : GizmoTableEffectC({CHUNK_TRANSFORM, CHUNK_ATTRIBUTES, CHUNK_RENDER, CHUNK_BORDER, CHUNK_BLUR}), m_selection(-1)
{
  const Vec2C zero(0.0f, 0.0f);
  ParamGizmoC* t = new ParamGizmoC(this, "Transform", 0);
  set_gizmo(TRANSFORM_GIZMO, t);
  t->add_parameter(new Vector2ParameterC(t, "Position", zero, POSITION, PARAM_STYLE_POSITION, true, zero, zero, 0.1f));
  t->add_parameter(new Vector2ParameterC(t, "Pivot", zero, PIVOT, PARAM_STYLE_PIVOT, true, zero, zero, 0.1f));
  t->add_parameter(new FloatParameterC(t, "Rotation", 0.0f, ROTATION, PARAM_STYLE_ANGLE, true, 0.0f, 0.0f, 1.0f));
  // Scale defaults to (1, 1) and steps by 0.01, unlike the 0.1 step of Position and Pivot.
  t->add_parameter(
      new Vector2ParameterC(t, "Scale", Vec2C(1.0f, 1.0f), SCALE, PARAM_STYLE_SCALE, true, zero, zero, 0.01f));
  t->add_parameter(new Vector2ParameterC(t, "UL Shift", zero, UL_SHIFT, PARAM_STYLE_NUMBER, true, zero, zero, 1.0f));
  t->add_parameter(new Vector2ParameterC(t, "UR Shift", zero, UR_SHIFT, PARAM_STYLE_NUMBER, true, zero, zero, 1.0f));
  t->add_parameter(new Vector2ParameterC(t, "BR Shift", zero, BR_SHIFT, PARAM_STYLE_NUMBER, true, zero, zero, 1.0f));
  t->add_parameter(new Vector2ParameterC(t, "BL Shift", zero, BL_SHIFT, PARAM_STYLE_NUMBER, true, zero, zero, 1.0f));

  // The label given here is what update_notify restores as label -1. It matches the "whole image"
  // label added to Selection below.
  XImageAttributesC* a = new XImageAttributesC(this, "Attributes", 1, "whole image");
  set_gizmo(ATTRIBUTES_GIZMO, a);
  a->add_parameter(new ColorParameterC(a, "Fill Color", RgbaC(1.0f, 1.0f, 1.0f, 1.0f), FILL_COLOR, PARAM_STYLE_COLOR, true));
  a->add_parameter(new FileParameterC(a, "Image Source", SC_IMAGE, CID_NONE, IMAGE_SOURCE, PARAM_STYLE_FILE, true));
  a->add_parameter(new FileParameterC(a, "Image Maps", SC_IMAGE_MAP, CID_NONE, IMAGE_MAPS, PARAM_STYLE_FILE, true));
  // Selection starts at -1 with range -1 ... -1. XImageAttributesC::update_notify widens it once a
  // maps file is set.
  IntParameterC* selection = new IntParameterC(a, "Selection", -1, SELECTION, PARAM_STYLE_LIST, true, -1, -1, 1);
  selection->add_label(-1, "whole image");
  a->add_parameter(selection);

  // The cast picks the gizmo constructor that takes a parent rather than the snapshot constructor.
  set_gizmo(RENDER_GIZMO, new RenderGizmoC(static_cast<EffectBaseC*>(this)));
  set_gizmo(BORDER_GIZMO, new BorderGizmoC(static_cast<EffectBaseC*>(this)));
  set_gizmo(BLUR_GIZMO, new BlurGizmoC(static_cast<EffectBaseC*>(this)));
}

XImageEffectC::XImageEffectC(DataObjectC* source)
    : GizmoTableEffectC(source, {CHUNK_TRANSFORM, CHUNK_ATTRIBUTES, CHUNK_RENDER, CHUNK_BORDER, CHUNK_BLUR}),
      m_selection(-1)
{
}

ObjectRootC* XImageEffectC::create()
{
  return new XImageEffectC();
}

DataObjectC* XImageEffectC::create(DataObjectC* source)
{
  return new XImageEffectC(source);
}

ClassIdentC XImageEffectC::get_class_id()
{
  return CID_X_IMAGE;
}

const char* XImageEffectC::get_class_name()
{
  return "X-Image";
}

int XImageEffectC::set_default_file(int time, ImportHandleC* file)
{
  return set_default_file_of(file_param(attributes_gizmo(), IMAGE_SOURCE), time, file);
}

ParameterC* XImageEffectC::get_default_param(int role)
{
  // The default transform roles map to Position, Rotation, Scale and Pivot, in that order.
  return default_transform_param(transform_gizmo(), role, {POSITION, ROTATION, SCALE, PIVOT});
}

bool XImageEffectC::hit_test(const Vec2C& point)
{
  // Only the front quad is tested. That is the first one appended, the copy with the highest blur
  // index. Before the first evaluation, or when every copy was skipped, nothing is hit.
  if (m_quads.empty())
    return false;
  return point_in_quad(m_quads.front().points, point);
}

int XImageEffectC::eval_state(int time, DeviceSetC* device_set, TimeBaseC* time_base)
{
  if (is_snapshot())
    return 0;
  // These run before build_quads, which reads the enabled flag, size and corner shifts the Border
  // gizmo cached in evaluate.
  render_gizmo()->evaluate(time);
  border_gizmo()->evaluate(time);
  blur_gizmo()->evaluate(time);

  Vec2C half;
  ImageImportableC* image = evaluate_image(time, device_set, time_base, half);
  build_quads(time, half);
  select_tex_coords(time, image);

  GraphicsDriverC* device = nullptr;
  ViewportInterfaceC* viewport = nullptr;
  // By this point the quads and box are already rebuilt, so hit_test and the getters stay current
  // even when nothing can be drawn.
  if (!find_opengl_viewport(device_set, device, viewport))
    return 0;
  // No copy was built (all blurred away, or no frames): there is nothing to place or draw.
  if (m_quads.empty())
    return 0;
  // Values that are not finite (a damaged document) cannot be projected.
  if (!is_finite_box(m_bbox))
    return 0;
  draw(device, viewport, image);
  return 0;
}

ImageImportableC* XImageEffectC::evaluate_image(int time, DeviceSetC* device_set, TimeBaseC* time_base, Vec2C& half)
{
  // The image and its half size (a 50 x 50 quad without one).
  half = Vec2C(25.0f, 25.0f);
  ImageImportableC* image = nullptr;
  if (FileParameterC* source = file_param(attributes_gizmo(), IMAGE_SOURCE)) {
    ImportHandleC* handle = nullptr;
    int file_time = 0;
    // file_time is the time inside the file that the parameter maps the layout time to. The image
    // is evaluated at that time.
    source->get_file_and_time(time, &handle, &file_time);
    image = as_image(importable_of(handle));
    if (image) {
      image->eval_state(file_time, device_set, time_base);
      // For example, a 640 x 480 image gives a half size of (320, 240).
      half = Vec2C(image->get_width() * 0.5f, image->get_height() * 0.5f);
    }
  }
  return image;
}

void XImageEffectC::build_quads(int time, const Vec2C& half)
{
  const float hx = half.x;
  const float hy = half.y;
  const Vec2C base[4] = {Vec2C(-hx, -hy), Vec2C(hx, -hy), Vec2C(hx, hy), Vec2C(-hx, hy)};

  m_quads.clear();
  const RgbaC fill = color_param(attributes_gizmo(), FILL_COLOR, time, RgbaC(1.0f, 1.0f, 1.0f, 1.0f));
  m_selection = int_param(attributes_gizmo(), SELECTION, time, -1);
  // Seeding with the time makes every evaluation at the same time start from the same shared
  // random sequence.
  SharedRandomC::seed(static_cast<uint32_t>(time));

  // The box starts inverted, so the first grow_box sets both corners. With no copies it stays
  // inverted, but eval_state stops on the empty quad list first.
  Box2C box(Vec2C(FLT_MAX, FLT_MAX), Vec2C(-FLT_MAX, -FLT_MAX));
  const bool border = border_gizmo()->is_enabled();
  const float border_size = static_cast<float>(border_gizmo()->get_size());
  // Signs that push each border corner outward, in corner order. For example, with size 2, corner
  // 0 (-hx, -hy) moves by (-2, -2) and corner 2 moves by (+2, +2).
  const float sx[4] = {-1.0f, 1.0f, 1.0f, -1.0f};
  const float sy[4] = {-1.0f, -1.0f, 1.0f, 1.0f};
  // Corner i's shift parameter: "BL Shift", "BR Shift", "UR Shift", "UL Shift".
  const int shift_ids[4] = {BL_SHIFT, BR_SHIFT, UR_SHIFT, UL_SHIFT};

  const int copies = blur_gizmo()->get_copy_count();
  // Copies are built from the highest index down, so copy copies-1 ends up at the front of
  // m_quads. A copy for which get_copy answers false is left out.
  for (int k = copies - 1; k >= 0; --k) {
    Affine2C blur;
    RgbaC colour = fill;
    // The blur gizmo may change copy_time, so the transform of each copy is read at that copy's
    // own time.
    int copy_time = time;
    if (!blur_gizmo()->get_copy(k, blur, colour, copy_time))
      continue;

    const Vec2C position = vec2_param(transform_gizmo(), POSITION, copy_time, Vec2C());
    const Vec2C pivot = vec2_param(transform_gizmo(), PIVOT, copy_time, Vec2C());
    const float angle = float_param(transform_gizmo(), ROTATION, copy_time, 0.0f);
    const Vec2C scale = vec2_param(transform_gizmo(), SCALE, copy_time, Vec2C(1.0f, 1.0f));
    Vec2C shift[4];
    for (int i = 0; i < 4; ++i)
      shift[i] = vec2_param(transform_gizmo(), shift_ids[i], copy_time, Vec2C());

    // Offset by the pivot, rotate, scale, then move to the position.
    Affine2C to_pivot, rotate, scaling, to_position;
    to_pivot.set_trans(pivot);
    rotate.set_rot(angle * DEGREES_TO_RADIANS);
    scaling.set_scale(scale);
    to_position.set_trans(position);
    // m_matrix is overwritten on every copy and keeps the matrix of the last copy built.
    m_matrix = to_pivot * rotate * scaling * to_position;
    // The blur transform acts first, in image space.
    const Affine2C full = blur * m_matrix;

    ImageQuadC quad;
    quad.colour = colour;
    for (int i = 0; i < 4; ++i)
      quad.points[i] = full.transform(base[i] + shift[i]);
    for (int i = 0; i < 4; ++i) {
      // The border corner combines the base corner, the border's own shift, the image shift and
      // the outward size. When the border is off, the border points repeat the image points, so
      // the box covers only the image.
      if (border)
        quad.points[4 + i] = full.transform(base[i] + border_gizmo()->get_shift(i) + shift[i] +
                                            Vec2C(border_size * sx[i], border_size * sy[i]));
      else
        quad.points[4 + i] = quad.points[i];
    }
    // The box grows over all eight points of every copy, so it also encloses the border.
    for (const Vec2C& p : quad.points)
      grow_box(box, p);
    m_quads.push_back(quad);
  }
  m_bbox = box;
}

void XImageEffectC::select_tex_coords(int time, ImageImportableC* image)
{
  // Texture coordinates: the selected map's rectangle, or the whole image.
  m_tex_coords[0] = Vec2C(0.0f, 0.0f);
  m_tex_coords[1] = Vec2C(1.0f, 0.0f);
  m_tex_coords[2] = Vec2C(1.0f, 1.0f);
  m_tex_coords[3] = Vec2C(0.0f, 1.0f);
  FileParameterC* maps = file_param(attributes_gizmo(), IMAGE_MAPS);
  ImageMapImportableC* map_set = maps ? as_image_map(importable_of(maps->get_file(time))) : nullptr;
  // Without a map set, with selection -1 or without an image, the full 0 ... 1 coordinates are
  // kept.
  if (map_set && m_selection != -1 && image) {
    const float width = image->get_width();
    const float height = image->get_height();
    // A selection outside the importable's maps (a stale or damaged value) keeps the whole
    // image.
    if (m_selection >= 0 && m_selection < map_set->get_map_count() && width > 0.0f && height > 0.0f) {
      // Zero-filled, so any entry the map set does not write reads as 0.
      uint16_t rect[8] = {0, 0, 0, 0, 0, 0, 0, 0};
      map_set->get_map_rect(m_selection, rect);
      for (int j = 0; j < 4; ++j)
        m_tex_coords[j] = Vec2C(rect[2 * j] / width, rect[2 * j + 1] / height);
    }
  }
}

void XImageEffectC::draw(GraphicsDriverC* device, ViewportInterfaceC* viewport, ImageImportableC* image)
{
  const bool border = border_gizmo()->is_enabled();
  // The projection spans exactly the bounding box of all quads and borders.
  viewport->set_ortho(m_bbox, m_bbox.min.x, m_bbox.max.x, m_bbox.max.y, m_bbox.min.y, -1.0f, 1.0f);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);

  // The border quads go first, untextured and without depth writes, so the image quads are drawn
  // after them.
  if (border) {
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_FALSE);
    const RgbaC& c = border_gizmo()->get_color();
    glBegin(GL_QUADS);
    glColor4f(c.r, c.g, c.b, c.a);
    for (const ImageQuadC& quad : m_quads) {
      for (int i = 4; i < 8; ++i)
        glVertex2f(quad.points[i].x, quad.points[i].y);
    }
    glEnd();
  }

  render_gizmo()->clear_buffers();
  render_gizmo()->apply_state();

  if (image) {
    // TEXTURE_FLAGS is 0x30, which combines the clamp flag (0x10) and the linear flag (0x20).
    // Without an image, the quads are drawn untextured in each copy's colour.
    image->bind_texture(device, TEXTURE_FLAGS);
    glEnable(GL_TEXTURE_2D);
  } else {
    glDisable(GL_TEXTURE_2D);
  }

  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_FASTEST);
  glBegin(GL_QUADS);
  for (const ImageQuadC& quad : m_quads) {
    // Each copy has its own colour, but every copy uses the same texture coordinates.
    glColor4f(quad.colour.r, quad.colour.g, quad.colour.b, quad.colour.a);
    for (int j = 0; j < 4; ++j) {
      glTexCoord2f(m_tex_coords[j].x, m_tex_coords[j].y);
      glVertex2f(quad.points[j].x, quad.points[j].y);
    }
  }
  glEnd();
  // Texturing is turned off again so later drawing is not textured.
  glDisable(GL_TEXTURE_2D);
}
