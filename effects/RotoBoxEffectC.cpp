#include "RotoBoxEffectC.h"

#include "BuiltinClassIds.h"
#include "ClassDescC.h"
#include "ColorParameterC.h"
#include "EffectHelpers.h"
#include "FileParameterC.h"
#include "ImageImportableC.h"
#include "IntParameterC.h"
#include "WellKnownIds.h"
#include "XImageAttributesC.h"

#include <GL/gl.h>

namespace {

const int TEXTURE_FLAGS = 0x30;

// Every face runs counter-clockwise seen from outside the cube.
const RotoBoxFaceC FACES[RotoBoxEffectC::FACE_COUNT] = {
    {{0, 1, 0}, {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, {{-1, 1, -1}, {-1, 1, 1}, {1, 1, 1}, {1, 1, -1}}},
    {{1, 0, 0}, {{1, 1}, {1, 0}, {0, 0}, {0, 1}}, {{1, -1, -1}, {1, 1, -1}, {1, 1, 1}, {1, -1, 1}}},
    {{0, -1, 0}, {{1, 0}, {0, 0}, {0, 1}, {1, 1}}, {{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}}},
    {{0, 0, 1}, {{0, 1}, {1, 1}, {1, 0}, {0, 0}}, {{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}}},
    {{0, 0, -1}, {{1, 1}, {1, 0}, {0, 0}, {0, 1}}, {{-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}, {1, -1, -1}}},
    {{-1, 0, 0}, {{0, 1}, {1, 1}, {1, 0}, {0, 0}}, {{-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1}}},
};

class RotoBoxDescC : public PluginClass::ClassDescC {
public:
  ObjectRootC* create_instance() override { return new RotoBoxEffectC(); }
  int get_class_type() override { return CLASS_TYPE_EFFECT; }
  ClassIdentC get_class_id() override { return CID_ROTO_BOX; }
  SuperClassIdent get_super_class_id() override { return SC_EFFECT; }
  const char* get_name() override { return "RotoBox"; }
  const char* get_description() override { return "RotoBox effect"; }
  const char* get_author() override { return "The Kolvane developers"; }
  const char* get_notice() override { return "Copyright (c) The Kolvane developers"; }
  const char* get_url() override { return "https://kolvane.example.org"; }
  const char* get_help_filename() override { return "res://rtb_help.html"; }
  int get_extension_count() override { return 0; }
  const char* get_extension(int) override { return nullptr; }
  int get_required_device_count() override { return 1; }
  const ClassIdentC& get_required_device(int index) override { return index == 0 ? CID_OPENGL_DEVICE : CID_NONE; }
};

RotoBoxDescC g_roto_box_desc;

} // namespace

PluginClass::ClassDescC* get_roto_box_desc()
{
  return &g_roto_box_desc;
}

RotoBoxEffectC::RotoBoxEffectC() : RotoEffectBaseC("Box Size", "Box Distance")
{
  XImageAttributesC* a = new XImageAttributesC(this, "Attributes", 1, "whole rotationbackground");
  m_attributes = a;
  a->add_parameter(new ColorParameterC(a, "Fill Color", RgbaC(1.0f, 1.0f, 1.0f, 1.0f), FILL_COLOR, PARAM_STYLE_COLOR, true));
  a->add_parameter(new FileParameterC(a, "Source", SC_IMAGE, CID_NONE, SOURCE, 0x8, true));
  a->add_parameter(new FileParameterC(a, "Maps", SC_IMAGE_MAP, CID_NONE, MAPS, 0x8, false));
  IntParameterC* selection = new IntParameterC(a, "Selection", -1, SELECTION, PARAM_STYLE_LIST, true, -1, -1, 1);
  selection->add_label(-1, "whole rotationbackground");
  a->add_parameter(selection);
}

RotoBoxEffectC::RotoBoxEffectC(DataObjectC* source) : RotoEffectBaseC(source) {}

ObjectRootC* RotoBoxEffectC::create()
{
  return new RotoBoxEffectC();
}

DataObjectC* RotoBoxEffectC::create(DataObjectC* source)
{
  return new RotoBoxEffectC(source);
}

ClassIdentC RotoBoxEffectC::get_class_id()
{
  return CID_ROTO_BOX;
}

const char* RotoBoxEffectC::get_class_name()
{
  return "RotoBox";
}

const RotoBoxFaceC* RotoBoxEffectC::get_faces()
{
  return FACES;
}

int RotoBoxEffectC::eval_state(int time, DeviceSetC* device_set, TimeBaseC* time_base)
{
  Placement placement;
  const bool draw = place(time, device_set, time_base, placement);
  // Evaluated as stored documents expect; the faces always show the whole image.
  (void)int_param(m_attributes, SELECTION, time, -1);
  if (!draw)
    return 0;

  if (placement.image) {
    placement.image->bind_texture(placement.device, TEXTURE_FLAGS);
    glEnable(GL_TEXTURE_2D);
  } else {
    glDisable(GL_TEXTURE_2D);
  }

  glRotatef(placement.rotation, 0.0f, 0.0f, 1.0f);
  glColor4f(m_colour.r, m_colour.g, m_colour.b, m_colour.a);
  spin(placement, time);

  const float s = placement.size;
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glBegin(GL_QUADS);
  for (const RotoBoxFaceC& face : FACES) {
    glNormal3fv(face.normal);
    for (int v = 0; v < 4; ++v) {
      glTexCoord2fv(face.tex[v]);
      glVertex3f(face.position[v][0] * s, face.position[v][1] * s, face.position[v][2] * s);
    }
  }
  glEnd();
  glDisable(GL_TEXTURE_2D);
  return 0;
}
