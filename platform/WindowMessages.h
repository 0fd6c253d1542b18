#pragma once
// Window messages on SDL: the replacement for a window procedure and a message queue.
// A window registers a handler for its SDL window; peek_window_message takes one waiting
// message for a given window (its SDL events and the messages posted to it) without
// waiting, and dispatch_window_message hands it to the window's handler.
//
// Events of windows that are not registered, and events that belong to no window, stay
// in SDL's own queue for whoever reads it; events of registered windows wait in a queue
// per window until that window's messages are peeked. SDL_QUIT belongs to no window: each
// registered window receives a copy. Single-threaded like the rest of the windowing code.

// Code of a private message (posted by post_window_message): what was posted.
// Code of an SDL event: the event type (SDL_KEYDOWN, SDL_WINDOWEVENT, SDL_QUIT, ...).
struct WindowMessage {
  void* window;  // the SDL_Window* it is addressed to
  int code;
  bool posted;   // true for private messages, false for SDL events
  int detail;    // SDL_WINDOWEVENT: the window event id; key events: the key symbol;
                 // mouse buttons: the button
  int data1;     // SDL_WINDOWEVENT: data1; mouse: x; key events: the repeat flag
  int data2;     // SDL_WINDOWEVENT: data2; mouse: y
  alignas(8) unsigned char event[64]; // the SDL_Event as SDL delivered it
};

typedef void (*WindowMessageHandler)(void* context, const WindowMessage& message);

// Registers (or replaces) the handler of an SDL window. Returns false for a null window.
bool register_window_handler(void* window, WindowMessageHandler handler, void* context);
// Removes the handler and drops the messages still waiting for the window.
void unregister_window_handler(void* window);

// Removes the first waiting message for the window into out, without waiting.
bool peek_window_message(void* window, WindowMessage& out);
// Calls the handler registered for the message's window; false when there is none.
bool dispatch_window_message(const WindowMessage& message);
// Queues a private message to the window (as an SDL_USEREVENT). False if SDL refused it.
bool post_window_message(void* window, int code);
// Whether a private message with this code is waiting for the window.
bool window_message_pending(void* window, int code);
// Sends a copy of an SDL event message on to another window (as if it had arrived there).
bool forward_window_message(void* window, const WindowMessage& message);
