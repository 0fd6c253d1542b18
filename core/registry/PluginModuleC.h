#pragma once
// PluginModuleC: one loaded plug-in module and its four bound entry points.
// The destructor unloads the library; every object the module made must be released first.
#include "registry/PluginApi.h"

class PluginModuleC {
public:
  PluginModuleC();
  PluginModuleC(const PluginModuleC&) = delete;
  PluginModuleC& operator=(const PluginModuleC&) = delete;
  // Virtual operation order is part of the plug-in module interface; do not reorder.
  virtual ~PluginModuleC();

  // Loads the library and binds count, API version, module name and descriptor function,
  // in that order. The first one that cannot be bound unloads the library, writes its
  // "DLL_IFACE: ..." text to the debug output and makes load answer false.
  bool load(const char* file_name);

  int get_classdesc_count() const { return m_count ? m_count() : 0; }
  PluginClass::ClassDescC* get_classdesc(int index) const { return m_classdesc ? m_classdesc(index) : nullptr; }
  int get_api_version() const { return m_api_version ? m_api_version() : 0; }
  const char* get_dll_name() const { return m_dll_name ? m_dll_name() : nullptr; }

private:
  void unload();

  void* m_library;
  GetClassDescCountFn m_count;
  GetClassDescFn m_classdesc;
  GetApiVersionFn m_api_version;
  GetDllNameFn m_dll_name;
};
