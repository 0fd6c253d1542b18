// A plug-in module for the registry tests. Compile-time switches make the broken variants:
//   MODULE_MANGLED        export C++ (mangled) names instead of plain ones
//   MODULE_VERSION=n      answer n from get_api_version
//   MODULE_SKIP_COUNT, MODULE_SKIP_VERSION, MODULE_SKIP_NAME, MODULE_SKIP_CLASSDESC
//                         leave that entry point out
//   MODULE_CLASS_B=n      second word of the identifiers of the module's classes
#include "ClassDescC.h"
#include "ObjectRootC.h"
#include "PluginApi.h"
#include "WellKnownIds.h"

#ifndef MODULE_VERSION
#define MODULE_VERSION 7
#endif
#ifndef MODULE_CLASS_B
#define MODULE_CLASS_B 0x5151
#endif

namespace {

class TestObjectC : public ObjectRootC {
public:
  ObjectRootC* create() override { return new TestObjectC(); }
};

class TestDescC : public PluginClass::ClassDescC {
public:
  TestDescC(const char* name, uint32_t a) : m_name(name), m_id(a, MODULE_CLASS_B) {}
  ObjectRootC* create_instance() override { return new TestObjectC(); }
  int get_class_type() override { return CLASS_TYPE_EFFECT; }
  ClassIdentC get_class_id() override { return m_id; }
  SuperClassIdent get_super_class_id() override { return SC_EFFECT; }
  const char* get_name() override { return m_name; }
  const char* get_description() override { return m_name; }
  const char* get_author() override { return "Kolvane tests"; }
  const char* get_notice() override { return ""; }
  const char* get_url() override { return ""; }
  const char* get_help_filename() override { return ""; }
  int get_extension_count() override { return 0; }
  const char* get_extension(int) override { return nullptr; }
  int get_required_device_count() override { return 0; }
  const ClassIdentC& get_required_device(int) override { return CID_NONE; }

private:
  const char* m_name;
  ClassIdentC m_id;
};

TestDescC g_first("Test Alpha", 1);
TestDescC g_third("Test Gamma", 3);

} // namespace

#ifdef MODULE_MANGLED
#define ENTRY KOLVANE_EXPORT
#else
#define ENTRY extern "C" KOLVANE_EXPORT
#endif

#ifndef MODULE_SKIP_COUNT
ENTRY int get_classdesc_count()
{
  return 3;
}
#endif

#ifndef MODULE_SKIP_CLASSDESC
// Index 1 answers null on purpose: it must add no entry.
ENTRY PluginClass::ClassDescC* get_classdesc(int index)
{
  if (index == 0)
    return &g_first;
  if (index == 2)
    return &g_third;
  return nullptr;
}
#endif

#ifndef MODULE_SKIP_VERSION
ENTRY int get_api_version()
{
  return MODULE_VERSION;
}
#endif

#ifndef MODULE_SKIP_NAME
ENTRY const char* get_dll_name()
{
  return "test.dat - registry test module";
}
#endif
