#pragma once
// The classes built into the program, registered in the launcher's order: the OpenGL device
// driver, then the JPG and PNG importers, then the built-in effects. The player and kvtool
// both register through this one function, so that they see the same classes; plug-in
// modules are loaded after it. Descriptors are static objects; the registry only points to
// them.
#include "JpgImportC.h"
#include "OpenGLDeviceDescC.h"
#include "PngImportC.h"
#include "registry/ClassRegistryC.h"
#include "RotoBoxEffectC.h"
#include "RotoSphereEffectC.h"
#include "XImageEffectC.h"

// after_each(user), when given, runs after every registration (the launcher keeps its
// loading window responsive with it).
inline void register_builtin_classes(ClassRegistryC& registry, void (*after_each)(void* user) = nullptr,
                                     void* user = nullptr)
{
  PluginClass::ClassDescC* const classes[] = {
    get_opengl_device_desc(),
    get_jpg_import_desc(),
    get_png_import_desc(),
    get_x_image_desc(),
    get_roto_sphere_desc(),
    get_roto_box_desc(),
  };
  for (PluginClass::ClassDescC* descriptor : classes) {
    registry.register_class(descriptor);
    if (after_each)
      after_each(user);
  }
}
