// The entry points of SDL (libSDL2-2.0.so.0) that Kolvane calls, opened on first use.
#include "LazyEntryPoints.h"

#include <SDL.h>

#include <cstdarg>

// Each entry below looks its function up in this library file through lazy_library_symbol on its
// first call and keeps the pointer in a function-local static, so later calls go straight to SDL.
#define LAZY_LIBRARY "libSDL2-2.0.so.0"

// Each count must equal the parameter count of SDL's declaration, since the macro joins it to
// LAZY_ENTRY_ to pick the definition; a wrong count fails to compile.
LAZY_ENTRY(1, SDL_CaptureMouse)
LAZY_ENTRY(1, SDL_CloseAudioDevice)
LAZY_ENTRY(1, SDL_CreateSystemCursor)
LAZY_ENTRY(6, SDL_CreateWindow)
LAZY_ENTRY(1, SDL_Delay)
LAZY_ENTRY(1, SDL_DestroyWindow)
LAZY_ENTRY(2, SDL_FilterEvents)
LAZY_ENTRY(1, SDL_FreeCursor)
LAZY_ENTRY(1, SDL_GL_CreateContext)
LAZY_ENTRY(1, SDL_GL_DeleteContext)
LAZY_ENTRY(1, SDL_GL_ExtensionSupported)
LAZY_ENTRY(0, SDL_GL_GetCurrentContext)
LAZY_ENTRY(0, SDL_GL_GetCurrentWindow)
LAZY_ENTRY(3, SDL_GL_GetDrawableSize)
LAZY_ENTRY(1, SDL_GL_GetProcAddress)
LAZY_ENTRY(2, SDL_GL_MakeCurrent)
LAZY_ENTRY(2, SDL_GL_SetAttribute)
LAZY_ENTRY(1, SDL_GL_SetSwapInterval)
LAZY_ENTRY(1, SDL_GL_SwapWindow)
LAZY_ENTRY(2, SDL_GameControllerGetAxis)
LAZY_ENTRY(2, SDL_GameControllerGetButton)
LAZY_ENTRY(1, SDL_GameControllerOpen)
LAZY_ENTRY(0, SDL_GetClipboardText)
LAZY_ENTRY(0, SDL_GetCurrentVideoDriver)
LAZY_ENTRY(2, SDL_GetDesktopDisplayMode)
LAZY_ENTRY(3, SDL_GetDisplayMode)
LAZY_ENTRY(0, SDL_GetError)
LAZY_ENTRY(2, SDL_GetGlobalMouseState)
LAZY_ENTRY(0, SDL_GetKeyboardFocus)
LAZY_ENTRY(0, SDL_GetModState)
LAZY_ENTRY(0, SDL_GetMouseFocus)
LAZY_ENTRY(2, SDL_GetMouseState)
LAZY_ENTRY(1, SDL_GetNumDisplayModes)
LAZY_ENTRY(0, SDL_GetPerformanceCounter)
LAZY_ENTRY(0, SDL_GetPerformanceFrequency)
LAZY_ENTRY(0, SDL_GetTicks)
LAZY_ENTRY(0, SDL_GetTicks64)
LAZY_ENTRY(1, SDL_GetWindowFlags)
LAZY_ENTRY(1, SDL_GetWindowID)
LAZY_ENTRY(3, SDL_GetWindowPosition)
LAZY_ENTRY(3, SDL_GetWindowSize)
LAZY_ENTRY(1, SDL_InitSubSystem)
LAZY_ENTRY(1, SDL_LockAudioDevice)
LAZY_ENTRY(5, SDL_OpenAudioDevice)
LAZY_ENTRY(2, SDL_PauseAudioDevice)
LAZY_ENTRY(5, SDL_PeepEvents)
LAZY_ENTRY(0, SDL_PumpEvents)
LAZY_ENTRY(1, SDL_PushEvent)
LAZY_ENTRY(1, SDL_QuitSubSystem)
LAZY_ENTRY(1, SDL_RaiseWindow)
LAZY_ENTRY(1, SDL_SetClipboardText)
LAZY_ENTRY(1, SDL_SetCursor)
LAZY_ENTRY(2, SDL_SetHint)
LAZY_ENTRY(2, SDL_SetWindowDisplayMode)
LAZY_ENTRY(2, SDL_SetWindowFullscreen)
LAZY_ENTRY(3, SDL_SetWindowPosition)
LAZY_ENTRY(3, SDL_SetWindowSize)
LAZY_ENTRY(2, SDL_SetWindowTitle)
LAZY_ENTRY(1, SDL_ShowCursor)
LAZY_ENTRY(4, SDL_ShowSimpleMessageBox)
LAZY_ENTRY(1, SDL_ShowWindow)
LAZY_ENTRY(1, SDL_UnlockAudioDevice)
LAZY_ENTRY(3, SDL_WarpMouseInWindow)
LAZY_ENTRY(1, SDL_WasInit)
LAZY_ENTRY(1, SDL_free)
LAZY_ENTRY(3, SDL_memset)
LAZY_ENTRY(4, SDL_vsnprintf)

// A variable argument list cannot be passed on: SDL's own va_list form does the work.
int SDL_snprintf(char* text, size_t size, const char* format, ...)
{
  // The list starts after format, so format has to stay the last named parameter.
  va_list arguments;
  va_start(arguments, format);
  // SDL_vsnprintf here is the lazy entry defined above, so the first formatted call may be the one
  // that opens the SDL library; its result is returned unchanged.
  const int length = SDL_vsnprintf(text, size, format, arguments);
  // va_end has to follow va_start on every path out of the function, and here there is only one.
  va_end(arguments);
  return length;
}
