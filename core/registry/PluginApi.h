#pragma once
// The plug-in module interface: four functions that every module (and the program, for its
// OpenGL device driver) exports. They are looked up by their C++ (mangled) names first and
// by their plain names second.
#include "registry/ClassDescC.h"

#define KOLVANE_EXPORT __attribute__((visibility("default")))

// Interface version: the plain number 7 (0.7 in the start-up diagnostic, which prints the
// high and low 16 bits); a module is loaded only when get_api_version answers exactly this.
static const int PLUGIN_API_VERSION = 7;

typedef int (*GetClassDescCountFn)();
typedef PluginClass::ClassDescC* (*GetClassDescFn)(int index);
typedef int (*GetApiVersionFn)();
typedef const char* (*GetDllNameFn)();

// Symbol names of the entry points: C++ linkage first, plain second.
static const char* const PLUGIN_SYMBOL_CLASSDESC_COUNT[2] = {"_Z19get_classdesc_countv", "get_classdesc_count"};
static const char* const PLUGIN_SYMBOL_CLASSDESC[2] = {"_Z13get_classdesci", "get_classdesc"};
static const char* const PLUGIN_SYMBOL_API_VERSION[2] = {"_Z15get_api_versionv", "get_api_version"};
static const char* const PLUGIN_SYMBOL_DLL_NAME[2] = {"_Z12get_dll_namev", "get_dll_name"};

// A module declares its entry points with these (plain names, C linkage).
#define KOLVANE_MODULE_ENTRY_POINTS                                                  \
  extern "C" KOLVANE_EXPORT int get_classdesc_count();                               \
  extern "C" KOLVANE_EXPORT PluginClass::ClassDescC* get_classdesc(int index);       \
  extern "C" KOLVANE_EXPORT int get_api_version();                                   \
  extern "C" KOLVANE_EXPORT const char* get_dll_name();
