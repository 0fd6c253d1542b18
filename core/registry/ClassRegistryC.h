#pragma once
// ClassRegistryC: the classes that can be created by identifier while a document is read,
// built-in ones (registered by the program) and those of plug-in modules loaded from a
// directory. Owns the loaded modules; descriptors are borrowed from their modules.
// The registry must outlive every object created through it: destroying it unloads the
// modules.
#include "registry/ClassIdentC.h"

#include <string>
#include <vector>

class ObjectRootC;
class PluginModuleC;
namespace PluginClass {
class ClassDescC;
}

class ClassRegistryC {
public:
  ClassRegistryC();
  ClassRegistryC(const ClassRegistryC&) = delete;
  ClassRegistryC& operator=(const ClassRegistryC&) = delete;

  // Virtual operation order is part of the plug-in module interface; do not reorder.
  virtual ~ClassRegistryC();
  // Loads every "*.dat" module of the directory (sorted by name) and registers its classes.
  virtual void load_plugins(const char* directory);
  // Appends a built-in class (module name "<internal>"); duplicates are not checked.
  virtual void register_class(PluginClass::ClassDescC* descriptor);
  // A new object of the first registered class with this identifier, or null.
  virtual ObjectRootC* create_object(const ClassIdentC& id);
  virtual int get_class_count();
  virtual PluginClass::ClassDescC* find_class(const ClassIdentC& id);
  virtual PluginClass::ClassDescC* get_class(int index);
  virtual const char* get_module_name(int index);

private:
  struct Entry {
    PluginClass::ClassDescC* descriptor;
    std::string module_name;
  };
  std::vector<PluginModuleC*> m_modules;
  std::vector<Entry> m_entries;
};
