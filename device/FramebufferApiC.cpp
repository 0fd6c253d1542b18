/*
 * Looks up the ten framebuffer-object entry points through SDL into the class's static pointers,
 * trying the core names first and the EXT-suffixed names second. load needs a current OpenGL
 * context; once it succeeds, the file-level flags make later calls answer true at once and record
 * which set of names was used.
 */
#include "FramebufferApiC.h"

#include <SDL.h>
#include <cstdlib>

FramebufferApiC::GenFn FramebufferApiC::gen_framebuffers = nullptr;
FramebufferApiC::DeleteFn FramebufferApiC::delete_framebuffers = nullptr;
FramebufferApiC::BindFn FramebufferApiC::bind_framebuffer = nullptr;
FramebufferApiC::CheckFn FramebufferApiC::check_framebuffer_status = nullptr;
FramebufferApiC::Texture2DFn FramebufferApiC::framebuffer_texture_2d = nullptr;
FramebufferApiC::RenderbufferFn FramebufferApiC::framebuffer_renderbuffer = nullptr;
FramebufferApiC::GenFn FramebufferApiC::gen_renderbuffers = nullptr;
FramebufferApiC::DeleteFn FramebufferApiC::delete_renderbuffers = nullptr;
FramebufferApiC::BindFn FramebufferApiC::bind_renderbuffer = nullptr;
FramebufferApiC::StorageFn FramebufferApiC::renderbuffer_storage = nullptr;

static bool g_loaded = false;
static bool g_ext = false;

template <class T>
static bool look_up(T& fn, const char* name, const char* suffix)
{
  // The name plus the suffix, e.g. "glGenFramebuffers" with "EXT" gives "glGenFramebuffersEXT"; 64
  // bytes hold the longest name with its suffix.
  char full[64];
  SDL_snprintf(full, sizeof(full), "%s%s", name, suffix);
  fn = reinterpret_cast<T>(SDL_GL_GetProcAddress(full));
  return fn != nullptr;
}

static bool look_up_all(const char* s)
{
  // Every lookup runs even after one fails, because &= does not short-circuit, so the pointers
  // that were found stay set while the result is false.
  bool ok = true;
  ok &= look_up(FramebufferApiC::gen_framebuffers, "glGenFramebuffers", s);
  ok &= look_up(FramebufferApiC::delete_framebuffers, "glDeleteFramebuffers", s);
  ok &= look_up(FramebufferApiC::bind_framebuffer, "glBindFramebuffer", s);
  ok &= look_up(FramebufferApiC::check_framebuffer_status, "glCheckFramebufferStatus", s);
  ok &= look_up(FramebufferApiC::framebuffer_texture_2d, "glFramebufferTexture2D", s);
  ok &= look_up(FramebufferApiC::framebuffer_renderbuffer, "glFramebufferRenderbuffer", s);
  ok &= look_up(FramebufferApiC::gen_renderbuffers, "glGenRenderbuffers", s);
  ok &= look_up(FramebufferApiC::delete_renderbuffers, "glDeleteRenderbuffers", s);
  ok &= look_up(FramebufferApiC::bind_renderbuffer, "glBindRenderbuffer", s);
  ok &= look_up(FramebufferApiC::renderbuffer_storage, "glRenderbufferStorage", s);
  return ok;
}

bool FramebufferApiC::load()
{
  if (g_loaded)
    return true;
  if (!SDL_GL_GetCurrentContext())
    return false;
  const GLubyte* version = glGetString(GL_VERSION);
  // atoi reads the leading major number of the version string, e.g. "3.3.0 ..." gives 3; a null
  // string counts as 0.
  const int major = version ? std::atoi(reinterpret_cast<const char*>(version)) : 0;
  // A lookup by name can succeed for functions the context does not offer, so the
  // version or extension is checked first.
  if ((major >= 3 || SDL_GL_ExtensionSupported("GL_ARB_framebuffer_object")) && look_up_all("")) {
    g_loaded = true;
    g_ext = false;
  } else if (SDL_GL_ExtensionSupported("GL_EXT_framebuffer_object") &&
             SDL_GL_ExtensionSupported("GL_EXT_packed_depth_stencil") && look_up_all("EXT")) {
    g_loaded = true;
    g_ext = true;
  }
  return g_loaded;
}

bool FramebufferApiC::is_loaded()
{
  return g_loaded;
}

bool FramebufferApiC::is_ext()
{
  return g_ext;
}
