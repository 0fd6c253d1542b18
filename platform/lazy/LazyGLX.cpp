// The entry points of GLX (libGLX.so.0) that Kolvane calls, opened on first use.
#include "LazyEntryPoints.h"

#include <GL/glx.h>

#define LAZY_LIBRARY "libGLX.so.0"

LAZY_ENTRY(0, glXGetCurrentContext)
LAZY_ENTRY(0, glXGetCurrentDisplay)
LAZY_ENTRY(2, glXQueryExtensionsString)
