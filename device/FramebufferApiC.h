#pragma once
// FramebufferApiC: the framebuffer-object entry points (core or GL_EXT_framebuffer_object)
// looked up once per process through SDL. load() needs a current context and is repeated
// until it succeeds once; without framebuffer objects it answers false every time.
// Threads: the drawing thread, with an OpenGL context current; the entry points, once
// loaded, are read-only.
#include <GL/gl.h>

class FramebufferApiC {
public:
  typedef void (*GenFn)(GLsizei, GLuint*);
  typedef void (*DeleteFn)(GLsizei, const GLuint*);
  typedef void (*BindFn)(GLenum, GLuint);
  typedef GLenum (*CheckFn)(GLenum);
  typedef void (*Texture2DFn)(GLenum, GLenum, GLenum, GLuint, GLint);
  typedef void (*RenderbufferFn)(GLenum, GLenum, GLenum, GLuint);
  typedef void (*StorageFn)(GLenum, GLenum, GLsizei, GLsizei);

  static bool load();
  static bool is_loaded();
  // Whether the entry points are the EXT ones.
  static bool is_ext();

  static GenFn gen_framebuffers;
  static DeleteFn delete_framebuffers;
  static BindFn bind_framebuffer;
  static CheckFn check_framebuffer_status;
  static Texture2DFn framebuffer_texture_2d;
  static RenderbufferFn framebuffer_renderbuffer;
  static GenFn gen_renderbuffers;
  static DeleteFn delete_renderbuffers;
  static BindFn bind_renderbuffer;
  static StorageFn renderbuffer_storage;
};

// Values shared by the core and the EXT framebuffer functions.
static const GLenum KV_GL_FRAMEBUFFER = 0x8D40;
static const GLenum KV_GL_RENDERBUFFER = 0x8D41;
static const GLenum KV_GL_FRAMEBUFFER_COMPLETE = 0x8CD5;
static const GLenum KV_GL_COLOR_ATTACHMENT0 = 0x8CE0;
static const GLenum KV_GL_DEPTH_ATTACHMENT = 0x8D00;
static const GLenum KV_GL_STENCIL_ATTACHMENT = 0x8D20;
static const GLenum KV_GL_DEPTH24_STENCIL8 = 0x88F0;
static const GLenum KV_GL_MAX_RENDERBUFFER_SIZE = 0x84E8;
static const GLenum KV_GL_RGBA8 = 0x8058;
