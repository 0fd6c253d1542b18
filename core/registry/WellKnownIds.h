#pragma once
// Identifier constants shared by the program and plug-in modules. Each translation unit
// holds its own copy; identifiers compare by value.
#include "registry/ClassIdentC.h"

static const ClassIdentC CID_NONE(0, 0);
static const SuperClassIdent SC_NONE(0);

static const SuperClassIdent SC_EFFECT(0x1000000);
static const SuperClassIdent SC_IMPORT(0x2000000);
static const SuperClassIdent SC_IMAGE(0x2000001);
static const SuperClassIdent SC_IMAGE_MAP(0x2020305);
static const SuperClassIdent SC_GRAPHICS_DEVICE(0x3000001);
static const SuperClassIdent SC_VIEWPORT(0x3000002);
static const SuperClassIdent SC_GUI_DRAW(0x3000003);
static const SuperClassIdent SC_BUFFER(0x3000004);

static const ClassIdentC CID_OPENGL_DEVICE(0, 10000);
static const ClassIdentC CID_OPENGL_VIEWPORT(0, 10001);
static const ClassIdentC CID_OPENGL_GUI_DRAW(0, 10002);
static const ClassIdentC CID_OPENGL_BUFFER(0, 10003);
static const ClassIdentC CID_SCENE_EFFECT(0, 10);
static const ClassIdentC CID_SCENE_IMPORT(0, 11);
static const ClassIdentC CID_SCENE_TO_IMAGE(0, 12);
