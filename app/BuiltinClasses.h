#pragma once
// The classes built into the program, registered in the launcher's order: the OpenGL device
// driver, then the JPG and PNG importers, then the built-in effects. The player and kvtool
// both register through this one function, so that they see the same classes; plug-in
// modules are loaded after it. Descriptors are static objects; the registry only points to
// them.
#include "ClassRegistryC.h"
#include "JpgImportC.h"
#include "OpenGLDeviceDescC.h"
#include "PngImportC.h"

inline void register_builtin_classes(ClassRegistryC& registry)
{
  registry.register_class(get_opengl_device_desc());
  registry.register_class(get_jpg_import_desc());
  registry.register_class(get_png_import_desc());
}
