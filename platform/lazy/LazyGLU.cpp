// The entry points of the OpenGL utility library (libGLU.so.1) that Kolvane calls, opened on first use.
#include "LazyEntryPoints.h"

#include <GL/glu.h>

#define LAZY_LIBRARY "libGLU.so.1"

LAZY_ENTRY(1, gluDeleteQuadric)
LAZY_ENTRY(1, gluErrorString)
LAZY_ENTRY(0, gluNewQuadric)
LAZY_ENTRY(4, gluOrtho2D)
LAZY_ENTRY(2, gluQuadricDrawStyle)
LAZY_ENTRY(2, gluQuadricNormals)
LAZY_ENTRY(2, gluQuadricOrientation)
LAZY_ENTRY(2, gluQuadricTexture)
LAZY_ENTRY(4, gluSphere)
