#pragma once
// PreviewPlayerC: the demo maker's preview window of `kvtool play`. It plays the show with
// its music, and the music follows every pause and seek:
//   Space          pause / resume        Left/Right   one beat back / on (Shift: a bar,
//   Home           back to the start                    time setting B beats)
//   PageUp/Down    previous / next label I / O        loop in / out point (L clears)
//   Tab            the overlay           Escape       quit
// With both loop points set (out after in) the show repeats between them. At the end the
// last frame stays on screen. When the description, any file it imports or the music file
// changes on disk the show is rebuilt and reloaded at the same position, the music going
// on where it is; a build that fails keeps the show and shows the reason in the overlay.
// A show that does not build at the start opens the window all the same (on an empty
// stand-in) with the reason in the overlay, and plays from the start once it builds.
// Music the player cannot play is said on standard error and in the overlay.
//
// Ownership: the session's player owns the document and the device; the preview owns the
// music stream and the renderer. Failure: open answers false with a reason (the show's
// file is not there, the device cannot start); a rebuild that fails keeps the show that
// was playing and records the reason (get_last_error).
#include "music/MusicStreamC.h"
#include "preview/PreviewOverlayC.h"
#include "render/FrameRendererC.h"
#include "session/ShowTime.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

class ToolSessionC;
struct WindowMessage;

class PreviewPlayerC {
public:
  PreviewPlayerC(ToolSessionC& session, const std::string& show, const std::string& music);
  ~PreviewPlayerC();
  PreviewPlayerC(const PreviewPlayerC&) = delete;
  PreviewPlayerC& operator=(const PreviewPlayerC&) = delete;

  bool open(std::string& error);
  // Handles one waiting window message, or draws one frame (and every quarter second
  // looks for changed files). False once the viewer asked to quit.
  bool step();
  // open, then step until quit; answers the exit code.
  int run();
  // Rebuilds and reloads when a file the show reads has changed; true when it reloaded.
  bool reload_if_changed();

  int get_time();
  // True while no build of the show has succeeded yet (the window shows the stand-in).
  bool is_waiting_for_fix() const { return m_waiting_for_fix; }
  // Why there is no sound ("" when the music plays, or when the show names none).
  const std::string& get_music_problem() const { return m_music_problem; }
  // The overlay's lines under the time: the build error, why there is no sound.
  std::vector<PreviewOverlayC::Notice> get_notices() const;
  bool is_paused() const { return m_paused; }
  int get_loop_in() const { return m_loop_in; }
  int get_loop_out() const { return m_loop_out; }
  bool has_loop() const { return m_loop_in >= 0 && m_loop_out > m_loop_in; }
  bool is_overlay_visible() const { return m_overlay_visible; }
  bool is_music_clock() const { return m_music_clock; }
  MusicStreamC& get_music() { return m_music; }
  int get_reload_count() const { return m_reload_count; }
  // Rebuilds tried, successful or not.
  int get_build_count() const { return m_build_count; }
  // The show time of the last frame drawn.
  int get_drawn_time() const { return m_drawn_time; }
  const std::string& get_last_error() const { return m_last_error; }
  const std::string& get_title() const { return m_title; }
  FrameRendererC& get_renderer() { return m_renderer; }
  PreviewOverlayC& get_overlay() { return m_overlay; }

private:
  typedef std::map<std::string, std::filesystem::file_time_type> StampMap;

  ShowTempo tempo();
  // Loads an empty show of the default device in place of one that does not build.
  bool load_stand_in(std::string& error);
  // The music file the show plays: --music, else the document's music file beside the show.
  std::string music_candidate();
  // The files whose change rebuilds: what the show reads, and its music file.
  std::vector<std::string> watched_files();
  void open_music();
  void report_music_problem(const std::string& problem, const std::string& hint);
  // Whether the music file is another one, or was written since `now`'s times were taken.
  bool music_file_changed(const std::string& before, const StampMap& now);
  // The files to watch after a build, with the times taken before it.
  void watch_after_build(bool loaded, const std::vector<std::string>& dependencies, const StampMap& now);
  // The reload's outcome: the build's reason kept and shown, or the new document adopted.
  void build_failed(const std::string& error);
  void start_fixed_show();
  void adopt_reloaded(int t, bool paused, int music_ms, bool music_changed);
  // The show time at a music position, as the clock counts it while the music plays.
  int time_at_music(int music_ms);
  void restart();
  void pause_at(int t);
  void play_at(int t);
  // Pauses or plays at t, as the preview is now.
  void seek(int t);
  // The nearest label after t (forward) or before it; -1 when there is none.
  int label_near(int t, bool forward);
  void handle_key(const WindowMessage& message);
  void update_title(int t);
  void draw_overlay_at(int t);

  ToolSessionC& m_session;
  std::string m_show;
  std::string m_music_file;
  std::vector<std::string> m_dependencies;
  StampMap m_stamps;
  FrameRendererC m_renderer;
  MusicStreamC m_music;
  PreviewOverlayC m_overlay;
  std::string m_music_path;
  std::string m_music_problem;
  bool m_waiting_for_fix = false;
  // The overlay was opened to show a build error (and closes when the build succeeds).
  bool m_overlay_for_error = false;
  int m_overlay_seek = -1;
  bool m_opened = false;
  bool m_has_music = false;
  bool m_music_clock = false;
  bool m_paused = false;
  int m_origin = 0;
  int m_music_origin_ms = 0;
  int m_loop_in = -1;
  int m_loop_out = -1;
  bool m_overlay_visible = false;
  uint64_t m_started = 0;
  uint64_t m_last_check = 0;
  uint64_t m_fps_start = 0;
  int m_frames = 0;
  double m_fps = 0.0;
  int m_reload_count = 0;
  int m_build_count = 0;
  int m_drawn_time = 0;
  std::string m_last_error;
  std::string m_title;
};
