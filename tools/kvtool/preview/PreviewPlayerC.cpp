#include "preview/PreviewPlayerC.h"

#include "time/TimeBaseC.h"

#include "commands/ToolCommands.h"
#include "composition/CompositionC.h"
#include "description/SceneImportNotes.h"
#include "DeviceSetC.h"
#include "GraphicsDriverC.h"
#include "imports/ImportListC.h"
#include "registry/WellKnownIds.h"
#include "session/DocumentWriterC.h"
#include "session/MusicCheck.h"
#include "session/ShowDocumentC.h"
#include "session/ToolSessionC.h"
#include "WindowMessages.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Milliseconds between checks of the watched files' write times in step.
const uint64_t CHANGE_CHECK_MS = 250;
// The stand-in's window while the show does not build yet.
const int STAND_IN_WIDTH = 640;
const int STAND_IN_HEIGHT = 360;

// A file whose time cannot be read still gets an entry, with the error dropped, so a missing file
// that appears later changes the map.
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
  std::string build_error;
  const bool loaded = load_show(m_session, m_show, load_errors, build_error, &m_dependencies);
  if (!loaded) {
    // A show that does not build yet opens the window all the same and waits for the fix.
    std::error_code ignored;
    if (!std::filesystem::is_regular_file(m_show, ignored)) {
      error = build_error;
      return false;
    }
    // With no dependencies reported, the show file itself is watched, so that fixing it sets off a
    // rebuild.
    if (m_dependencies.empty())
      m_dependencies.assign(1, m_show);
    if (!load_stand_in(error))
      return false;
    m_waiting_for_fix = true;
    build_failed(build_error);
  }
  m_stamps = stamps_of(watched_files());
  CompositionC* composition = m_session.get_player().get_composition();
  if (!m_renderer.open(m_session.get_player(), composition->get_layout_width(), composition->get_layout_height(),
                       error))
    return false;
  if (loaded)
    open_music();
  restart();
  // Both timers start now, so the first file check and the first fps figure each wait their full
  // interval.
  m_last_check = m_fps_start = SDL_GetTicks64();
  m_opened = true;
  return true;
}

// Builds a document in memory with one OpenGL device, writes it to bytes and loads those through
// the session like a show file. With end time 0, step pauses at once and draws tick max(0, min(0,
// -1)) = 0.
bool PreviewPlayerC::load_stand_in(std::string& error)
{
  ShowDocumentC document;
  document.m_composition = new CompositionC();
  document.m_composition->set_layout(STAND_IN_WIDTH, STAND_IN_HEIGHT);
  document.m_composition->set_end_time(0);
  document.m_imports = new ImportListC();
  document.m_devices = new DeviceSetC();
  ObjectRootC* device = m_session.get_registry().create_object(CID_OPENGL_DEVICE);
  if (!device) {
    error = "the OpenGL device driver is not registered";
    return false;
  }
  document.m_devices->add_device(static_cast<GraphicsDriverC*>(device));
  std::vector<uint8_t> bytes;
  std::vector<std::string> load_errors;
  if (DocumentWriterC::write_memory(document, bytes) != 0 || m_session.load(bytes, load_errors) != 0) {
    error = "the preview's empty stand-in show does not load";
    return false;
  }
  return true;
}

// An absolute stored name stays absolute under operator/; a relative one such as "song.ogg" beside
// "demos/a.kv" becomes "demos/song.ogg".
std::string PreviewPlayerC::music_candidate()
{
  if (!m_music_file.empty())
    return m_music_file;
  const std::string stored = m_session.get_player().get_music_file();
  if (stored.empty())
    return "";
  return (std::filesystem::path(m_show).parent_path() / stored).string();
}

std::vector<std::string> PreviewPlayerC::watched_files()
{
  std::vector<std::string> files = m_dependencies;
  const std::string music = music_candidate();
  // The music file is added only once, even when the show also lists it as a dependency.
  if (!music.empty() && std::find(files.begin(), files.end(), music) == files.end())
    files.push_back(music);
  return files;
}

void PreviewPlayerC::open_music()
{
  const std::string file = music_candidate();
  // An empty candidate means no music and nothing to report.
  std::string problem = file.empty() ? "" : music_problem(file);
  std::string hint;
  std::error_code ignored;
  // A conversion hint is asked for only when the file exists and still has a problem.
  if (!problem.empty() && std::filesystem::is_regular_file(file, ignored))
    hint = music_convert_hint(file);
  m_has_music = false;
  if (!file.empty() && problem.empty()) {
    m_has_music = m_music.open(nullptr, 0, file.c_str()) && m_music.has_stream();
    if (!m_has_music)
      problem = "the sound output could not be opened for " + file;
  } else {
    // Without a usable file the stream is closed, so music from an earlier show does not keep
    // playing.
    m_music.close();
  }
  m_music_path = m_has_music ? file : "";
  m_overlay.set_music(m_music_path);
  report_music_problem(problem, hint);
}

void PreviewPlayerC::report_music_problem(const std::string& problem, const std::string& hint)
{
  // Said once, and again only when the reason changes.
  if (problem == m_music_problem)
    return;
  m_music_problem = problem;
  const std::string advice = hint.empty() ? "" : " (" + hint + ")";
  // An empty problem is recorded silently, so a later failure is printed again.
  if (!problem.empty())
    std::fprintf(stderr, "kvtool: no sound: %s%s\n", problem.c_str(), advice.c_str());
}

// Worked example at 48 ticks per second: origin 96, music origin 2000 ms and music at 3000 ms give
// 96 + floor(1000 * 48 / 1000) = 144.
int PreviewPlayerC::time_at_music(int music_ms)
{
  return m_origin + static_cast<int>(std::floor((music_ms - m_music_origin_ms) * tempo().ticks_per_second() / 1000.0));
}

// Paused, the time stands at m_origin; playing, it counts from the anchors set by play_at, or by
// adopt_reloaded.
int PreviewPlayerC::get_time()
{
  if (m_paused)
    return m_origin;
  const double per_second = tempo().ticks_per_second();
  if (m_music_clock)
    return time_at_music(m_music.time());
  const double seconds = static_cast<double>(SDL_GetPerformanceCounter() - m_started) /
                         static_cast<double>(SDL_GetPerformanceFrequency());
  return m_origin + static_cast<int>(seconds * per_second);
}

void PreviewPlayerC::restart()
{
  play_at(0);
}

void PreviewPlayerC::pause_at(int t)
{
  m_music.stop();
  m_music_clock = false;
  // Negative times are clamped to 0; the music stops, so a later play_at restarts it from the new
  // origin.
  m_origin = std::max(0, t);
  m_paused = true;
}

void PreviewPlayerC::play_at(int t)
{
  m_origin = std::max(0, t);
  m_paused = false;
  // The wall clock restarts here; it is used only when no music is open.
  m_started = SDL_GetPerformanceCounter();
  m_music_clock = m_has_music;
  if (m_has_music) {
    // The music follows the picture: it plays from the same moment, and the clock counts
    // from there.
    m_music_origin_ms = static_cast<int>(std::floor(m_origin * 1000.0 / tempo().ticks_per_second()));
    m_music.play_from(m_music_origin_ms);
  }
}

void PreviewPlayerC::seek(int t)
{
  if (m_paused)
    pause_at(t);
  else
    play_at(t);
}

// Scans every label for the nearest one strictly after t, or strictly before t minus the slack.
int PreviewPlayerC::label_near(int t, bool forward)
{
  CompositionC* composition = m_session.get_player().get_composition();
  if (!composition)
    return -1;
  // While playing, "previous" skips a label passed a moment ago so that presses go back.
  const int slack = m_paused || forward ? 0 : tempo().ticks_per_beat() / 2;
  int found = -1;
  for (int i = 0; i < composition->get_label_count(); ++i) {
    const int time = composition->get_label_time(i);
    if (forward && time > t && (found < 0 || time < found))
      found = time;
    if (!forward && time < t - slack && (found < 0 || time > found))
      found = time;
  }
  return found;
}

void PreviewPlayerC::handle_key(const WindowMessage& message)
{
  const SDL_Event* event = reinterpret_cast<const SDL_Event*>(message.event);
  const bool shift = (event->key.keysym.mod & KMOD_SHIFT) != 0;
  CompositionC* composition = m_session.get_player().get_composition();
  // Shift steps by the composition's time setting B in beats, at least 1.
  const int beats = shift && composition ? std::max(1, composition->get_time_setting_b()) : 1;
  const int step = tempo().ticks_per_beat() * beats;
  const int end = composition ? composition->get_end_time() : 0;
  // The time is clamped to the end, so keys act inside the show even when the clock has run past
  // it.
  const int t = std::min(get_time(), end);
  switch (message.detail) {
  case SDLK_SPACE:
    if (m_paused)
      play_at(t >= end ? 0 : t);
    else
      pause_at(t);
    break;
  case SDLK_LEFT:
  case SDLK_RIGHT:
    // Example with 4 ticks per beat and Shift with B = 4: the step is 16, so Left at t = 10 seeks
    // max(0, -6) = 0.
    seek(std::min(end, std::max(0, t + (message.detail == SDLK_LEFT ? -step : step))));
    break;
  case SDLK_HOME:
    if (m_paused)
      pause_at(0);
    else
      restart();
    break;
  case SDLK_PAGEUP:
  case SDLK_PAGEDOWN: {
    const int label = label_near(t, message.detail == SDLK_PAGEDOWN);
    if (label >= 0)
      seek(label);
    else if (message.detail == SDLK_PAGEUP)
      seek(0);
    break;
  }
  case SDLK_i:
    // Any ticks are taken; has_loop ignores an out point at or before the in point.
    m_loop_in = t;
    break;
  case SDLK_o:
    m_loop_out = t;
    break;
  case SDLK_l:
    m_loop_in = m_loop_out = -1;
    break;
  case SDLK_TAB:
    m_overlay_visible = !m_overlay_visible;
    // Clearing this keeps an overlay the viewer chose open after a later build succeeds.
    m_overlay_for_error = false;
    break;
  default:
    break;
  }
}

void PreviewPlayerC::update_title(int t)
{
  const ShowTempo show_tempo = tempo();
  char title[256];
  // The beat is t divided by ticks per beat and the seconds are t divided by ticks per second;
  // snprintf cuts the title at 255 characters.
  std::snprintf(title, sizeof(title), "kvtool play %s - %d ticks, beat %.2f, %.2fs, %.0f fps%s%s",
                std::filesystem::path(m_show).filename().c_str(), t,
                static_cast<double>(t) / show_tempo.ticks_per_beat(), t / show_tempo.ticks_per_second(), m_fps,
                m_paused ? " [paused]" : "", m_last_error.empty() ? "" : " [does not build]");
  m_title = title;
  SDL_SetWindowTitle(static_cast<SDL_Window*>(m_renderer.get_device()->get_hwnd()), title);
}

bool PreviewPlayerC::step()
{
  if (!m_opened)
    return false;
  GraphicsDriverC* device = m_renderer.get_device();
  WindowMessage message;
  // At most one message is handled per call and no frame is drawn then, so queued events are
  // drained before the next frame.
  if (peek_window_message(device->get_hwnd(), message)) {
    if (message.posted && message.code == DEVICE_QUIT_REQUEST)
      return false;
    // Key presses go to handle_key, not to the overlay; other events reach the overlay only while
    // it is shown, and every message is dispatched.
    if (!message.posted && message.code == SDL_KEYDOWN)
      handle_key(message);
    else if (!message.posted && m_overlay_visible)
      m_overlay.handle_event(*reinterpret_cast<const SDL_Event*>(message.event));
    dispatch_window_message(message);
    return true;
  }
  CompositionC* composition = m_session.get_player().get_composition();
  const int end = composition->get_end_time();
  int t = get_time();
  // The loop wraps before the end check, so an out point beyond the end never fires and the show
  // pauses at its end.
  if (!m_paused && has_loop() && t >= m_loop_out) {
    play_at(m_loop_in);
    t = m_loop_in;
  }
  if (!m_paused && t >= end) {
    pause_at(end);
    t = end;
  }
  // At the end the last frame stays on screen: the end time itself is past every span.
  m_drawn_time = std::max(0, std::min(t, end - 1));
  if (m_overlay_visible)
    m_renderer.set_overlay([this, t]() { draw_overlay_at(t); });
  else
    m_renderer.set_overlay(nullptr);
  m_renderer.draw(m_drawn_time, nullptr);
  // draw_overlay_at records the overlay's seek while the frame is drawn; it is applied only after
  // drawing finishes.
  if (m_overlay_seek >= 0) {
    seek(m_overlay_seek);
    m_overlay_seek = -1;
  }
  ++m_frames;
  const uint64_t now = SDL_GetTicks64();
  if (now - m_fps_start >= 500) {
    // Example: 30 frames counted over 500 ms give 60 fps.
    m_fps = m_frames * 1000.0 / static_cast<double>(now - m_fps_start);
    m_frames = 0;
    m_fps_start = now;
  }
  update_title(t);
  if (now - m_last_check >= CHANGE_CHECK_MS) {
    m_last_check = now;
    reload_if_changed();
  }
  if (m_paused)
    SDL_Delay(10);
  return true;
}

std::vector<PreviewOverlayC::Notice> PreviewPlayerC::get_notices() const
{
  std::vector<PreviewOverlayC::Notice> notices;
  if (!m_last_error.empty())
    notices.push_back({PreviewOverlayC::Notice::NOTICE_ERROR, m_last_error});
  if (!m_music_problem.empty())
    notices.push_back({PreviewOverlayC::Notice::NOTICE_WARNING, "No sound: " + m_music_problem});
  for (const std::string& note : scenes_without_camera(m_session.get_player().get_import_list()))
    notices.push_back({PreviewOverlayC::Notice::NOTICE_WARNING, note});
  return notices;
}

void PreviewPlayerC::draw_overlay_at(int t)
{
  PreviewOverlayC::State state{m_session.get_player().get_composition(), t, m_paused, m_loop_in, m_loop_out, m_fps,
                               get_notices()};
  // The overlay answers a tick to seek to, or a negative value for none.
  m_overlay_seek = m_overlay.draw(static_cast<SDL_Window*>(m_renderer.get_device()->get_hwnd()),
                                  m_renderer.get_width(), m_renderer.get_height(), state);
}

int PreviewPlayerC::run()
{
  std::string error;
  if (!open(error)) {
    std::fprintf(stderr, "kvtool: %s\n", error.c_str());
    // A failed open prints its reason and gives exit code 1.
    return 1;
  }
  while (step()) {
  }
  return 0;
}

bool PreviewPlayerC::reload_if_changed()
{
  // The times are taken before reading: a file written while it is read has a newer time
  // by the next check, and is read again.
  StampMap now = stamps_of(watched_files());
  if (now == m_stamps)
    return false;
  // Where picture and music are: the music goes on from there when it stays the same.
  const int music_ms = m_music_clock ? m_music.time() : 0;
  const int t = m_music_clock ? time_at_music(music_ms) : get_time();
  const bool paused = m_paused;
  const std::string music_before = music_candidate();
  std::vector<std::string> load_errors;
  std::vector<std::string> dependencies;
  std::string error;
  m_renderer.get_device()->activate();
  const bool loaded = load_show(m_session, m_show, load_errors, error, &dependencies);
  ++m_build_count;
  const bool first_build = loaded && m_waiting_for_fix;
  m_waiting_for_fix = m_waiting_for_fix && !loaded;
  const bool music_changed = music_file_changed(music_before, now);
  watch_after_build(loaded, dependencies, now);
  if (!loaded) {
    // A description that does not build leaves the show as it was.
    build_failed(error);
    // A failed build that leaves no composition returns before adopting anything.
    if (!m_session.get_player().get_composition())
      return false;
  } else {
    m_last_error.clear();
    if (m_overlay_for_error)
      m_overlay_visible = m_overlay_for_error = false;
    ++m_reload_count;
    std::fprintf(stderr, "kvtool: reloaded %s\n", m_show.c_str());
  }
  if (first_build)
    start_fixed_show();
  else
    adopt_reloaded(t, paused, music_ms, music_changed);
  return loaded;
}

// Counts as changed when the candidate's name differs, or when its time is missing from either map
// or differs between them; an unchanged empty name is unchanged.
bool PreviewPlayerC::music_file_changed(const std::string& before, const StampMap& now)
{
  const std::string file = music_candidate();
  if (file != before)
    return true;
  const auto stamp_before = m_stamps.find(file);
  const auto stamp_now = now.find(file);
  return !file.empty() &&
         (stamp_before == m_stamps.end() || stamp_now == now.end() || stamp_before->second != stamp_now->second);
}

void PreviewPlayerC::watch_after_build(bool loaded, const std::vector<std::string>& dependencies, const StampMap& now)
{
  if (loaded) {
    // After a successful build only the files it reported are watched.
    m_dependencies = dependencies;
  } else {
    // A build that stops early knows only part of its files: keep watching the earlier
    // ones too, so that fixing any of them is seen.
    for (const std::string& file : dependencies) {
      if (std::find(m_dependencies.begin(), m_dependencies.end(), file) == m_dependencies.end())
        m_dependencies.push_back(file);
    }
  }
  // Files read before are compared with the times taken before the build.
  StampMap stamps = stamps_of(watched_files());
  // A file written during the build keeps its older pre-build time here, so the next check sees a
  // newer time and rebuilds again.
  for (auto& stamp : stamps) {
    auto before = now.find(stamp.first);
    if (before != now.end())
      stamp.second = before->second;
  }
  m_stamps = stamps;
}

void PreviewPlayerC::build_failed(const std::string& error)
{
  m_last_error = error;
  std::fprintf(stderr, "kvtool: %s\n", error.c_str());
  // The reason shows at once; the overlay closes again when the show builds.
  if (!m_overlay_visible)
    m_overlay_visible = m_overlay_for_error = true;
}

void PreviewPlayerC::start_fixed_show()
{
  // The first build that succeeds: the window takes the show's size, and the show plays
  // from the start with its music.
  CompositionC* composition = m_session.get_player().get_composition();
  // The window is resized before adopt_document, which fits the layout into the new size.
  m_renderer.resize(composition->get_layout_width(), composition->get_layout_height());
  m_renderer.adopt_document();
  open_music();
  restart();
}

void PreviewPlayerC::adopt_reloaded(int t, bool paused, int music_ms, bool music_changed)
{
  m_renderer.adopt_document();
  if (music_changed)
    open_music();
  // A paused show stays paused at the same tick under the new document.
  if (paused) {
    pause_at(t);
  } else if (m_music_clock && !music_changed) {
    // The same music goes on untouched (a seek would repeat what the device holds); the
    // picture's time is counted from here at the new tempo.
    m_origin = std::max(0, t);
    m_music_origin_ms = music_ms;
  } else {
    // Otherwise the show plays from t, and the music, if any, is started there again.
    play_at(t);
  }
}
