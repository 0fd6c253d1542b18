// kvtool play: the demo maker's preview window. It plays the show with its music, Space
// pauses and resumes, Left/Right seek one beat (with Shift one bar), Home restarts, Escape
// or closing the window quits; when the description or any file it imports changes on disk
// the show is rebuilt and reloaded at the same position. The window title shows the time
// in ticks, beats and seconds and the frame rate.
//
// The music stream plays from the start and cannot seek: after a pause or a seek the show
// runs on its own clock, silent, until Home starts show and music together again.
#include "CommandLineC.h"
#include "CompositionC.h"
#include "FrameRendererC.h"
#include "GraphicsDriverC.h"
#include "MusicStreamC.h"
#include "ShowTime.h"
#include "ToolCommands.h"
#include "ToolSessionC.h"
#include "WindowMessages.h"

#include <SDL.h>

#include <cstdio>
#include <filesystem>
#include <map>

namespace {

// Printed on stdout for --help and after the error message on stderr for bad arguments.
const char* const PLAY_HELP =
    "usage: kvtool play SHOW [--music FILE] [--data DIR]\n"
    "Shows SHOW (a description or a document) in a preview window with its music (--music\n"
    "FILE, else the document's music file beside the show). Space pauses and resumes,\n"
    "Left/Right seek one beat (Shift: one bar), Home restarts, Escape quits. Changes to the\n"
    "description or any file it imports rebuild and reload the show at the same position.\n";

// The modification time of each file the show depends on. Two maps compare equal only when they
// hold the same paths with the same times.
typedef std::map<std::string, std::filesystem::file_time_type> StampMap;

StampMap stamps_of(const std::vector<std::string>& files)
{
  StampMap stamps;
  for (const std::string& file : files) {
    std::error_code failed;
    // With an error_code, last_write_time does not throw. A missing file still gets an entry with
    // the error time, so a file that reappears or disappears counts as a change.
    stamps[file] = std::filesystem::last_write_time(file, failed);
  }
  return stamps;
}

class PreviewC {
public:
  // An empty music name means the document's own music file is looked for beside the show.
  PreviewC(ToolSessionC& session, const std::string& show, const std::string& music)
      : m_session(session), m_show(show), m_music_file(music)
  {
  }

  int run()
  {
    std::string error;
    std::vector<std::string> load_errors;
    // load_show also fills m_dependencies with the files to watch.
    if (!load_show(m_session, m_show, load_errors, error, &m_dependencies)) {
      std::fprintf(stderr, "kvtool: %s\n", error.c_str());
      return 1;
    }
    m_stamps = stamps_of(m_dependencies);
    CompositionC* composition = m_session.get_player().get_composition();
    // The window is opened at the composition's layout size.
    if (!m_renderer.open(m_session.get_player(), composition->get_layout_width(), composition->get_layout_height(),
                         error)) {
      std::fprintf(stderr, "kvtool: %s\n", error.c_str());
      return 1;
    }
    open_music();
    restart();
    Uint64 last_check = SDL_GetTicks64();
    Uint64 fps_start = last_check;
    int frames = 0;
    double fps = 0.0;
    GraphicsDriverC* device = m_renderer.get_device();
    bool quit = false;
    // Each pass either handles one window message or draws one frame. Messages are drained first,
    // so input is never held back by rendering.
    while (!quit) {
      WindowMessage message;
      if (peek_window_message(device->get_hwnd(), message)) {
        if (message.posted && message.code == DEVICE_QUIT_REQUEST)
          quit = true;
        else if (!message.posted && message.code == SDL_KEYDOWN)
          handle_key(message);
        // Every message is dispatched, including the quit request and the keys handled above.
        dispatch_window_message(message);
        continue;
      }
      // Fetched again on each frame because reload_if_changed can give the player a new
      // composition.
      composition = m_session.get_player().get_composition();
      const int t = current_time();
      // Reaching the end freezes the clock there, so playback stops on the last frame and the
      // title shows it as paused.
      if (!m_paused && t >= composition->get_end_time())
        pause_at(composition->get_end_time());
      m_renderer.draw(std::min(t, composition->get_end_time()), nullptr);
      ++frames;
      const Uint64 now = SDL_GetTicks64();
      // Frames are counted over spans of at least 500 ms: 30 frames in 500 ms gives 60 fps.
      if (now - fps_start >= 500) {
        fps = frames * 1000.0 / static_cast<double>(now - fps_start);
        frames = 0;
        fps_start = now;
      }
      update_title(t, fps);
      // Dependencies are checked every 250 ms, not on every frame.
      if (now - last_check >= 250) {
        last_check = now;
        reload_if_changed();
      }
      // While paused, a 10 ms sleep keeps the loop from redrawing as fast as it can.
      if (m_paused)
        SDL_Delay(10);
    }
    m_music.stop();
    m_music.close();
    return 0;
  }

private:
  // Read from the current composition on each call, so a reload that changes the tempo takes
  // effect at once.
  ShowTempo tempo()
  {
    CompositionC* composition = m_session.get_player().get_composition();
    return ShowTempo{composition->get_beats_per_minute(), composition->get_beat_divisions()};
  }

  // --music wins. Otherwise the document's music file is taken relative to the show's directory,
  // and only when it is a regular file there.
  void open_music()
  {
    std::string file = m_music_file;
    if (file.empty() && !m_session.get_player().get_music_file().empty()) {
      std::filesystem::path beside =
          std::filesystem::path(m_show).parent_path() / m_session.get_player().get_music_file();
      std::error_code ignored;
      if (std::filesystem::is_regular_file(beside, ignored))
        file = beside.string();
    }
    // Music counts only when a file was found, it opened and it has a stream.
    m_has_music = !file.empty() && m_music.open(nullptr, 0, file.c_str()) && m_music.has_stream();
  }

  // Ticks on the running clock: the music's while it plays from the start, else our own.
  int current_time()
  {
    // While paused, the time stays frozen at m_origin.
    if (m_paused)
      return m_origin;
    if (m_music_clock)
      return static_cast<int>(m_music.time() * tempo().ticks_per_second() * 0.001);
    // Without the music clock, the time is m_origin plus the seconds elapsed since m_started,
    // converted to ticks.
    const double seconds = static_cast<double>(SDL_GetPerformanceCounter() - m_started) /
                           static_cast<double>(SDL_GetPerformanceFrequency());
    return m_origin + static_cast<int>(seconds * tempo().ticks_per_second());
  }

  // The only place music starts, and always from tick 0, because the stream cannot seek.
  void restart()
  {
    m_music.stop();
    m_origin = 0;
    m_paused = false;
    m_started = SDL_GetPerformanceCounter();
    m_music_clock = m_has_music;
    if (m_has_music)
      m_music.start(tempo().beats_per_minute, tempo().beat_divisions);
  }

  // Stops the music for good and freezes the time at t. Only restart brings the music back.
  void pause_at(int t)
  {
    m_music.stop();
    m_music_clock = false;
    m_origin = t;
    m_paused = true;
  }

  // The silent own clock starts at t, clamped to 0 so seeking back before the start gives tick 0.
  void resume_at(int t)
  {
    m_music.stop();
    m_music_clock = false;
    m_origin = std::max(0, t);
    m_paused = false;
    m_started = SDL_GetPerformanceCounter();
  }

  void handle_key(const WindowMessage& message)
  {
    const SDL_Event* event = reinterpret_cast<const SDL_Event*>(message.event);
    const bool shift = (event->key.keysym.mod & KMOD_SHIFT) != 0;
    // With 4 ticks per beat and get_time_setting_b of 4, Shift moves 16 ticks. A setting below 1
    // is treated as 1.
    const int step = tempo().ticks_per_beat() *
                     (shift ? std::max(1, m_session.get_player().get_composition()->get_time_setting_b()) : 1);
    // Taken before any state changes, so every key works from the time being shown.
    const int t = current_time();
    switch (message.detail) {
    case SDLK_SPACE:
      if (m_paused)
        resume_at(t);
      else
        pause_at(t);
      break;
    case SDLK_LEFT:
    case SDLK_RIGHT: {
      // Seeking keeps the paused or running state. A target past the end is paused at the end on
      // the next frame.
      const int target = std::max(0, t + (message.detail == SDLK_LEFT ? -step : step));
      if (m_paused)
        pause_at(target);
      else
        resume_at(target);
      break;
    }
    case SDLK_HOME:
      restart();
      break;
    default:
      break;
    }
  }

  void update_title(int t, double fps)
  {
    const ShowTempo show_tempo = tempo();
    char title[256];
    // The time is shown in ticks, in beats (ticks over ticks per beat) and in seconds. snprintf
    // cuts the title to 255 characters.
    std::snprintf(title, sizeof(title), "kvtool play %s - %d ticks, beat %.2f, %.2fs, %.0f fps%s",
                  std::filesystem::path(m_show).filename().c_str(), t,
                  static_cast<double>(t) / show_tempo.ticks_per_beat(), t / show_tempo.ticks_per_second(), fps,
                  m_paused ? " [paused]" : "");
    SDL_SetWindowTitle(static_cast<SDL_Window*>(m_renderer.get_device()->get_hwnd()), title);
  }

  // Any changed, added or lost timestamp causes a reload. The new stamps are stored first, so a
  // failing show is not loaded again until a file changes once more.
  void reload_if_changed()
  {
    StampMap now = stamps_of(m_dependencies);
    if (now == m_stamps)
      return;
    m_stamps = now;
    // The position and the paused state are captured before loading, because the load can change
    // the composition and its tempo.
    const int t = current_time();
    const bool paused = m_paused;
    std::vector<std::string> load_errors;
    std::string error;
    std::vector<std::string> dependencies;
    // The renderer's device is made current before the load, as adopt_document does before
    // initialising a document.
    m_renderer.get_device()->activate();
    if (!load_show(m_session, m_show, load_errors, error, &dependencies)) {
      std::fprintf(stderr, "kvtool: %s\n", error.c_str());
      // A failed load that still reported dependencies replaces the watch list, so files it newly
      // imports are watched as well.
      if (!dependencies.empty())
        m_dependencies = dependencies;
      m_stamps = stamps_of(m_dependencies);
      // Drawing goes on with whatever composition the player still holds. With none,
      // adopt_document is skipped.
      if (!m_session.get_player().get_composition())
        return;
    } else {
      m_dependencies = dependencies;
      m_stamps = stamps_of(m_dependencies);
      std::fprintf(stderr, "kvtool: reloaded %s\n", m_show.c_str());
    }
    m_renderer.adopt_document();
    // The same position; the music clock keeps running when it was the clock.
    if (!m_music_clock) {
      if (paused)
        pause_at(t);
      else
        resume_at(t);
    }
  }

  ToolSessionC& m_session;
  std::string m_show;
  std::string m_music_file;
  std::vector<std::string> m_dependencies;
  StampMap m_stamps;
  FrameRendererC m_renderer;
  MusicStreamC m_music;
  // m_has_music: a music stream is open. m_music_clock: time is read from that stream, which is
  // true only from restart until the first pause or seek.
  bool m_has_music = false;
  bool m_music_clock = false;
  bool m_paused = false;
  // m_origin: the tick the own clock started from, or the frozen tick while paused. m_started: the
  // performance counter when that clock started.
  int m_origin = 0;
  Uint64 m_started = 0;
};

} // namespace

int command_play(int argc, char** argv)
{
  // --music and --data take values, --help (or -h) is a flag, and parsing starts at the third
  // argument.
  CommandLineC options({"music", "data"}, {"help"}, {{'h', "help"}});
  if (!options.parse(argc, argv, 2)) {
    // Exit code 2 means bad usage. --help exits with 0. Otherwise the preview's own result is
    // returned.
    std::fprintf(stderr, "kvtool: %s\n%s", options.get_error().c_str(), PLAY_HELP);
    return 2;
  }
  if (options.has("help")) {
    std::fputs(PLAY_HELP, stdout);
    return 0;
  }
  if (options.positional().size() != 1) {
    std::fprintf(stderr, "kvtool: play needs one show\n%s", PLAY_HELP);
    return 2;
  }
  // The data directory defaults to "data".
  ToolSessionC session(options.get("data", "data"));
  PreviewC preview(session, options.positional()[0], options.get("music"));
  return preview.run();
}
