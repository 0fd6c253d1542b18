/*
 * Shared attribute handling and drawing helpers for the special objects. Constructors register
 * slots, finish_loading resolves each slot's name to a custom attribute index, and evaluate copies
 * matching parameters into the members at the document time. resolve_image and bind_image turn a
 * file attribute into a bound texture through the draw host.
 */
#include "objects/SpecialObjectC.h"

#include "imports/ImageImportableC.h"
#include "imports/ImportHandleC.h"
#include "math/Affine3C.h"
#include "objects/SceneDrawHostC.h"
#include "params/ColorParameterC.h"
#include "params/FileParameterC.h"
#include "params/FloatParameterC.h"
#include "params/IntParameterC.h"
#include "registry/WellKnownIds.h"

#include <GL/gl.h>

void SpecialObjectC::attribute(const char* name, int type, void* target)
{
  // The index stays -1 until finish_loading resolves the name.
  m_slots.push_back(Slot{name, type, target, -1});
}

int SpecialObjectC::load(ChunkReaderC* reader)
{
  const int result = load_object(reader);
  // Names are resolved even when the load failed, so the slots reflect whatever attributes were
  // read.
  finish_loading();
  return result;
}

void SpecialObjectC::finish_loading()
{
  for (Slot& slot : m_slots)
    slot.index = find_custom_attribute(slot.name);
}

void SpecialObjectC::set_draw_host(SceneDrawHostC* host)
{
  m_host = host;
}

void SpecialObjectC::evaluate(int scene_time, int document_time)
{
  evaluate_object(scene_time);
  m_document_time = document_time;
  for (const Slot& slot : m_slots) {
    ParameterC* parameter = get_custom_attribute(slot.index);
    if (!parameter || parameter->get_type() != slot.type)
      continue;
    switch (slot.type) {
    case PARAM_TYPE_INT:
      *static_cast<int*>(slot.target) = static_cast<IntParameterC*>(parameter)->get_value(document_time);
      break;
    case PARAM_TYPE_FLOAT:
      *static_cast<float*>(slot.target) = static_cast<FloatParameterC*>(parameter)->get_value(document_time);
      break;
    case PARAM_TYPE_COLOR:
      *static_cast<RgbaC*>(slot.target) = static_cast<ColorParameterC*>(parameter)->get_value(document_time);
      break;
    // A file attribute yields both the handle and the file's own time; resolve_image later
    // evaluates the image at that time.
    case PARAM_TYPE_FILE: {
      FileAttributeC* file = static_cast<FileAttributeC*>(slot.target);
      static_cast<FileParameterC*>(parameter)->get_file_and_time(document_time, &file->handle, &file->time);
      break;
    }
    default:
      break;
    }
  }
}

ImageImportableC* SpecialObjectC::resolve_image(const FileAttributeC& file)
{
  ImportableBaseC* importable = file.handle ? file.handle->get_importable() : nullptr;
  // The super-class check guards the static_cast: anything other than an image gives null, which
  // bind_image turns into untextured drawing.
  if (!importable || importable->get_super_class_id() != SC_IMAGE)
    return nullptr;
  ImageImportableC* image = static_cast<ImageImportableC*>(importable);
  image->eval_state(file.time, m_host ? m_host->get_device_set() : nullptr,
                    m_host ? m_host->get_time_base() : nullptr);
  return image;
}

void SpecialObjectC::bind_image(ImageImportableC* image)
{
  if (!image) {
    glDisable(GL_TEXTURE_2D);
    return;
  }
  glEnable(GL_TEXTURE_2D);
  image->bind_texture(m_host ? m_host->get_graphics_driver() : nullptr, 0x28);
}

void SpecialObjectC::view_quad(float sx, float sy, float radians, Vec3C corners[4])
{
  GLfloat m[16];
  // The first two rows of the modelview's upper 3x3 part are the view's right and up directions in
  // object space, so a quad built from them faces the viewer when that part is a rotation.
  glGetFloatv(GL_MODELVIEW_MATRIX, m);
  Vec3C right(m[0], m[4], m[8]);
  Vec3C up(m[1], m[5], m[9]);
  if (radians != 0.0f) {
    // The turn is about right cross up, the view axis, so the quad spins within the view plane.
    const Affine3C turn = QuaternionC::from_axis_angle(right.cross(up), radians).to_matrix();
    right = turn.transform(right);
    up = turn.transform(up);
  }
  // Corners run top-left, top-right, bottom-right, bottom-left; with sx 2 and sy 1, corners[0] is
  // -2 right + 1 up.
  corners[0] = right * -sx + up * sy;
  corners[1] = right * sx + up * sy;
  corners[2] = right * sx - up * sy;
  corners[3] = right * -sx - up * sy;
}
