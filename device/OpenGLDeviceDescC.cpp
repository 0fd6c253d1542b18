#include "OpenGLDeviceDescC.h"

#include "OpenGLDeviceC.h"
#include "WellKnownIds.h"

ObjectRootC* OpenGLDeviceDescC::create_instance()
{
  return new OpenGLDeviceC();
}

int OpenGLDeviceDescC::get_class_type()
{
  return CLASS_TYPE_DEVICE_DRIVER;
}

ClassIdentC OpenGLDeviceDescC::get_class_id()
{
  return CID_OPENGL_DEVICE;
}

SuperClassIdent OpenGLDeviceDescC::get_super_class_id()
{
  return SC_GRAPHICS_DEVICE;
}

const char* OpenGLDeviceDescC::get_name()
{
  return "OpenGL Device Driver";
}

const char* OpenGLDeviceDescC::get_description()
{
  return "OpenGL Device Driver";
}

const char* OpenGLDeviceDescC::get_author()
{
  return "Kolvane";
}

const char* OpenGLDeviceDescC::get_notice()
{
  return "";
}

const char* OpenGLDeviceDescC::get_url()
{
  return "";
}

const char* OpenGLDeviceDescC::get_help_filename()
{
  return "res://OpenGLDeviceHelp.html";
}

int OpenGLDeviceDescC::get_extension_count()
{
  return 0;
}

const char* OpenGLDeviceDescC::get_extension(int)
{
  return nullptr;
}

int OpenGLDeviceDescC::get_required_device_count()
{
  return 0;
}

const ClassIdentC& OpenGLDeviceDescC::get_required_device(int)
{
  static const ClassIdentC none = CID_NONE;
  return none;
}

PluginClass::ClassDescC* get_opengl_device_desc()
{
  static OpenGLDeviceDescC desc;
  return &desc;
}
