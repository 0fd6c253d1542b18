// OpenGLDeviceC: the device window's messages. Escape and closing the window post the
// player's quit request; a child window forwards input to its parent.
#include "OpenGLDeviceC.h"

#include "WindowMessages.h"

#include <SDL.h>

void OpenGLDeviceC::post_quit_request()
{
  // One request at a time: closing the window also brings SDL_QUIT, and both must not
  // queue two requests.
  if (!window_message_pending(m_window, DEVICE_QUIT_REQUEST))
    post_window_message(m_window, DEVICE_QUIT_REQUEST);
}

void OpenGLDeviceC::handle_message(const WindowMessage& message)
{
  if (!m_window || message.window != m_window)
    return;
  if (message.posted)
    return; // the quit request and other private messages are for the loop that peeks them
  const bool child = m_type == GRAPHICS_INIT_CHILD;
  switch (message.code) {
  case SDL_WINDOWEVENT:
    if (message.detail == SDL_WINDOWEVENT_SIZE_CHANGED && !child) {
      int w = message.data1;
      int h = message.data2;
      SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(m_window), &w, &h);
      set_size(0, 0, w, h);
    } else if (message.detail == SDL_WINDOWEVENT_CLOSE && !child) {
      post_quit_request();
    }
    break;
  case SDL_QUIT:
    if (!child)
      post_quit_request();
    break;
  case SDL_KEYDOWN:
    if (child)
      forward_window_message(m_parent, message);
    else if (message.detail == SDLK_ESCAPE)
      post_quit_request();
    break;
  case SDL_KEYUP:
  case SDL_MOUSEMOTION:
  case SDL_MOUSEBUTTONDOWN:
  case SDL_MOUSEBUTTONUP:
    if (child)
      forward_window_message(m_parent, message);
    break;
  default:
    break;
  }
}
