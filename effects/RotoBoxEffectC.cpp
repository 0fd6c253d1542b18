/*
 * Draws a spinning textured cube. eval_state calls the shared place, which evaluates the
 * parameters, sets up the viewport and evaluates the source image. It then binds the texture,
 * turns the view by "Rotation", applies spin and draws the FACES table as quads scaled by the box
 * size. place returning false ends the frame with nothing drawn.
 */
#include "RotoBoxEffectC.h"

#include "BuiltinClassIds.h"
#include "EffectHelpers.h"
#include "imports/ImageImportableC.h"
#include "params/ColorParameterC.h"
#include "params/FileParameterC.h"
#include "params/IntParameterC.h"
#include "registry/TableClassDescC.h"
#include "registry/WellKnownIds.h"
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

// An effect with no file extensions that needs the OpenGL device.
TableClassDescC<RotoBoxEffectC> g_roto_box_desc({
    CLASS_TYPE_EFFECT, CID_ROTO_BOX, SC_EFFECT,
    "RotoBox", "RotoBox effect",
    "The Kolvane developers", "Copyright (c) The Kolvane developers", "https://kolvane.example.org",
    "res://rtb_help.html",
    0, {},
    1, {CID_OPENGL_DEVICE}});

} // namespace

PluginClass::ClassDescC* get_roto_box_desc()
{
  return &g_roto_box_desc;
}

// The base builds gizmos 0, 2 and 3 with the cube's size and distance labels, and this constructor
// adds gizmo 1. "Maps" is the one parameter created with false as its last argument. "Selection"
// offers only the value -1.
RotoBoxEffectC::RotoBoxEffectC() : RotoEffectBaseC("Box Size", "Box Distance")
{
  XImageAttributesC* a = new XImageAttributesC(this, "Attributes", 1, "whole rotationbackground");
  set_gizmo(ATTRIBUTES_GIZMO, a);
  a->add_parameter(new ColorParameterC(a, "Fill Color", RgbaC(1.0f, 1.0f, 1.0f, 1.0f), FILL_COLOR, PARAM_STYLE_COLOR, true));
  a->add_parameter(new FileParameterC(a, "Source", SC_IMAGE, CID_NONE, SOURCE, PARAM_STYLE_FILE, true));
  a->add_parameter(new FileParameterC(a, "Maps", SC_IMAGE_MAP, CID_NONE, MAPS, PARAM_STYLE_FILE, false));
  IntParameterC* selection = new IntParameterC(a, "Selection", -1, SELECTION, PARAM_STYLE_LIST, true, -1, -1, 1);
  selection->add_label(-1, "whole rotationbackground");
  a->add_parameter(selection);
}

// A snapshot gets no Attributes gizmo; place returns false for snapshots anyway.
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

// The same table eval_state draws, in the same order.
const RotoBoxFaceC* RotoBoxEffectC::get_faces()
{
  return FACES;
}

// place runs before anything else because it also stores the colour, the corners and the bounding
// box used by hit testing.
int RotoBoxEffectC::eval_state(int time, DeviceSetC* device_set, TimeBaseC* time_base)
{
  Placement placement;
  const bool draw = place(time, device_set, time_base, placement);
  // Evaluated as stored documents expect; the faces always show the whole image.
  (void)int_param(attributes_gizmo(), SELECTION, time, -1);
  if (!draw)
    return 0;

  // Without a source image texturing is off, so every face shows only the fill colour.
  if (placement.image) {
    placement.image->bind_texture(placement.device, TEXTURE_FLAGS);
    glEnable(GL_TEXTURE_2D);
  } else {
    glDisable(GL_TEXTURE_2D);
  }

  // This rotation about the view axis is applied before spin, so "Rotation" (default 180) turns
  // the whole picture rather than the cube.
  glRotatef(placement.rotation, 0.0f, 0.0f, 1.0f);
  glColor4f(m_colour.r, m_colour.g, m_colour.b, m_colour.a);
  spin(placement, time);

  // Each unit vertex is scaled by the box size, and spin then scales by 5: a size of 2 puts the
  // corners at ±2, that is ±10 after spin.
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
  // Turned off again so later drawing on the device is not textured.
  glDisable(GL_TEXTURE_2D);
  return 0;
}
