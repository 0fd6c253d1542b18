/*
 * Hides the cursor on construction and shows it again on destruction.
 */
#include "launcher/CursorHiderC.h"

#include <SDL.h>

CursorHiderC::CursorHiderC()
{
  SDL_ShowCursor(SDL_DISABLE);
}

CursorHiderC::~CursorHiderC()
{
  SDL_ShowCursor(SDL_ENABLE);
}
