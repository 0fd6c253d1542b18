#pragma once
// OpenGLDeviceDescC: the class descriptor of the OpenGL device driver (class type 3). A
// single static instance, owned by the program; the registry and the program's exported
// module entry point only point to it. create_instance answers a new OpenGLDeviceC that
// the caller owns.
#include "ClassDescC.h"

class OpenGLDeviceDescC : public PluginClass::ClassDescC {
public:
  ObjectRootC* create_instance() override;
  int get_class_type() override;
  ClassIdentC get_class_id() override;
  SuperClassIdent get_super_class_id() override;
  const char* get_name() override;
  const char* get_description() override;
  const char* get_author() override;
  const char* get_notice() override;
  const char* get_url() override;
  const char* get_help_filename() override;
  int get_extension_count() override;
  const char* get_extension(int index) override;
  int get_required_device_count() override;
  const ClassIdentC& get_required_device(int index) override;
};

// The program's one descriptor of the driver, for registering and exporting it.
PluginClass::ClassDescC* get_opengl_device_desc();
