/*
 * Plays a show in a window, clocked by the music when there is music and by the performance
 * counter otherwise. It reloads the show whenever a file it depends on changes on disk. open loads
 * the show, records the dependency timestamps, opens the renderer at the layout size and the
 * music, and starts from tick 0. step then handles one window message or draws one frame, and run
 * repeats step until a quit request arrives. Pause, resume and seek re-anchor a tick origin, and
 * get_time derives the current tick from that origin, the music, or the elapsed counter time.
 */
#include "PreviewPlayerC.h"

#include "TimeBaseC.h"

#include "CompositionC.h"
#include "GraphicsDriverC.h"
#include "ToolCommands.h"
#include "ToolSessionC.h"
#include "WindowMessages.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>

namespace {

// Interval, in milliseconds, between checks of the dependency timestamps.
const uint64_t CHANGE_CHECK_MS = 250;

// A file that cannot be read gets the error value of last_write_time. A file that disappears or
// reappears therefore still changes the map and triggers a reload.
std::map<std::string, std::filesystem::file_time_type> stamps_of(const std::vector<std::string>& files)
{
  std::map<std::string, std::filesystem::file_time_type> stamps;
  for (const std::string& file : files) {
    std::error_code failed;
    stamps[file] = std::filesystem::last_write_time(file, failed);
  }
  return stamps;
}

} // namespace

PreviewPlayerC::PreviewPlayerC(ToolSessionC& session, const std::string& show, const std::string& music)
    : m_session(session), m_show(show), m_music_file(music)
{
}

PreviewPlayerC::~PreviewPlayerC()
{
  m_music.stop();
  m_music.close();
}

// Falls back to 120 beats a minute and 4 divisions while no composition is loaded.
ShowTempo PreviewPlayerC::tempo()
{
  CompositionC* composition = m_session.get_player().get_composition();
  if (!composition)
    return ShowTempo{120, 4};
  return ShowTempo{composition->get_beats_per_minute(), composition->get_beat_divisions()};
}

bool PreviewPlayerC::open(std::string& error)
{
  std::vector<std::string> load_errors;
  if (!load_show(m_session, m_show, load_errors, error, &m_dependencies))
    return false;
  // Timestamps are taken after the load, so the files it just read do not look changed at the
  // first check.
  m_stamps = stamps_of(m_dependencies);
  CompositionC* composition = m_session.get_player().get_composition();
  // The window size is the composition's layout size. The load above is assumed to have left a
  // composition, since open does not check for null.
  if (!m_renderer.open(m_session.get_player(), composition->get_layout_width(), composition->get_layout_height(),
                       error))
    return false;
  // The music must be opened before restart, because restart decides from m_has_music whether the
  // music is the clock.
  open_music();
  restart();
  m_last_check = m_fps_start = SDL_GetTicks64();
  m_opened = true;
  return true;
}

// An explicit music file wins. Otherwise the document's music file is looked up in the show's
// folder and used only if it is a regular file there.
void PreviewPlayerC::open_music()
{
  std::string file = m_music_file;
  if (file.empty() && !m_session.get_player().get_music_file().empty()) {
    std::filesystem::path beside = std::filesystem::path(m_show).parent_path() / m_session.get_player().get_music_file();
    std::error_code ignored;
    if (std::filesystem::is_regular_file(beside, ignored))
      file = beside.string();
  }
  m_has_music = !file.empty() && m_music.open(nullptr, 0, file.c_str()) && m_music.has_stream();
}

// When paused, the held origin is returned. Otherwise the tick comes from the music position, or
// from the origin plus the elapsed counter time. For example, origin 960 after 2 s at 960 ticks a
// second gives 2880.
int PreviewPlayerC::get_time()
{
  if (m_paused)
    return m_origin;
  if (m_music_clock) {
    const ShowTempo show_tempo = tempo();
    return static_cast<int>(
        TimeBaseC::ticks_from_ms(m_music.time(), show_tempo.beats_per_minute, show_tempo.beat_divisions));
  }
  const double seconds = static_cast<double>(SDL_GetPerformanceCounter() - m_started) /
                         static_cast<double>(SDL_GetPerformanceFrequency());
  return m_origin + static_cast<int>(seconds * tempo().ticks_per_second());
}

// Only a restart makes the music the clock. Pausing, resuming and seeking stop the music and
// switch to the counter.
void PreviewPlayerC::restart()
{
  m_music.stop();
  m_origin = 0;
  m_paused = false;
  m_started = SDL_GetPerformanceCounter();
  m_music_clock = m_has_music;
  if (m_has_music)
    m_music.start(tempo().beats_per_minute, tempo().beat_divisions);
}

// Negative ticks are clamped to 0. The held tick stays put until a resume.
void PreviewPlayerC::pause_at(int t)
{
  m_music.stop();
  m_music_clock = false;
  m_origin = std::max(0, t);
  m_paused = true;
}

// Re-anchors the counter at tick t so playback continues from there.
void PreviewPlayerC::resume_at(int t)
{
  m_music.stop();
  m_music_clock = false;
  m_origin = std::max(0, t);
  m_paused = false;
  m_started = SDL_GetPerformanceCounter();
}

// Arrows step one beat, or get_time_setting_b beats (at least 1) with Shift held. They keep the
// paused or playing state. Space toggles pause, and Home restarts from 0.
void PreviewPlayerC::handle_key(const WindowMessage& message)
{
  const SDL_Event* event = reinterpret_cast<const SDL_Event*>(message.event);
  const bool shift = (event->key.keysym.mod & KMOD_SHIFT) != 0;
  CompositionC* composition = m_session.get_player().get_composition();
  const int beats = shift && composition ? std::max(1, composition->get_time_setting_b()) : 1;
  const int step = tempo().ticks_per_beat() * beats;
  const int t = get_time();
  switch (message.detail) {
  case SDLK_SPACE:
    if (m_paused)
      resume_at(t);
    else
      pause_at(t);
    break;
  case SDLK_LEFT:
  case SDLK_RIGHT: {
    // Stepping back is clamped at tick 0.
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

// The title shows the tick, beat, seconds and frame rate. It is kept in m_title and also set on
// the renderer's window.
void PreviewPlayerC::update_title(int t)
{
  const ShowTempo show_tempo = tempo();
  char title[256];
  std::snprintf(title, sizeof(title), "kvtool play %s - %d ticks, beat %.2f, %.2fs, %.0f fps%s",
                std::filesystem::path(m_show).filename().c_str(), t,
                static_cast<double>(t) / show_tempo.ticks_per_beat(), t / show_tempo.ticks_per_second(), m_fps,
                m_paused ? " [paused]" : "");
  m_title = title;
  SDL_SetWindowTitle(static_cast<SDL_Window*>(m_renderer.get_device()->get_hwnd()), title);
}

// Each call handles at most one pending window message. Only when none is waiting does it draw a
// frame, so queued input is drained before drawing.
bool PreviewPlayerC::step()
{
  if (!m_opened)
    return false;
  GraphicsDriverC* device = m_renderer.get_device();
  WindowMessage message;
  // A posted quit request ends the loop. SDL key-downs go to the player's own keys and are then
  // dispatched like any other message.
  if (peek_window_message(device->get_hwnd(), message)) {
    if (message.posted && message.code == DEVICE_QUIT_REQUEST)
      return false;
    if (!message.posted && message.code == SDL_KEYDOWN)
      handle_key(message);
    dispatch_window_message(message);
    return true;
  }
  CompositionC* composition = m_session.get_player().get_composition();
  const int end = composition->get_end_time();
  int t = get_time();
  // Playback that reaches the end pauses there, so later frames hold the last tick.
  if (!m_paused && t >= end) {
    pause_at(end);
    t = end;
  }
  m_renderer.draw(std::min(t, end), nullptr);
  ++m_frames;
  const uint64_t now = SDL_GetTicks64();
  // The frame rate is measured over windows of at least 500 ms. For example, 30 frames in 500 ms
  // gives 60 fps.
  if (now - m_fps_start >= 500) {
    m_fps = m_frames * 1000.0 / static_cast<double>(now - m_fps_start);
    m_frames = 0;
    m_fps_start = now;
  }
  update_title(t);
  // The dependency check runs at most every CHANGE_CHECK_MS, since it reads a timestamp from disk
  // for every file.
  if (now - m_last_check >= CHANGE_CHECK_MS) {
    m_last_check = now;
    reload_if_changed();
  }
  // While paused, a short sleep keeps the loop from spinning a core.
  if (m_paused)
    SDL_Delay(10);
  return true;
}

// Returns 1 after printing the reason when opening fails, and 0 when the window asks to quit.
int PreviewPlayerC::run()
{
  std::string error;
  if (!open(error)) {
    std::fprintf(stderr, "kvtool: %s\n", error.c_str());
    return 1;
  }
  while (step()) {
  }
  return 0;
}

// Reloads only when some timestamp differs. The time and pause state are taken before the load,
// which may replace the composition the clock reads.
bool PreviewPlayerC::reload_if_changed()
{
  StampMap now = stamps_of(m_dependencies);
  if (now == m_stamps)
    return false;
  const int t = get_time();
  const bool paused = m_paused;
  std::vector<std::string> load_errors;
  std::vector<std::string> dependencies;
  std::string error;
  // The graphics device is made current before loading, so anything the load creates goes to the
  // preview's context.
  m_renderer.get_device()->activate();
  const bool loaded = load_show(m_session, m_show, load_errors, error, &dependencies);
  // The dependency list is replaced only when the new load reported files, so a load that fails
  // early keeps watching the old ones.
  if (!dependencies.empty())
    m_dependencies = dependencies;
  // The stamps are refreshed even after a failure, so an unchanged broken file is not reloaded
  // every check.
  m_stamps = stamps_of(m_dependencies);
  if (!loaded) {
    // A description that does not build leaves the show as it was.
    m_last_error = error;
    std::fprintf(stderr, "kvtool: %s\n", error.c_str());
    // With no composition left there is nothing to show, so the renderer is not handed the
    // document.
    if (!m_session.get_player().get_composition())
      return false;
  } else {
    m_last_error.clear();
    ++m_reload_count;
    std::fprintf(stderr, "kvtool: reloaded %s\n", m_show.c_str());
  }
  m_renderer.adopt_document();
  // The same position; the music clock keeps running when it was the clock.
  if (!m_music_clock) {
    // On the counter clock, the position from before the reload is restored with the same paused
    // state.
    if (paused)
      pause_at(t);
    else
      resume_at(t);
  }
  return loaded;
}
