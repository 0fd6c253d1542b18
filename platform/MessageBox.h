#pragma once
// Modal message boxes. The title and text are always written to standard error as well,
// so that logs keep them. Without a display that can show a box (no X11/Wayland display,
// or SDL's offscreen/dummy video driver) the call returns at once after that.

enum MessageBoxIcon {
  MESSAGE_BOX_ERROR = 0,
  MESSAGE_BOX_WARNING = 1,
  MESSAGE_BOX_INFORMATION = 2,
};

// Shows the box and returns when the viewer closes it.
void show_message_box(const char* title, const char* text, MessageBoxIcon icon = MESSAGE_BOX_ERROR);

// Whether a message box can be shown on this machine right now.
bool message_box_has_display();

// A second way to show a box, used when the system's box cannot be shown although a
// display exists (an X server without the core fonts, for one). Answers whether it showed
// the message. Null removes it.
using MessageBoxFallback = bool (*)(const char* title, const char* text);
void set_message_box_fallback(MessageBoxFallback fallback);

// Programs that report messages in their own way (kvtool prints them on its failure line)
// take boxes over: while a catcher is set, a box is handed to it instead of being shown
// (the debugger channel still gets its copy). Null shows boxes again. Returns the catch it
// replaced.
using MessageBoxCatcher = void (*)(void* user, const char* title, const char* text);
struct MessageBoxCatch {
  MessageBoxCatcher catcher;
  void* user;
};
MessageBoxCatch set_message_box_catcher(MessageBoxCatch taken);
