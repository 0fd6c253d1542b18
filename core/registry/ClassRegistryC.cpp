/*
 * Keeps a list of class descriptors, each with the name of the module file it came from, and owns
 * the plug-in modules that supply them. load_plugins opens each module in a directory, checks its
 * interface version and appends its descriptors. register_class appends built-in descriptors.
 * Look-ups by identifier scan the list in order, so the first registration of an identifier wins.
 */
#include "registry/ClassRegistryC.h"

#include "CurrentDirectory.h"
#include "DebugOutput.h"
#include "DirectoryListing.h"
#include "registry/ClassDescC.h"
#include "registry/PluginModuleC.h"

#include <climits>

ClassRegistryC::ClassRegistryC() {}

ClassRegistryC::~ClassRegistryC()
{
  // Entries point into the modules; drop them before the modules are unloaded.
  m_entries.clear();
  for (PluginModuleC* module : m_modules)
    delete module;
  m_modules.clear();
}

void ClassRegistryC::load_plugins(const char* directory)
{
  char previous[PATH_MAX];
  // Modules are opened by bare name from the changed directory; the old directory is put back only
  // if it could be read first.
  bool restore = get_current_directory(previous, sizeof(previous));
  if (!directory || !set_current_directory(directory))
    return;

  for (const std::string& name : list_directory(".", "*.dat")) {
    debug_print("Loading plugin %s...\n", name.c_str());
    PluginModuleC* module = new PluginModuleC();
    if (!module->load(name.c_str())) {
      debug_output("Failed.\n");
      delete module;
      continue;
    }
    int version = module->get_api_version();
    debug_print("API version: %d.%d\n", (version >> 16) & 0xffff, version & 0xffff);
    // A module answering any other version is deleted, which unloads it before any of its
    // descriptors are kept.
    if (version != PLUGIN_API_VERSION) {
      debug_output("Failed.\n");
      delete module;
      continue;
    }
    int count = module->get_classdesc_count();
    debug_print("%d classes\n", count);
    for (int i = 0; i < count; ++i) {
      PluginClass::ClassDescC* descriptor = module->get_classdesc(i);
      // Null descriptors are skipped and take no registry index.
      if (!descriptor)
        continue;
      debug_print(" * %s\n", descriptor->get_name());
      m_entries.push_back(Entry{descriptor, name});
    }
    // The module is kept even when it gives no classes, so it stays loaded until the registry is
    // destroyed.
    m_modules.push_back(module);
  }

  if (restore)
    set_current_directory(previous);
}

void ClassRegistryC::register_class(PluginClass::ClassDescC* descriptor)
{
  if (descriptor)
    m_entries.push_back(Entry{descriptor, "<internal>"});
}

ObjectRootC* ClassRegistryC::create_object(const ClassIdentC& id)
{
  PluginClass::ClassDescC* descriptor = find_class(id);
  return descriptor ? descriptor->create_instance() : nullptr;
}

int ClassRegistryC::get_class_count()
{
  return static_cast<int>(m_entries.size());
}

PluginClass::ClassDescC* ClassRegistryC::find_class(const ClassIdentC& id)
{
  for (const Entry& entry : m_entries) {
    if (entry.descriptor->get_class_id() == id)
      return entry.descriptor;
  }
  return nullptr;
}

PluginClass::ClassDescC* ClassRegistryC::get_class(int index)
{
  // A negative or too large index answers null.
  if (index < 0 || index >= get_class_count())
    return nullptr;
  return m_entries[index].descriptor;
}

const char* ClassRegistryC::get_module_name(int index)
{
  if (index < 0 || index >= get_class_count())
    return nullptr;
  return m_entries[index].module_name.c_str();
}
