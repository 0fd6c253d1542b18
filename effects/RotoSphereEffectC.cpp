/*
 * Draws the RotoSphere. The constructor adds the Attributes gizmo, then adds the sphere's Mode,
 * Slices and Stacks parameters to the Effect gizmo that the base created. eval_state asks the
 * base's place for the device, image and evaluated placement, then textures, turns and draws a GLU
 * sphere. The quadric is kept in m_quadric between draws and is deleted with the effect.
 */
#include "RotoSphereEffectC.h"

#include "BuiltinClassIds.h"
#include "EffectHelpers.h"
#include "imports/ImageImportableC.h"
#include "params/ColorParameterC.h"
#include "params/FileParameterC.h"
#include "params/IntParameterC.h"
#include "registry/TableClassDescC.h"
#include "registry/WellKnownIds.h"
#include "RotoSphereAttributesC.h"

#include <GL/gl.h>
#include <GL/glu.h>

namespace {

// The flag values 0x20 and 0x10 together, which TextureImportC.h lists as linear filtering and
// edge clamping.
const int TEXTURE_FLAGS = 0x30;

TableClassDescC<RotoSphereEffectC> g_roto_sphere_desc({
    CLASS_TYPE_EFFECT, CID_ROTO_SPHERE, SC_EFFECT,
    "RotoSphere", "RotoSphere effect",
    "The Kolvane developers", "Copyright (c) The Kolvane developers", "https://kolvane.example.org",
    "res://rts_help.html",
    0, {},
    1, {CID_OPENGL_DEVICE}});

} // namespace

PluginClass::ClassDescC* get_roto_sphere_desc()
{
  return &g_roto_sphere_desc;
}

RotoSphereEffectC::RotoSphereEffectC() : RotoEffectBaseC("Sphere Size", "Sphere Distance")
{
  RotoSphereAttributesC* a = new RotoSphereAttributesC(this, "Attributes", 1);
  set_gizmo(ATTRIBUTES_GIZMO, a);
  a->add_parameter(new ColorParameterC(a, "Fill Color", RgbaC(1.0f, 1.0f, 1.0f, 1.0f), FILL_COLOR, PARAM_STYLE_COLOR, true));
  a->add_parameter(new FileParameterC(a, "Source", SC_IMAGE, CID_NONE, SOURCE, PARAM_STYLE_FILE, true));

  ParamGizmoC* e = effect_gizmo();
  IntParameterC* mode = new IntParameterC(e, "Mode", MODE_FILL, MODE, PARAM_STYLE_LIST, true, 0, 2, 1);
  mode->add_label(MODE_FILL, "Fill");
  mode->add_label(MODE_LINES, "Lines");
  mode->add_label(MODE_POINTS, "Points");
  e->add_parameter(mode);
  e->add_parameter(new IntParameterC(e, "Slices", 8, SLICES, PARAM_STYLE_NUMBER, true, 0, 0, 1));
  e->add_parameter(new IntParameterC(e, "Stacks", 8, STACKS, PARAM_STYLE_NUMBER, true, 0, 0, 1));
}

RotoSphereEffectC::RotoSphereEffectC(DataObjectC* source) : RotoEffectBaseC(source) {}

RotoSphereEffectC::~RotoSphereEffectC()
{
  if (m_quadric)
    gluDeleteQuadric(m_quadric);
}

ObjectRootC* RotoSphereEffectC::create()
{
  return new RotoSphereEffectC();
}

DataObjectC* RotoSphereEffectC::create(DataObjectC* source)
{
  return new RotoSphereEffectC(source);
}

ClassIdentC RotoSphereEffectC::get_class_id()
{
  return CID_ROTO_SPHERE;
}

const char* RotoSphereEffectC::get_class_name()
{
  return "RotoSphere";
}

int RotoSphereEffectC::eval_state(int time, DeviceSetC* device_set, TimeBaseC* time_base)
{
  Placement placement;
  const bool draw = place(time, device_set, time_base, placement);
  // The parameters are read before the draw check, so they are evaluated at this time even when
  // nothing is drawn.
  const int mode = int_param(effect_gizmo(), MODE, time, MODE_FILL);
  const int slices = int_param(effect_gizmo(), SLICES, time, 8);
  const int stacks = int_param(effect_gizmo(), STACKS, time, 8);
  if (!draw)
    return 0;

  // A texture is bound only in fill mode with a source image; lines, points or a missing source
  // draw untextured in the fill colour.
  if (mode == MODE_FILL && placement.image) {
    placement.image->bind_texture(placement.device, TEXTURE_FLAGS);
    glEnable(GL_TEXTURE_2D);
  } else {
    glDisable(GL_TEXTURE_2D);
  }

  // The placement's rotation about z comes first, so the turns that spin applies happen inside it.
  glRotatef(placement.rotation, 0.0f, 0.0f, 1.0f);
  spin(placement, time);

  // GLU limits slices and stacks itself and refuses fewer than it can draw. The quadric is
  // made once; its settings are set again every draw, as "Mode" may change.
  if (!m_quadric)
    m_quadric = gluNewQuadric();
  // gluNewQuadric answers null when out of memory; then nothing is drawn, and creation is tried
  // again at the next draw.
  if (GLUquadric* quadric = m_quadric) {
    gluQuadricDrawStyle(quadric, mode == MODE_LINES ? GLU_LINE : mode == MODE_POINTS ? GLU_POINT : GLU_FILL);
    gluQuadricNormals(quadric, GLU_SMOOTH);
    gluQuadricOrientation(quadric, GLU_OUTSIDE);
    gluQuadricTexture(quadric, GL_TRUE);
    glColor4f(m_colour.r, m_colour.g, m_colour.b, m_colour.a);
    // Resets the polygon mode so that the quadric's draw style alone chooses fill, lines or
    // points.
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    gluSphere(quadric, placement.size, slices, stacks);
  }
  // Leaves texturing off for whatever draws next, whichever branch was taken above.
  glDisable(GL_TEXTURE_2D);
  return 0;
}
