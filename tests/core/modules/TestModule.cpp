// A plug-in module for the registry tests. Compile-time switches make the broken variants:
//   MODULE_MANGLED        export C++ (mangled) names instead of plain ones
//   MODULE_VERSION=n      answer n from get_api_version
//   MODULE_SKIP_COUNT, MODULE_SKIP_VERSION, MODULE_SKIP_NAME, MODULE_SKIP_CLASSDESC
//                         leave that entry point out
//   MODULE_CLASS_B=n      second word of the identifiers of the module's classes
#include "persist/ObjectRootC.h"
#include "registry/PluginApi.h"
#include "registry/TableClassDescC.h"
#include "registry/WellKnownIds.h"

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

struct TestDescC : TableClassDescC<TestObjectC> {
  TestDescC(const char* name, uint32_t a)
      : TableClassDescC<TestObjectC>({CLASS_TYPE_EFFECT, ClassIdentC(a, MODULE_CLASS_B), SC_EFFECT, name, name,
                                      "Kolvane tests", "", "", "", 0, {}, 0, {}})
  {
  }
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
