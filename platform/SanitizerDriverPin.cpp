// Linked into the programs of the sanitizer build only (tests, the player, kvtool). SDL and EGL unload Mesa's driver
// libraries when the last context goes, and the leak checker then finds the memory those
// libraries keep for the process's life, with no module left to name it. Keeping them
// loaded until exit makes that memory reachable again, so leak reports show our own leaks.
#include <dlfcn.h>

namespace {

struct PinGraphicsDrivers {
  PinGraphicsDrivers()
  {
    const char* libraries[] = {"libEGL.so.1", "libEGL_mesa.so.0", "libGLX_mesa.so.0", "libgbm.so.1",
                               "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"};
    for (const char* library : libraries)
      dlopen(library, RTLD_NOW | RTLD_NODELETE | RTLD_GLOBAL);
  }
};

PinGraphicsDrivers pin;

} // namespace
