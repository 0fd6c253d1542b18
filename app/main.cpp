// The launcher: setup dialog, loading window, the player's set-up and run, and the exit
// code (0 when the viewer exits the setup dialog, -1 when the setup dialog cannot be shown,
// the player cannot be set up or the document cannot be loaded, otherwise the result of
// the player's run).
#define SDL_MAIN_HANDLED
#include "DebugOutput.h"
#include "launcher/CursorHiderC.h"
#include "launcher/DialogWindowC.h"
#include "launcher/SetupDialogC.h"
#include "MessageBox.h"
#include "player/BuiltinClasses.h"
#include "player/DemoPlayerC.h"
#include "Resources.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

void on_wait_timer(void* waiting)
{
  *static_cast<bool*>(waiting) = false;
}

// One step of keeping the loading window responsive: at most one event, then a redraw.
void pump_one_message(void* loading_window)
{
  static_cast<DialogWindowC*>(loading_window)->pump_one();
}

// Loading progress, drawn as the loading window's progress bar.
void show_progress(void* loading_window, float fraction)
{
  static_cast<DialogWindowC*>(loading_window)->set_progress(fraction);
}

void close_loading_window(void* loading_window)
{
  static_cast<DialogWindowC*>(loading_window)->destroy();
}

// Whether SDL's video runs on a driver whose windows no one sees (or on none).
bool video_is_invisible()
{
  const char* driver = SDL_GetCurrentVideoDriver();
  return !driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
}

// Says why no window can be seen, when that is the reason the setup dialog failed.
void explain_missing_display()
{
  if (!video_is_invisible())
    return;
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  std::string text;
  if (asked && *asked)
    text = std::string("no window can be shown with SDL_VIDEODRIVER=") + asked;
  else if (const char* display = std::getenv("DISPLAY"))
    text = std::string("the display \"") + display + "\" could not be opened";
  else if (!std::getenv("WAYLAND_DISPLAY"))
    text = "no display: DISPLAY is not set (start the player in a desktop session, or under xvfb-run)";
  else
    text = "the Wayland display could not be opened";
  debug_output((text + "\n").c_str());
}

int run_launcher()
{
  PlayerSettingsC settings;
  int picture_size = 0;
  const void* picture = find_resource("133", "BITMAP", &picture_size);
  SetupDialogC loading_dialog(nullptr);
  loading_dialog.disable_all();
  DialogWindowC loading_window;
  loading_window.create(&loading_dialog, picture, picture_size);

  {
    SetupDialogC setup_dialog(&settings);
    setup_dialog.handle_message(SetupDialogC::MESSAGE_INIT_DIALOG, 0);
    picture = find_resource("134", "BITMAP", &picture_size);
    DialogWindowC setup_window;
    // Without a window there is no choice to make: that is a failure, not an Exit.
    if (!setup_window.create(&setup_dialog, picture, picture_size)) {
      explain_missing_display();
      debug_output("setup dialog failed\n");
      return -1;
    }
    const int choice = setup_window.run_modal();
    // A dialog that no one can see gives no choice either.
    if (choice == -1) {
      explain_missing_display();
      debug_output("setup dialog failed\n");
      return -1;
    }
    if (choice != SetupDialogC::ID_PLAY)
      return 0;
  }

  loading_dialog.set_title("Kolvane");
  loading_dialog.set_checked(SetupDialogC::ID_FULLSCREEN, settings.fullscreen);
  loading_window.set_progress(0.0f);
  loading_window.show();

  // The loading window stays up for at least a second before any work starts.
  if (loading_window.is_created()) {
    bool waiting = true;
    loading_window.start_timer(1000, on_wait_timer, &waiting);
    while (waiting) {
      if (!loading_window.pump_one())
        SDL_Delay(5);
    }
    loading_window.kill_timer();
  } else {
    SDL_Delay(1000);
  }

  std::unique_ptr<DemoPlayerC> player(new DemoPlayerC());
  register_builtin_classes(player->get_registry(), pump_one_message, &loading_window);
  player->get_registry().load_plugins("data");
  pump_one_message(&loading_window);
  if (!player->init(nullptr, settings.fullscreen)) {
    debug_output("init failed\n");
    return -1;
  }
  int width = 0;
  int height = 0;
  if (SetupDialogC::get_resolution(settings.resolution_index, &width, &height))
    player->set_resolution(width, height);
  int size = 0;
  const void* music = find_resource("music", "MP3", &size);
  player->set_music_data(music, size);
  const void* document = find_resource("demo", "DMO", &size);
  player->set_progress_callback(show_progress, &loading_window);
  const int loaded = player->load_from_memory(document, size);
  player->set_progress_callback(nullptr, nullptr);
  if (loaded != 0) {
    debug_output("load failed\n");
    return -1;
  }
  // The loading window goes out of sight now but is closed only once the graphics device
  // is up: while one OpenGL window exists the driver stays loaded, instead of being shut
  // down here and started again for the device.
  loading_window.hide();
  player->set_devices_ready_callback(close_loading_window, &loading_window);

  int result;
  {
    CursorHiderC hidden_cursor;
    result = player->run();
  }
  player->set_devices_ready_callback(nullptr, nullptr);
  loading_window.destroy();
  player.reset();
  return result;
}

// Starts SDL's video. Opening an X display that is there fails now and then (seen under
// Xvfb, about once in a hundred starts of a plain SDL program), and SDL then settles for a
// driver no one sees, which would end the program with "setup dialog failed". With a
// display named and no driver asked for, such a start is tried again a few times.
void start_video()
{
  SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER | SDL_INIT_EVENTS);
  if (std::getenv("SDL_VIDEODRIVER") || !std::getenv("DISPLAY"))
    return;
  for (int attempt = 0; attempt < 5; ++attempt) {
    if (!video_is_invisible())
      return;
    debug_output("the display did not open, trying again\n");
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Delay(20);
    SDL_InitSubSystem(SDL_INIT_VIDEO);
  }
}

} // namespace

int main(int, char**)
{
  // Held for the whole run, so that the cursor setting and the event queue survive the
  // dialogs' windows coming and going.
  SDL_SetMainReady();
  start_video();
  // Where the system's message box cannot be drawn, the dialogs' own window shows it.
  set_message_box_fallback(DialogWindowC::show_message);
  int result = run_launcher();
  set_message_box_fallback(nullptr);
  SDL_Quit();
  return result;
}
