#pragma once
// Class identifiers of the importers and effects built into the program.
#include "registry/ClassIdentC.h"

static const ClassIdentC CID_JPG_IMPORT(0x12C4AA06, 0xEA423B32);
static const ClassIdentC CID_PNG_IMPORT(0x12C4AA04, 0xEA423B31);
static const ClassIdentC CID_X_IMAGE(0x18DA039D, 0xA74B471F);
static const ClassIdentC CID_ROTO_SPHERE(0x28DA139D, 0xA12B471F);
static const ClassIdentC CID_ROTO_BOX(0x28DA139D, 0xA74B471F);
