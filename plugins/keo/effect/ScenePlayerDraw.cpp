/*
 * Draws one frame of the scene player with fixed-function OpenGL, using the state
 * evaluate_settings cached. draw_scene sets the perspective from the camera, clears and applies
 * the render state, builds the camera view, fog and lights, then walks each root of the scene
 * graph through render_item, which applies each object's transform, draws it with draw_object and
 * recurses into its children; afterwards it switches off the lights it used and the fog.
 * draw_object picks one of nine mode paths, with set_up_material and draw_triangles supplying
 * material colours, texture binding and per-corner data. draw_border needs only the border quad
 * and colour.
 */
#include "effect/ScenePlayerC.h"
#include "importer/SceneImporterC.h"
#include "imports/ImageImportableC.h"
#include "model/SceneCameraC.h"
#include "model/SceneLightC.h"
#include "model/SceneMaterialC.h"
#include "model/SceneMeshC.h"
#include "objects/SceneObjectC.h"
#include "ViewportInterfaceC.h"
#include <GL/gl.h>
#include <algorithm>
#include <cmath>

#include <GL/gl.h>
#include <algorithm>
#include <cmath>

// Drawing of the KEO Player: the border, the camera, fog and lights, and the scene graph
// with its materials and meshes.

namespace {

const int TEXTURE_FLAGS = 0x28;
const double RADIANS_TO_DEGREES = 57.295779512896175;
const float ROTATION_TO_DEGREES = 57.295776f;
const double INVERSE_PI = 0.3183098861827565;

// Applies a quaternion as an axis-angle glRotatef; a sign of -1 gives the inverse rotation, used
// to leave a scale axis again.
void rotate(const QuaternionC& rotation, float sign)
{
  Vec3C axis;
  float radians = 0.0f;
  rotation.to_axis_angle(axis, radians);
  glRotatef(sign * radians * ROTATION_TO_DEGREES, axis.x, axis.y, axis.z);
}

} // namespace

void ScenePlayerC::draw_scene(SceneImporterC* importer, ViewportInterfaceC* viewport, int time)
{
  RenderGizmoC* render = get_render_gizmo();
  m_camera->evaluate(m_scene_tick, time);
  // The field of view goes from radians to degrees, and the near plane is pushed 1 unit beyond the
  // camera's value.
  viewport->set_perspective(m_bbox, static_cast<float>(m_camera->get_fov() * RADIANS_TO_DEGREES), m_aspect,
                            m_camera->get_near() + 1.0f, m_camera->get_far());
  render->clear_buffers();
  render->apply_state();
  // The camera view is multiplied onto the modelview matrix, so that mode is selected before
  // place_camera.
  glMatrixMode(GL_MODELVIEW);
  place_camera(m_camera, importer, time);

  set_fog();
  // In these three modes GL_COLOR_MATERIAL is on, so the colour given with glColor also sets the
  // material colour.
  if (m_mode == MODE_MATERIAL_VERTEX_COLOR || m_mode == MODE_VERTEX_COLOR || m_mode == MODE_DIFFUSE_OPACITY)
    glEnable(GL_COLOR_MATERIAL);
  const bool lights_handled = set_lights(importer, time);

  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_FASTEST);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  // Matrix stack room: deeper graph levels keep their matrices themselves.
  GLint depth = 0, max_depth = 0;
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
  glGetIntegerv(GL_MAX_MODELVIEW_STACK_DEPTH, &max_depth);
  // e.g. a maximum of 32 with 2 matrices in use leaves room 30, so render_item pushes for depths 0
  // ... 28; a full stack gives room 0 and no pushes.
  m_stack_room = std::max(0, static_cast<int>(max_depth - depth));
  for (SceneItemC* root : importer->get_scenegraph())
    render_item(root, time, 0);

  // Only when set_lights turned lighting on; it switches off the first m_lights_used lights, the
  // ones it set.
  if (lights_handled) {
    for (int i = 0; i < m_lights_used; ++i)
      glDisable(static_cast<GLenum>(GL_LIGHT0 + i));
  }
  // Fog is switched off unconditionally so drawing after the scene starts without it.
  glDisable(GL_FOG);
}

void ScenePlayerC::draw_border()
{
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_SCISSOR_TEST);
  // The border writes no depth, so it cannot hide the scene drawn after it in the same frame.
  glDepthMask(GL_FALSE);
  const RgbaC& c = get_border_gizmo()->get_color();
  // Texture coordinates follow the quad's corner order: bottom-left, bottom-right, top-right,
  // top-left.
  static const float tex[4][2] = {{0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}, {0.0f, 0.0f}};
  glColor4f(c.r, c.g, c.b, c.a);
  glBegin(GL_QUADS);
  for (int i = 0; i < 4; ++i) {
    glTexCoord2f(tex[i][0], tex[i][1]);
    glVertex2f(m_border_quad[i].x, m_border_quad[i].y);
  }
  glEnd();
}

void ScenePlayerC::place_camera(SceneCameraC* camera, SceneImporterC* importer, int)
{
  // Position and target are taken relative to the camera's world offset in the graph: offset (10,
  // 0, 0) and position (0, -5, 2) put the eye at (10, -5, 2).
  const Vec3C offset = camera->get_world_position(m_scene_tick, importer->get_scenegraph());
  const Vec3C position = camera->get_position();
  const Vec3C target = camera->get_target();
  const Vec3C eye = offset + position;
  const Vec3C centre = offset + target;
  const Vec3C up(0.0f, 0.0f, 1.0f);
  const Vec3C f = (eye - centre).normalize();
  const Vec3C s = up.cross(f).normalize();
  const Vec3C u = f.cross(s).normalize();
  // Rows s, u, f (OpenGL reads the array by columns).
  const float look[16] = {s.x, u.x, f.x, 0.0f, s.y, u.y, f.y, 0.0f, s.z, u.z, f.z, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
  glMultMatrixf(look);
  // Roll turns the view about the line of sight; multiplying by 180 / pi gives degrees, and the
  // sign is negated.
  glRotatef(static_cast<float>(-camera->get_roll() * 180.0 * INVERSE_PI), f.x, f.y, f.z);
  // The translation is multiplied last, so vertices are first moved relative to the eye, then
  // rolled, then rotated into the view.
  glTranslatef(-eye.x, -eye.y, -eye.z);
}

void ScenePlayerC::set_fog()
{
  // Fog mode 0 means off; any other value goes to GL_FOG_MODE unchanged, so it has to be an OpenGL
  // fog mode constant.
  if (m_fog_mode == 0) {
    glDisable(GL_FOG);
    return;
  }
  glEnable(GL_FOG);
  glFogi(GL_FOG_MODE, m_fog_mode);
  const float colour[4] = {m_fog_color.r, m_fog_color.g, m_fog_color.b, m_fog_color.a};
  glFogfv(GL_FOG_COLOR, colour);
  glFogf(GL_FOG_DENSITY, m_fog_density);
  glFogf(GL_FOG_START, m_fog_start);
  glFogf(GL_FOG_END, m_fog_end);
  glHint(GL_FOG_HINT, GL_DONT_CARE);
}

bool ScenePlayerC::set_lights(SceneImporterC* importer, int time)
{
  m_lights_used = 0;
  // The "Lighting" switch has three states: unchanged leaves OpenGL lighting as it is, 0 turns it
  // off, and any other value turns it on with the scene's lights.
  const uint8_t lighting = RenderGizmoC::switch_byte(int_param(get_render_gizmo(), RenderGizmoC::LIGHTING, time, 0));
  if (lighting == RenderGizmoC::SWITCH_UNCHANGED)
    return false;
  if (lighting == 0) {
    glDisable(GL_LIGHTING);
    return false;
  }
  glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 0);
  // Only as many lights as the implementation offers (at least eight).
  GLint available = 8;
  glGetIntegerv(GL_MAX_LIGHTS, &available);
  // e.g. 10 scene lights with an implementation maximum of 8 use lights 0 ... 7; a negative answer
  // counts as 0.
  m_lights_used = std::min(importer->get_light_count(), static_cast<int>(std::max<GLint>(available, 0)));
  for (int i = 0; i < m_lights_used; ++i) {
    const GLenum id = static_cast<GLenum>(GL_LIGHT0 + i);
    SceneLightC* light = importer->get_light(i);
    // A missing or switched-off light keeps its slot disabled but still counts in m_lights_used,
    // so slot i always stays scene light i.
    if (!light) {
      glDisable(id);
      continue;
    }
    light->evaluate(m_scene_tick, time);
    if (!light->enabled) {
      glDisable(id);
      continue;
    }
    glLightf(id, GL_CONSTANT_ATTENUATION, light->constant_attenuation);
    glLightf(id, GL_LINEAR_ATTENUATION, light->linear_attenuation);
    glLightf(id, GL_QUADRATIC_ATTENUATION, light->quadratic_attenuation);
    // Diffuse is scaled by the light's intensity with alpha fixed at 1; specular is passed
    // unscaled.
    const float diffuse[4] = {light->diffuse.r * light->intensity, light->diffuse.g * light->intensity,
                              light->diffuse.b * light->intensity, 1.0f};
    const float specular[4] = {light->specular.r, light->specular.g, light->specular.b, light->specular.a};
    // With w = 1 the light is positional, and OpenGL transforms the position by the current
    // modelview, which here is the camera view.
    const float position[4] = {light->position.x, light->position.y, light->position.z, 1.0f};
    glLightfv(id, GL_DIFFUSE, diffuse);
    glLightfv(id, GL_SPECULAR, specular);
    glLightfv(id, GL_POSITION, position);
    glEnable(id);
  }
  glEnable(GL_LIGHTING);
  return true;
}

void ScenePlayerC::render_item(SceneItemC* item, int time, int depth)
{
  if (!item)
    return;
  // Objects get this player as draw host before they are evaluated, so their drawing can reach the
  // device, device set and time base.
  const bool is_object = item->get_kind() == SCENE_KIND_OBJECT;
  if (is_object)
    static_cast<SceneObjectC*>(item)->set_draw_host(this);
  item->evaluate(m_scene_tick, time);

  // The OpenGL stack keeps the matrix while it has room; deeper levels keep it here.
  const bool on_stack = depth < m_stack_room - 1;
  float saved[16];
  if (on_stack)
    glPushMatrix();
  else
    glGetFloatv(GL_MODELVIEW_MATRIX, saved);

  if (is_object) {
    SceneObjectC* object = static_cast<SceneObjectC*>(item);
    const Vec3C position = object->get_position();
    const Vec3C scale = object->get_scale();
    // Order: move, rotate, then scale along the scale axis (rotate into it, scale, rotate back);
    // OpenGL applies these to vertices in reverse, so scaling comes first.
    glTranslatef(position.x, position.y, position.z);
    rotate(object->get_rotation(), 1.0f);
    rotate(object->get_scale_axis(), 1.0f);
    glScalef(scale.x, scale.y, scale.z);
    rotate(object->get_scale_axis(), -1.0f);
    object->render_vertex_array();
    draw_object(object);
  }
  // Children are drawn inside this item's matrix, so they inherit its transform.
  for (int i = 0; i < item->get_child_count(); ++i)
    render_item(item->get_child(i), time, depth + 1);

  if (on_stack)
    glPopMatrix();
  else
    glLoadMatrixf(saved);
}

ImageImportableC* ScenePlayerC::material_image(SceneMaterialC* material)
{
  return material ? as_image(importable_of(material->get_texture())) : nullptr;
}

bool ScenePlayerC::set_up_material(SceneMaterialC* material, SceneMeshC* mesh, float alpha)
{
  // Ambient is a quarter of the material's, diffuse carries the given alpha, specular is opaque.
  const float ambient[4] = {material->ambient.r * 0.25f, material->ambient.g * 0.25f, material->ambient.b * 0.25f,
                            1.0f};
  const float diffuse[4] = {material->diffuse.r, material->diffuse.g, material->diffuse.b, alpha};
  const float specular[4] = {material->specular.r, material->specular.g, material->specular.b, 1.0f};
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
  // Shininess 0 ... 1 maps to an exponent of 2 ... 128: e.g. 0.5 gives 2 + trunc(63) = 65.
  glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 2.0f + std::trunc(126.0f * material->shininess));
  ImageImportableC* image = material_image(material);
  // A texture is used only with an image and texture coordinates in the mesh; otherwise texturing
  // is switched off.
  if (image && mesh && mesh->get_texture_vertex_count() > 0) {
    glEnable(GL_TEXTURE_2D);
    image->bind_texture(m_device, TEXTURE_FLAGS);
    return true;
  }
  glDisable(GL_TEXTURE_2D);
  return false;
}

void ScenePlayerC::draw_triangles(SceneMeshC* mesh, SceneMaterialC* material, bool flat, bool textured, float alpha)
{
  if (!mesh)
    return;
  // Flat drawing ignores vertex colours; otherwise a mesh with vertex colours colours each corner
  // from them.
  const bool coloured = !flat && mesh->get_color_vertex_count() > 0;
  const float wire_alpha = m_wire_color.a;
  const int corners = mesh->get_corner_count();
  glBegin(GL_TRIANGLES);
  for (int c = 0; c < corners; ++c) {
    if (coloured) {
      const RgbaC colour = mesh->get_color_vertex(static_cast<int>(mesh->get_corner_color_index(c)));
      glColor4f(colour.r, colour.g, colour.b, wire_alpha);
    } else {
      glColor4f(material->diffuse.r, material->diffuse.g, material->diffuse.b, alpha);
    }
    // Every three corners form a triangle, so corner c uses face c / 3: corners 3, 4 and 5 use
    // face 1.
    const Vec3C normal = flat ? mesh->get_face_normal(c / 3) : mesh->get_corner_normal(c);
    glNormal3f(normal.x, normal.y, normal.z);
    if (textured) {
      const Vec2C uv = mesh->get_texture_vertex(static_cast<int>(mesh->get_corner_texture_index(c)));
      glTexCoord2f(uv.x, uv.y);
    }
    const Vec3C v = mesh->get_vertex(static_cast<int>(mesh->get_corner_vertex_index(c)));
    glVertex3f(v.x, v.y, v.z);
  }
  glEnd();
}

void ScenePlayerC::draw_object(SceneObjectC* object)
{
  SceneMaterialC* material = object->get_material();
  // An object whose material index names no material is not drawn.
  if (!material)
    return;
  material->evaluate(m_scene_tick, m_time);
  SceneMeshC* mesh = object->get_mesh();
  // The wireframe colour's alpha scales every mode's opacity: opacity 0.5 with alpha 0.8 gives
  // 0.4.
  const float alpha = material->opacity * m_wire_color.a;
  bool textured = false;
  switch (m_mode) {
  case MODE_WIRE_COLORED:
  case MODE_WIRE_WIRECOLOR:
  case MODE_WIRE_FILL: {
    // The fill pass runs only in mode 2 and when "Depth Test" is not 0; its default 1 and the
    // unchanged state both count as on.
    const bool fill_depth =
        m_mode == MODE_WIRE_FILL &&
        RenderGizmoC::switch_byte(int_param(get_render_gizmo(), RenderGizmoC::DEPTH_TEST, m_time, 1)) != 0;
    if (fill_depth) {
      // The filled faces only reach the depth buffer.
      glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
      glColor4f(1.0f, 1.0f, 1.0f, alpha);
      glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
      object->draw_vertex_array();
      glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    }
    // Mode 0 takes each object's own wire colour, modes 1 and 2 the "Wireframe Color" parameter.
    const RgbaC colour = m_mode == MODE_WIRE_COLORED ? object->get_wire_color() : m_wire_color;
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glColor4f(colour.r, colour.g, colour.b, alpha);
    object->draw_vertex_array();
    break;
  }
  case MODE_MATERIAL:
    textured = set_up_material(material, mesh, alpha);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glColor4f(material->diffuse.r, material->diffuse.g, material->diffuse.b, alpha);
    object->draw_vertex_array();
    break;
  case MODE_CARTOON: {
    textured = set_up_material(material, mesh, alpha);
    const RgbaC wire = object->get_wire_color();
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glColor4f(wire.r, wire.g, wire.b, alpha);
    object->draw_vertex_array();
    // The outline is drawn first in the object's wire colour, then the filled faces with the
    // "Render" offset values (defaults 1, 1); glPolygonOffset only sets the values, the render
    // state decides whether they apply.
    glPolygonOffset(float_param(get_render_gizmo(), RenderGizmoC::POLYGON_OFFSET_FACTOR, m_time, 1.0f),
                    float_param(get_render_gizmo(), RenderGizmoC::POLYGON_OFFSET_UNITS, m_time, 1.0f));
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glColor4f(material->diffuse.r, material->diffuse.g, material->diffuse.b, alpha);
    object->draw_vertex_array();
    break;
  }
  case MODE_FLAT:
    textured = set_up_material(material, mesh, alpha);
    draw_triangles(mesh, material, true, textured, alpha);
    break;
  case MODE_MATERIAL_VERTEX_COLOR:
    textured = set_up_material(material, mesh, alpha);
    object->draw_vertex_array();
    break;
  case MODE_VERTEX_COLOR: {
    // This mode sets no material or texture binding; texture coordinates are sent only when the
    // material has an image and the mesh has coordinates.
    const bool has_uv = material_image(material) && mesh && mesh->get_texture_vertex_count() > 0;
    draw_triangles(mesh, material, false, has_uv, alpha);
    break;
  }
  case MODE_DIFFUSE_OPACITY: {
    // The texture is bound whenever the material has an image, without checking the mesh for
    // texture coordinates.
    ImageImportableC* image = material_image(material);
    if (image) {
      glEnable(GL_TEXTURE_2D);
      image->bind_texture(m_device, TEXTURE_FLAGS);
      textured = true;
    } else {
      glDisable(GL_TEXTURE_2D);
    }
    glColor4f(material->diffuse.r, material->diffuse.g, material->diffuse.b, alpha);
    object->draw_vertex_array();
    break;
  }
  default:
    break;
  }
  // Texturing and fill mode are reset after each object, so the next object starts from the same
  // state.
  if (textured)
    glDisable(GL_TEXTURE_2D);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}
