#pragma once
// PluginClass::ClassDescC: describes one class that can appear in a document. Descriptors
// are static objects owned by the module that defines them; the registry only points to
// them. `create_instance` returns a new object that the caller owns and ends with release.
#include "registry/ClassIdentC.h"

class ObjectRootC;

// Values of get_class_type.
enum ClassType {
  CLASS_TYPE_EFFECT = 1,
  CLASS_TYPE_FILE_IMPORTER = 2,
  CLASS_TYPE_DEVICE_DRIVER = 3,
  CLASS_TYPE_SCENE_TO_IMAGE = 4,
  CLASS_TYPE_SCENE_IMPORTER = 5,
};

namespace PluginClass {

class ClassDescC {
public:
  // Virtual operation order is part of the plug-in module interface; do not reorder.
  virtual ~ClassDescC() {}
  virtual ObjectRootC* create_instance() = 0;
  virtual int get_class_type() = 0;
  virtual ClassIdentC get_class_id() = 0;
  virtual SuperClassIdent get_super_class_id() = 0;
  virtual const char* get_name() = 0;
  virtual const char* get_description() = 0;
  virtual const char* get_author() = 0;
  virtual const char* get_notice() = 0;
  virtual const char* get_url() = 0;
  virtual const char* get_help_filename() = 0;
  virtual int get_extension_count() = 0;
  virtual const char* get_extension(int index) = 0;
  virtual int get_required_device_count() = 0;
  virtual const ClassIdentC& get_required_device(int index) = 0;
};

} // namespace PluginClass

// Whether objects of this class type are importables (file importers and scene importers).
inline bool class_type_is_importable(int type)
{
  return type == CLASS_TYPE_FILE_IMPORTER || type == CLASS_TYPE_SCENE_TO_IMAGE ||
         type == CLASS_TYPE_SCENE_IMPORTER;
}
