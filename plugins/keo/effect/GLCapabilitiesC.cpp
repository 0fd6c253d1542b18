/*
 * Records which versions from 1.2 to 1.4, and which OpenGL and window-system extensions from fixed
 * name tables, the current context offers, in one shared GLCapabilitiesC reached through
 * gl_capabilities(). load reads the driver's version and extension strings and hands them to
 * load_from_strings, which sets each flag by finding its name as a whole word of the matching
 * string. load_gl_capabilities calls load until one call finds a current context, then keeps
 * answering true without asking again. The has_ functions map a name back to its table position
 * and read that flag.
 */
#include "effect/GLCapabilitiesC.h"

#include "DynamicLibrary.h"

#include <EGL/egl.h>
#include <GL/gl.h>
#include <GL/glx.h>
#include <cstring>

namespace {

// Position i is the flag gl_extensions[i] that load_from_strings sets and has_gl_extension reads,
// so inserting a name moves every flag after it.
const char* const GL_NAMES[GLCapabilitiesC::GL_EXTENSION_COUNT] = {
    "GL_ARB_depth_texture", "GL_ARB_fragment_program", "GL_ARB_imaging", "GL_ARB_matrix_palette",
    "GL_ARB_multisample", "GL_ARB_multitexture", "GL_ARB_occlusion_query", "GL_ARB_point_parameters",
    "GL_ARB_point_sprite", "GL_ARB_shadow", "GL_ARB_shadow_ambient", "GL_ARB_texture_border_clamp",
    "GL_ARB_texture_compression", "GL_ARB_texture_cube_map", "GL_ARB_texture_env_add",
    "GL_ARB_texture_env_combine", "GL_ARB_texture_env_crossbar", "GL_ARB_texture_env_dot3",
    "GL_ARB_texture_mirrored_repeat", "GL_ARB_texture_non_power_of_two", "GL_ARB_transpose_matrix",
    "GL_ARB_vertex_blend", "GL_ARB_vertex_buffer_object", "GL_ARB_vertex_program", "GL_ARB_window_pos",
    "GL_EXT_abgr", "GL_EXT_bgra", "GL_EXT_blend_color", "GL_EXT_blend_func_separate", "GL_EXT_blend_minmax",
    "GL_EXT_blend_subtract", "GL_EXT_compiled_vertex_array", "GL_EXT_draw_range_elements", "GL_EXT_fog_coord",
    "GL_EXT_multi_draw_arrays", "GL_EXT_packed_pixels", "GL_EXT_paletted_texture", "GL_EXT_point_parameters",
    "GL_EXT_rescale_normal", "GL_EXT_secondary_color", "GL_EXT_separate_specular_color", "GL_EXT_shadow_funcs",
    "GL_EXT_shared_texture_palette", "GL_EXT_stencil_two_side", "GL_EXT_stencil_wrap", "GL_EXT_texture3D",
    "GL_EXT_texture_compression_s3tc", "GL_EXT_texture_cube_map", "GL_EXT_texture_edge_clamp",
    "GL_EXT_texture_env_add", "GL_EXT_texture_env_combine", "GL_EXT_texture_env_dot3",
    "GL_EXT_texture_filter_anisotropic", "GL_EXT_texture_lod_bias", "GL_EXT_texture_object",
    "GL_EXT_texture_rectangle", "GL_EXT_vertex_array", "GL_EXT_vertex_shader", "GL_ATI_element_array",
    "GL_ATI_envmap_bumpmap", "GL_ATI_fragment_shader", "GL_ATI_pn_triangles", "GL_ATI_separate_stencil",
    "GL_ATI_texture_mirror_once", "GL_ATI_vertex_array_object", "GL_ATI_vertex_streams",
    "GL_ATIX_point_sprites", "GL_ATIX_texture_env_route", "GL_HP_occlusion_test", "GL_NV_blend_square",
    "GL_NV_fence", "GL_NV_fog_distance", "GL_NV_occlusion_query", "GL_NV_register_combiners",
    "GL_NV_texgen_reflection", "GL_NV_texture_rectangle", "GL_NV_texture_shader", "GL_NV_vertex_array_range",
    "GL_NV_vertex_program", "GL_SGIS_generate_mipmap", "GL_SGIS_texture_lod", "GL_SGIX_depth_texture",
    "GL_SGIX_shadow",
};

// Position i is the flag ws_extensions[i], as for GL_NAMES.
const char* const WS_NAMES[GLCapabilitiesC::WS_EXTENSION_COUNT] = {
    "WGL_ARB_buffer_region", "WGL_ARB_make_current_read", "WGL_ARB_multisample",
    "WGL_ARB_pbuffer",       "WGL_ARB_pixel_format",      "WGL_ARB_render_texture",
    "WGL_EXT_swap_control",  "WGL_NV_render_depth_texture", "WGL_NV_render_texture_rectangle",
};

// g_loaded turns true only after a load that found a version string, and nothing here sets it
// back.
GLCapabilitiesC g_capabilities;
bool g_loaded = false;

// The extension string of the window-system layer whose context is current.
const char* window_system_extensions()
{
  // EGL is asked first, so when both an EGL and a GLX context are current the EGL string is used;
  // the answer is null when neither layer has a current context with a display.
  if (eglGetCurrentContext() != EGL_NO_CONTEXT) {
    EGLDisplay display = eglGetCurrentDisplay();
    if (display != EGL_NO_DISPLAY)
      return eglQueryString(display, EGL_EXTENSIONS);
  }
  if (glXGetCurrentContext()) {
    Display* display = glXGetCurrentDisplay();
    if (display)
      return glXQueryExtensionsString(display, DefaultScreen(display));
  }
  return nullptr;
}

} // namespace

const char* GLCapabilitiesC::gl_extension_name(int index)
{
  return index >= 0 && index < GL_EXTENSION_COUNT ? GL_NAMES[index] : nullptr;
}

const char* GLCapabilitiesC::ws_extension_name(int index)
{
  return index >= 0 && index < WS_EXTENSION_COUNT ? WS_NAMES[index] : nullptr;
}

void GLCapabilitiesC::parse_version(const char* version, uint8_t& v12, uint8_t& v13, uint8_t& v14)
{
  v12 = v13 = v14 = 0;
  if (!version)
    return;
  // Versions from 2.0 on include everything of 1.4.
  if (version[0] >= '2' && version[0] <= '9') {
    v12 = v13 = v14 = 1;
    return;
  }
  // The first "1." anywhere in the string decides: "1.3.1" gives 1.2 and 1.3 but not 1.4, "1.5" or
  // above gives all three, and "1.1" gives none.
  const char* one = strstr(version, "1.");
  if (!one)
    return;
  const char c = one[2];
  if (c > '3') {
    v12 = v13 = v14 = 1;
  } else if (c == '3') {
    v12 = v13 = 1;
  } else if (c == '2') {
    v12 = 1;
  }
}

bool GLCapabilitiesC::has_word(const char* list, const char* name)
{
  // A name holding a space can never be one word of the list, and an empty name would match
  // everywhere.
  if (!list || !name || !*name || strchr(name, ' '))
    return false;
  const size_t length = strlen(name);
  const char* start = list;
  for (;;) {
    const char* at = strstr(start, name);
    if (!at)
      return false;
    const char* end = at + length;
    // Only whole words count: in "GL_ARB_shadow_ambient GL_ARB_shadow" the first hit of
    // GL_ARB_shadow ends at '_', so the search resumes at that hit's end and accepts the second,
    // which has a space before it and the string's end after it.
    if ((at == list || at[-1] == ' ') && (*end == ' ' || *end == '\0'))
      return true;
    start = end;
  }
}

void GLCapabilitiesC::load_from_strings(const char* version, const char* extensions, const char* ws)
{
  failed = 0;
  parse_version(version, gl12, gl13, gl14);
  // With no version string every flag is cleared, even when an extension string was given.
  for (int i = 0; i < GL_EXTENSION_COUNT; ++i)
    gl_extensions[i] = version && has_word(extensions, GL_NAMES[i]) ? 1 : 0;
  for (int i = 0; i < WS_EXTENSION_COUNT; ++i)
    ws_extensions[i] = version && has_word(ws, WS_NAMES[i]) ? 1 : 0;
}

int GLCapabilitiesC::load()
{
  // Without the OpenGL library loaded no context is current: nothing to ask (asking would
  // load it into programs that only read documents).
  const char* version =
      opengl_library_is_loaded() ? reinterpret_cast<const char*>(glGetString(GL_VERSION)) : nullptr;
  const char* extensions = version ? reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)) : nullptr;
  load_from_strings(version, extensions, version ? window_system_extensions() : nullptr);
  // No entry points are fetched, so nothing can be missing; without a current context
  // there is nothing to record yet, and a later call tries again.
  failed = version ? 0 : 1;
  return failed;
}

bool GLCapabilitiesC::has_gl_extension(const char* name) const
{
  for (int i = 0; i < GL_EXTENSION_COUNT; ++i) {
    // Only an exact table name is looked up; a null or unknown name answers false.
    if (name && strcmp(name, GL_NAMES[i]) == 0)
      return gl_extensions[i] != 0;
  }
  return false;
}

bool GLCapabilitiesC::has_ws_extension(const char* name) const
{
  for (int i = 0; i < WS_EXTENSION_COUNT; ++i) {
    if (name && strcmp(name, WS_NAMES[i]) == 0)
      return ws_extensions[i] != 0;
  }
  return false;
}

GLCapabilitiesC& gl_capabilities()
{
  return g_capabilities;
}

bool gl_capabilities_loaded()
{
  return g_loaded;
}

bool load_gl_capabilities()
{
  // Only a success is kept, so a load made before any context is current is simply tried again on
  // the next call.
  if (!g_loaded)
    g_loaded = g_capabilities.load() == 0;
  return g_loaded;
}
