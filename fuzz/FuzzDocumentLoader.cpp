// A whole document through the player's loader, with every class the player knows:
// the built-in classes, the classes DemoPlayerC::init registers, and the plug-in modules
// built into this build's module folder (KOLVANE_FUZZ_MODULE_DIR). The document is
// released with the player after each input, so leaks show at once.
#include "FuzzSupport.h"
#include "player/BuiltinClasses.h"
#include "player/DemoPlayerC.h"

#include <climits>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size > (1u << 24))
    return 0;
  // A module stays loaded between inputs through this registry, so that each player's own
  // load of the folder only counts references.
  static ClassRegistryC* const modules = [] {
    ClassRegistryC* registry = new ClassRegistryC();
    registry->load_plugins(KOLVANE_FUZZ_MODULE_DIR);
    return registry;
  }();
  (void)modules;
  DemoPlayerC player;
  register_builtin_classes(player.get_registry());
  // The 3D module (keo.dat) is loaded from the module folder once plugins/keo builds it
  // there; fuzz/CMakeLists.txt makes this target depend on it.
  player.get_registry().load_plugins(KOLVANE_FUZZ_MODULE_DIR);
  player.init(nullptr, false);
  player.load_from_memory(data, static_cast<int>(size));
  return 0;
}
