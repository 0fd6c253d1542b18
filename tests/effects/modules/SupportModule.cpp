// A plug-in module built only from the libraries a module may link: the document core,
// the device interfaces, the Render and Border gizmos and the shared effect support. Its
// class makes a Render state gizmo and reads it through the effect helpers, so that the
// module really carries that code; the test checks that it loads and needs no image
// decoder library.
#include "BorderGizmoC.h"
#include "EffectHelpers.h"
#include "params/ParameterC.h"
#include "registry/ClassDescC.h"
#include "registry/PluginApi.h"
#include "registry/WellKnownIds.h"
#include "RenderGizmoC.h"

namespace {

ParameterC* first_parameter(GizmoBaseC* gizmo)
{
  ParameterC* parameter = gizmo->get_parameter(0);
  return parameter ? find_parameter(gizmo, parameter->get_id(), parameter->get_type()) : nullptr;
}

class SupportDescC : public PluginClass::ClassDescC {
public:
  ObjectRootC* create_instance() override
  {
    RenderGizmoC* render = new RenderGizmoC();
    BorderGizmoC border;
    const Vec2C corners[4] = {Vec2C(0, 0), Vec2C(1, 0), Vec2C(1, 1), Vec2C(0, 1)};
    // Each gizmo's first parameter is found through the helpers; the quad test must hold.
    if (!first_parameter(render) || !first_parameter(&border) || !point_in_quad(corners, Vec2C(0.5f, 0.5f))) {
      render->release();
      return nullptr;
    }
    return render;
  }
  int get_class_type() override { return CLASS_TYPE_EFFECT; }
  ClassIdentC get_class_id() override { return ClassIdentC(7, 0x5152); }
  SuperClassIdent get_super_class_id() override { return SC_EFFECT; }
  const char* get_name() override { return "Support Probe"; }
  const char* get_description() override { return "Support Probe"; }
  const char* get_author() override { return "Kolvane tests"; }
  const char* get_notice() override { return ""; }
  const char* get_url() override { return ""; }
  const char* get_help_filename() override { return ""; }
  int get_extension_count() override { return 0; }
  const char* get_extension(int) override { return nullptr; }
  int get_required_device_count() override { return 0; }
  const ClassIdentC& get_required_device(int) override { return CID_NONE; }
};

SupportDescC g_probe;

} // namespace

extern "C" KOLVANE_EXPORT int get_classdesc_count()
{
  return 1;
}

extern "C" KOLVANE_EXPORT PluginClass::ClassDescC* get_classdesc(int index)
{
  return index == 0 ? &g_probe : nullptr;
}

extern "C" KOLVANE_EXPORT int get_api_version()
{
  return 7;
}

extern "C" KOLVANE_EXPORT const char* get_dll_name()
{
  return "support.dat - effect support probe";
}
