/*
 * Builds and runs an offscreen render target. init creates a context on the device's window that
 * shares with the main one, then a framebuffer with colour and depth-stencil renderbuffers and, in
 * texture mode, a texture. activate makes that context and framebuffer current, flush copies the
 * picture into the texture or only flushes, and read_pixels reads the colour attachment. Buffer
 * and device keep each other registered through attach_buffer and detach_buffer; the device's
 * window teardown calls lose_surface, whose recorded size lets the next activate rebuild.
 * Temporary context switches go through CurrentContextScope, so the caller's context comes back.
 */
#include "OpenGLBufferC.h"

#include "DebugOutput.h"
#include "FramebufferApiC.h"
#include "OpenGLDeviceC.h"
#include "OpenGLViewportC.h"

#include <SDL.h>
#include <GL/gl.h>
#include <GL/glu.h>

#include <vector>

namespace {

// Makes a context current for the lifetime of the object and then restores the one
// that was current before.
class CurrentContextScope {
public:
  // The current window and context are saved before the switch; ok reports whether the switch
  // worked, and the saved pair is restored on destruction either way.
  CurrentContextScope(void* window, void* context)
      : m_window(SDL_GL_GetCurrentWindow()), m_context(SDL_GL_GetCurrentContext()),
        m_ok(SDL_GL_MakeCurrent(static_cast<SDL_Window*>(window), context) == 0)
  {
  }
  ~CurrentContextScope()
  {
    if (m_context)
      SDL_GL_MakeCurrent(m_window, m_context);
  }
  // Leaves the scope's context current (the previous one is lost, e.g. deleted).
  void forget_previous(void* context)
  {
    if (m_context == context)
      m_context = nullptr;
  }
  bool ok() const { return m_ok; }

private:
  SDL_Window* m_window;
  SDL_GLContext m_context;
  bool m_ok;
};

} // namespace

// The buffer starts without a surface until init succeeds; registering with the device lets the
// device's window teardown reach it.
OpenGLBufferC::OpenGLBufferC(OpenGLDeviceC* device)
    : m_device(device), m_viewport(new OpenGLViewportC()), m_context(nullptr), m_framebuffer(0),
      m_colour_renderbuffer(0), m_depth_renderbuffer(0), m_mode(0), m_texture(0), m_lost(false),
      m_lost_width(0), m_lost_height(0)
{
  m_state = DEVICE_STATE_NO_SURFACE;
  if (m_device)
    m_device->attach_buffer(this);
}

// The GL objects are released while the device is still attached, because release_surface needs
// the device's window to make the context current.
OpenGLBufferC::~OpenGLBufferC()
{
  release_surface();
  if (m_device)
    m_device->detach_buffer(this);
  release_object(m_viewport);
}

ObjectRootC* OpenGLBufferC::create()
{
  return new OpenGLBufferC(m_device);
}

ClassIdentC OpenGLBufferC::get_class_id()
{
  return CID_OPENGL_BUFFER;
}

const char* OpenGLBufferC::get_class_name()
{
  return "OpenGLBuffer";
}

DeviceFacetC* OpenGLBufferC::get_interface(SuperClassIdent super_class)
{
  if (super_class == SC_VIEWPORT)
    return m_viewport;
  return nullptr;
}

void OpenGLBufferC::set_device(GraphicsDriverC* device)
{
  // Any driver that is not the OpenGL device counts as none, so the buffer is left without a
  // device.
  OpenGLDeviceC* opengl = nullptr;
  if (device && device->get_class_id() == CID_OPENGL_DEVICE)
    opengl = static_cast<OpenGLDeviceC*>(device);
  if (opengl == m_device)
    return;
  // The surface belongs to the old device's window.
  release_surface();
  // A lost surface belonged to the old window as well, so it is not rebuilt for the new device.
  m_lost = false;
  if (m_device)
    m_device->detach_buffer(this);
  m_device = opengl;
  if (m_device)
    m_device->attach_buffer(this);
}

void OpenGLBufferC::report_gl_error(const char* step)
{
  const GLenum error = glGetError();
  if (error != GL_NO_ERROR) {
    const GLubyte* text = gluErrorString(error);
    debug_print("%s %s\n", step, text ? reinterpret_cast<const char*>(text) : "unknown error");
  }
}

void OpenGLBufferC::release_surface()
{
  // Objects can be deleted only with their context current, and that needs the device's window;
  // without a window, only the context itself is deleted.
  if (m_context) {
    void* window = m_device ? m_device->get_hwnd() : nullptr;
    SDL_GLContext current = SDL_GL_GetCurrentContext();
    if (window) {
      CurrentContextScope scope(window, m_context);
      if (scope.ok()) {
        if (m_framebuffer)
          FramebufferApiC::delete_framebuffers(1, &m_framebuffer);
        if (m_colour_renderbuffer)
          FramebufferApiC::delete_renderbuffers(1, &m_colour_renderbuffer);
        if (m_depth_renderbuffer)
          FramebufferApiC::delete_renderbuffers(1, &m_depth_renderbuffer);
        if (m_texture)
          glDeleteTextures(1, &m_texture);
      }
      // When this context was current before, the scope must not restore it once it is deleted, so
      // the thread is left with no context current.
      if (current == m_context) {
        scope.forget_previous(m_context);
        SDL_GL_MakeCurrent(nullptr, nullptr);
      }
    } else if (current == m_context) {
      SDL_GL_MakeCurrent(nullptr, nullptr);
    }
    SDL_GL_DeleteContext(m_context);
  }
  m_context = nullptr;
  m_framebuffer = 0;
  m_colour_renderbuffer = 0;
  m_depth_renderbuffer = 0;
  m_texture = 0;
  m_state = DEVICE_STATE_NO_SURFACE;
}

// The viewport's size is recorded so activate can rebuild at the same size; a buffer that has no
// surface is not marked lost.
void OpenGLBufferC::lose_surface()
{
  if (!m_context)
    return;
  release_surface();
  m_lost = true;
  m_lost_width = m_viewport->get_width();
  m_lost_height = m_viewport->get_height();
}

bool OpenGLBufferC::init(int mode, int width, int height)
{
  m_state = DEVICE_STATE_NO_SURFACE;
  m_lost = false;
  // init needs a device that has both a window and its own context.
  if (!m_device || !m_device->get_hwnd() || !m_device->get_glrc())
    return false;
  release_surface();
  // The device's context is made current so the framebuffer functions load and the size limits are
  // queried on that window.
  m_device->activate();
  if (!FramebufferApiC::load()) {
    debug_output("OpenGLBufferC::init() [extensions missing]\n");
    return false;
  }
  GLint max_texture = 0;
  GLint max_renderbuffer = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_texture);
  glGetIntegerv(KV_GL_MAX_RENDERBUFFER_SIZE, &max_renderbuffer);
  // The size must fit both limits, e.g. with a texture limit of 8192 and a renderbuffer limit of
  // 4096, 5000 x 100 fails.
  if (width <= 0 || height <= 0 || width > max_texture || height > max_texture || width > max_renderbuffer ||
      height > max_renderbuffer) {
    debug_print("OpenGLBufferC::init() [bad size] %d x %d\n", width, height);
    return false;
  }

  void* window = m_device->get_hwnd();
  // On success create_shared_context leaves the new context current, so the caller's pair is saved
  // here and put back once the framebuffer is built or found incomplete.
  SDL_Window* previous_window = SDL_GL_GetCurrentWindow();
  SDL_GLContext previous_context = SDL_GL_GetCurrentContext();
  m_context = OpenGLDeviceC::create_shared_context(window);
  if (!m_context) {
    debug_output("OpenGLBufferC::init() [context]\n");
    return false;
  }
  // The new context is current: build the framebuffer in it.
  glBindTexture(GL_TEXTURE_2D, 0);
  glBindTexture(GL_TEXTURE_1D, 0);
  FramebufferApiC::gen_framebuffers(1, &m_framebuffer);
  FramebufferApiC::bind_framebuffer(KV_GL_FRAMEBUFFER, m_framebuffer);
  if (mode == BUFFER_MODE_TEXTURE) {
    glGenTextures(1, &m_texture);
    glBindTexture(GL_TEXTURE_2D, m_texture);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    // Transparent black until the first flush copies a picture in.
    const std::vector<unsigned char> zero(static_cast<size_t>(width) * static_cast<size_t>(height) * 4u, 0);
    // The zero buffer holds width x height x 4 bytes, e.g. 640 x 480 gives 1,228,800, with no row
    // padding, which alignment 1 matches.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, KV_GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, zero.data());
    glBindTexture(GL_TEXTURE_2D, 0);
  }
  // The picture is drawn into a renderbuffer of its own, never into the texture: effects
  // drawn into this buffer may sample the texture (a nested scene that maps its own
  // picture), which then holds the last flushed picture.
  FramebufferApiC::gen_renderbuffers(1, &m_colour_renderbuffer);
  FramebufferApiC::bind_renderbuffer(KV_GL_RENDERBUFFER, m_colour_renderbuffer);
  FramebufferApiC::renderbuffer_storage(KV_GL_RENDERBUFFER, KV_GL_RGBA8, width, height);
  FramebufferApiC::framebuffer_renderbuffer(KV_GL_FRAMEBUFFER, KV_GL_COLOR_ATTACHMENT0, KV_GL_RENDERBUFFER,
                                            m_colour_renderbuffer);
  // One combined depth-stencil renderbuffer is attached as both the depth attachment and the
  // stencil attachment.
  FramebufferApiC::gen_renderbuffers(1, &m_depth_renderbuffer);
  FramebufferApiC::bind_renderbuffer(KV_GL_RENDERBUFFER, m_depth_renderbuffer);
  FramebufferApiC::renderbuffer_storage(KV_GL_RENDERBUFFER, KV_GL_DEPTH24_STENCIL8, width, height);
  FramebufferApiC::framebuffer_renderbuffer(KV_GL_FRAMEBUFFER, KV_GL_DEPTH_ATTACHMENT, KV_GL_RENDERBUFFER,
                                            m_depth_renderbuffer);
  FramebufferApiC::framebuffer_renderbuffer(KV_GL_FRAMEBUFFER, KV_GL_STENCIL_ATTACHMENT, KV_GL_RENDERBUFFER,
                                            m_depth_renderbuffer);
  FramebufferApiC::bind_renderbuffer(KV_GL_RENDERBUFFER, 0);
  const GLenum status = FramebufferApiC::check_framebuffer_status(KV_GL_FRAMEBUFFER);
  // An incomplete framebuffer first gives the caller's context back, then release_surface deletes
  // the new context and what was built in it.
  if (status != KV_GL_FRAMEBUFFER_COMPLETE) {
    debug_print("OpenGLBufferC::init() [incomplete framebuffer 0x%x]\n", status);
    SDL_GL_MakeCurrent(previous_window, previous_context);
    release_surface();
    return false;
  }
  // Draw and read buffers both name the colour attachment, so drawing, flush's copy and
  // read_pixels all use the renderbuffer.
  glDrawBuffer(KV_GL_COLOR_ATTACHMENT0);
  glReadBuffer(KV_GL_COLOR_ATTACHMENT0);
  glViewport(0, 0, width, height);
  m_viewport->set_window(0, 0, width, height);
  report_gl_error("OpenGLBufferC::init() [done]");
  SDL_GL_MakeCurrent(previous_window, previous_context);
  m_mode = mode;
  m_state = DEVICE_STATE_NORMAL;
  return true;
}

void OpenGLBufferC::activate()
{
  // A surface lost with the device's window is rebuilt as soon as the device has a window again;
  // init clears the lost flag, so a failed rebuild is not tried again, and the checks below then
  // return.
  if (m_lost && m_device && m_device->get_hwnd())
    init(m_mode, m_lost_width, m_lost_height);
  if (!m_context || !m_device || !m_device->get_hwnd())
    return;
  SDL_GL_MakeCurrent(static_cast<SDL_Window*>(m_device->get_hwnd()), m_context);
  glBindTexture(GL_TEXTURE_2D, 0);
  glBindTexture(GL_TEXTURE_1D, 0);
  FramebufferApiC::bind_framebuffer(KV_GL_FRAMEBUFFER, m_framebuffer);
  glViewport(0, 0, m_viewport->get_width(), m_viewport->get_height());
  // Each context has its own matrices, so the viewport's projection is set again in this one.
  m_viewport->restore_projection();
}

bool OpenGLBufferC::flush()
{
  if (!m_context || !m_device || !m_device->get_hwnd())
    return false;
  // The copy runs in the buffer's own context, where its framebuffer is bound, and the caller's
  // context is restored on return.
  CurrentContextScope scope(m_device->get_hwnd(), m_context);
  if (!scope.ok())
    return false;
  if (m_mode == BUFFER_MODE_TEXTURE && m_texture) {
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glBindTexture(GL_TEXTURE_2D, m_texture);
    report_gl_error("OpenGLBufferC::flush() [bind]");
    // The copy starts at the lower-left corner and takes the viewport's width and height, e.g. 640
    // x 480 fills a texture of that size.
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, m_viewport->get_width(), m_viewport->get_height());
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    // Another context will sample the texture: the copy must be complete, not only
    // submitted, before it does.
    glFinish();
    report_gl_error("OpenGLBufferC::flush() [copy]");
  } else {
    glFlush();
  }
  return true;
}

void OpenGLBufferC::bind_texture(GraphicsDriverC* device, int)
{
  // Binds in whatever context is current, which has to share objects with the buffer's; the
  // texture holds the picture of the last flush.
  if (!device || device->get_class_id() != CID_OPENGL_DEVICE || !m_texture)
    return;
  report_gl_error("OpenGLBufferC::bind_texture [has tex ID]");
  glBindTexture(GL_TEXTURE_2D, m_texture);
  report_gl_error("OpenGLBufferC::bind_texture [bind]");
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
}

bool OpenGLBufferC::read_pixels(int format, void* destination)
{
  GLenum gl_format = 0;
  GLenum gl_type = GL_UNSIGNED_BYTE;
  // RGB, RGBA, alpha and stencil read unsigned bytes and depth reads floats; any other format
  // fails before any GL call.
  switch (format) {
  case BUFFER_PIXELS_RGB:
    gl_format = GL_RGB;
    break;
  case BUFFER_PIXELS_RGBA:
    gl_format = GL_RGBA;
    break;
  case BUFFER_PIXELS_ALPHA:
    gl_format = GL_ALPHA;
    break;
  case BUFFER_PIXELS_DEPTH:
    gl_format = GL_DEPTH_COMPONENT;
    gl_type = GL_FLOAT;
    break;
  case BUFFER_PIXELS_STENCIL:
    gl_format = GL_STENCIL_INDEX;
    break;
  default:
    return false;
  }
  if (!destination || !m_context || !m_device || !m_device->get_hwnd())
    return false;
  CurrentContextScope scope(m_device->get_hwnd(), m_context);
  if (!scope.ok())
    return false;
  GLint read_buffer = 0;
  glGetIntegerv(GL_READ_BUFFER, &read_buffer);
  glReadBuffer(KV_GL_COLOR_ATTACHMENT0);
  // The pack state is pushed and set so rows come out with no padding, e.g. an RGB read of 101 x
  // 10 fills exactly 3030 bytes, which destination must hold.
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  glPixelStorei(GL_PACK_SWAP_BYTES, GL_FALSE);
  glPixelStorei(GL_PACK_LSB_FIRST, GL_FALSE);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  glPixelStorei(GL_PACK_SKIP_ROWS, 0);
  glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // Depth and stencil reads come from the depth-stencil renderbuffer; the read buffer choice
  // affects only colour reads.
  glReadPixels(0, 0, m_viewport->get_width(), m_viewport->get_height(), gl_format, gl_type, destination);
  glPopClientAttrib();
  glReadBuffer(static_cast<GLenum>(read_buffer));
  report_gl_error("OpenGLBufferC::read_pixels");
  return true;
}
