// The entry points of EGL (libEGL.so.1) that Kolvane calls, opened on first use.
#include "LazyEntryPoints.h"

#include <EGL/egl.h>

#define LAZY_LIBRARY "libEGL.so.1"

LAZY_ENTRY(0, eglGetCurrentContext)
LAZY_ENTRY(0, eglGetCurrentDisplay)
LAZY_ENTRY(2, eglQueryString)
