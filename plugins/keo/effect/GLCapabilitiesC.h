#pragma once
// GLCapabilitiesC: which OpenGL versions and extensions the current rendering context
// offers, recorded once per module by the scene player's initialisation. Only presence
// flags are kept: the module's drawing uses OpenGL 1.1 functions linked directly.
// The window-system extensions are looked up in the string of the GL window layer in use
// (EGL or GLX); with neither, none is present.
#include <cstdint>

class GLCapabilitiesC {
public:
  static const int GL_EXTENSION_COUNT = 83;
  static const int WS_EXTENSION_COUNT = 9;

  // The names whose presence is recorded.
  static const char* gl_extension_name(int index);
  static const char* ws_extension_name(int index);

  // Version flags of a GL_VERSION string: 1.2 / 1.3 / 1.4 available. A "1.x" version sets
  // the flags up to its minor number (x > 3 sets all three); a major version of 2 or more
  // sets all three.
  static void parse_version(const char* version, uint8_t& gl12, uint8_t& gl13, uint8_t& gl14);
  // Whether `name` is a whole blank-separated word of `list` (an empty name, or one with a
  // blank, never is).
  static bool has_word(const char* list, const char* name);

  // Records the flags of the current context; answers the failure flag (0: loaded, 1: no
  // current context).
  int load();
  // Fills the flags from given strings (the window-system string may be null).
  void load_from_strings(const char* version, const char* extensions, const char* ws_extensions);

  bool has_gl_extension(const char* name) const;
  bool has_ws_extension(const char* name) const;

  uint8_t gl12 = 0;
  uint8_t gl13 = 0;
  uint8_t gl14 = 0;
  uint8_t gl_extensions[GL_EXTENSION_COUNT] = {};
  uint8_t ws_extensions[WS_EXTENSION_COUNT] = {};
  uint8_t failed = 0;
};

// The module's capability table.
GLCapabilitiesC& gl_capabilities();
// Loads the table while it is not loaded yet (the scene player's initialisation); answers
// whether it is loaded.
bool load_gl_capabilities();
// Whether the table was loaded successfully since the module was loaded.
bool gl_capabilities_loaded();
