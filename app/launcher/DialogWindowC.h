#pragma once
// DialogWindowC: draws the launcher's dialog layout (setup dialog and loading window) in a
// small frameless SDL window with Dear ImGui, and turns the viewer's clicks and keys into
// the commands of its SetupDialogC. The layout follows the dialog template in dialog
// units at 2 pixels per unit: picture 204 x 228, check box, resolution combo, "Play" and
// "Exit" along the bottom. The loading window adds a progress bar under its picture.
//
// Owns its window, its OpenGL context, its ImGui context and the picture's texture; the
// dialog logic is borrowed. Failure: create() answers false (with the reason on the
// debug output) when no window or context can be made; every other call then does nothing.
#include <cstdint>
#include <string>

struct SDL_Window;
struct ImGuiContext;
class SetupDialogC;

class DialogWindowC {
public:
  // Pixels per dialog unit.
  static constexpr int SCALE = 2;
  static constexpr int WIDTH = 204 * SCALE;
  static constexpr int HEIGHT = 248 * SCALE;

  DialogWindowC();
  DialogWindowC(const DialogWindowC&) = delete;
  DialogWindowC& operator=(const DialogWindowC&) = delete;
  ~DialogWindowC();

  // Makes the window, hidden, centred on the screen. The picture is a BMP file in memory
  // (null draws none).
  bool create(SetupDialogC* dialog, const void* picture, int picture_size);
  // Makes a message window instead: the title, the text and an "OK" button, which (like
  // Enter, Escape or closing the window) ends it.
  bool create_message(const char* title, const char* text);
  bool is_message_done() const { return m_message_done; }
  // Shows a message window modally; false when it cannot be made or seen. Stands in for
  // the system's message box where that cannot be shown.
  static bool show_message(const char* title, const char* text);
  void destroy();
  void show();
  void hide();
  bool is_created() const { return m_window != nullptr; }

  // Takes at most one event from the queue without waiting and handles it (events of other
  // windows are dropped), then redraws. Answers whether an event was taken.
  bool pump_one();
  // Runs the dialog modally until it ends; returns the result it ended with, or -1 at once
  // when no one could see the window (SDL's offscreen or dummy video driver).
  int run_modal();
  // Whether windows of the current video driver reach a screen.
  static bool can_be_seen();
  // Whether the resolution list is open (Escape then closes it instead of the dialog).
  bool is_list_open() const { return m_list_open; }
  // Progress bar of the loading window (negative hides it); redraws at once.
  void set_progress(float fraction);
  // A one-shot timer: after the delay, on_timer(user) is called from the pumping thread.
  void start_timer(int milliseconds, void (*on_timer)(void* user), void* user);
  void kill_timer();

  SDL_Window* get_window() const { return m_window; }
  uint32_t get_window_id() const { return m_window_id; }
  void render();

private:
  void handle_event(const void* event);
  void draw_controls();
  void draw_message();
  bool make_window(const char* title, int width, int height);
  void load_picture(const void* picture, int picture_size);
  bool is_ended() const;

  SetupDialogC* m_dialog;
  SDL_Window* m_window;
  void* m_gl_context;
  ImGuiContext* m_imgui;
  uint32_t m_window_id;
  unsigned int m_picture_texture;
  int m_picture_width;
  int m_picture_height;
  float m_progress;
  int m_timer;
  void (*m_on_timer)(void* user);
  void* m_timer_user;
  bool m_video_started;
  uint64_t m_last_progress_draw;
  bool m_list_open;
  bool m_close_list;
  bool m_open_list;
  int m_width;
  int m_height;
  bool m_message;
  bool m_message_done;
  std::string m_message_title;
  std::string m_message_text;
};
