#pragma once
// The class descriptor of the OpenGL device driver (class type 3): a single static
// TableClassDescC, owned by the program; the registry and the program's exported module
// entry point only point to it. create_instance answers a new OpenGLDeviceC that the
// caller owns.
// Threads: registered on the main thread at start-up; read-only afterwards.
#include "registry/ClassDescC.h"

// The program's one descriptor of the driver, for registering and exporting it.
PluginClass::ClassDescC* get_opengl_device_desc();
