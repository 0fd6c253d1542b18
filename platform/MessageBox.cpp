/*
 * Reports a titled message: each call first passes a "title: text" line to debug_output, then
 * hands the message to the catcher when one is set, otherwise shows an SDL box when a display
 * seems present, and calls the fallback only if SDL fails to show it. A null title or text counts
 * as empty on every path.
 */
#include "MessageBox.h"

#include "DebugOutput.h"

#include <SDL.h>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

MessageBoxFallback g_fallback = nullptr;
MessageBoxCatch g_catch = {nullptr, nullptr};

} // namespace

void set_message_box_fallback(MessageBoxFallback fallback)
{
  g_fallback = fallback;
}

MessageBoxCatch set_message_box_catcher(MessageBoxCatch taken)
{
  // The old pair is returned so that a caller can put it back when it is done.
  const MessageBoxCatch previous = g_catch;
  g_catch = taken;
  return previous;
}

bool message_box_has_display()
{
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0))
    return false;
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  // A variable that is set but empty, such as DISPLAY with no value, counts as no display.
  return (x11 && *x11) || (wayland && *wayland);
}

void show_message_box(const char* title, const char* text, MessageBoxIcon icon)
{
  std::string line = std::string(title ? title : "") + ": " + (text ? text : "") + "\n";
  debug_output(line.c_str());
  if (g_catch.catcher) {
    g_catch.catcher(g_catch.user, title ? title : "", text ? text : "");
    return;
  }
  if (!message_box_has_display())
    return;
  // Any icon value other than warning or information, unknown values included, shows as an error
  // box.
  Uint32 flags = SDL_MESSAGEBOX_ERROR;
  if (icon == MESSAGE_BOX_WARNING)
    flags = SDL_MESSAGEBOX_WARNING;
  else if (icon == MESSAGE_BOX_INFORMATION)
    flags = SDL_MESSAGEBOX_INFORMATION;
  if (SDL_ShowSimpleMessageBox(flags, title ? title : "", text ? text : "", nullptr) == 0)
    return;
  debug_print("message box: %s\n", SDL_GetError());
  // The program's own window shows it instead; failing that, the standard-error copy is
  // the only report.
  if (g_fallback)
    g_fallback(title ? title : "", text ? text : "");
}
