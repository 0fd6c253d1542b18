#pragma once
// The attribute groups pushed around drawing that changes OpenGL state freely: every group
// of OpenGL 1.1, the value its headers gave GL_ALL_ATTRIB_BITS (newer headers widen that
// name to all 32 bits). Plain unsigned so that headers without OpenGL can name it.
static const unsigned int OPENGL_ALL_ATTRIB_GROUPS = 0x000FFFFF;
