#pragma once
// PlayHeadC: the studio's play head and the music that follows it. While playing, the
// music's play position is the clock (as in the player and kvtool's preview); without
// music the performance counter is. Pausing stops the music, seeking plays it from the
// new moment, and scrubbing (a drag in the timeline) plays a little of the music at each
// place the pointer passes. With a loop (out after in) playing repeats between the points.
//
// Ownership: owns the music stream. Failure: music that does not open leaves the play
// head on the performance counter, with the reason in get_music_problem().
#include "music/MusicStreamC.h"
#include "session/ShowTime.h"

#include <cstdint>
#include <string>

class PlayHeadC {
public:
  PlayHeadC();
  ~PlayHeadC();
  PlayHeadC(const PlayHeadC&) = delete;
  PlayHeadC& operator=(const PlayHeadC&) = delete;

  // Opens the music file ("" for none); the play head keeps its place.
  void open_music(const std::string& file);
  const std::string& get_music_file() const { return m_music_file; }
  const std::string& get_music_problem() const { return m_music_problem; }
  bool has_music() const { return m_has_music; }

  // The show's tempo and end, taken at every rebuild.
  void set_show(const ShowTempo& tempo, int end);
  const ShowTempo& get_tempo() const { return m_tempo; }
  int get_end() const { return m_end; }

  // The play head in ticks; while playing it follows the clock, applying the loop and
  // stopping at the end. Call once a frame.
  int update();
  int get_time() const { return m_shown; }
  bool is_playing() const { return !m_paused; }
  void toggle();
  void play();
  void pause();
  void seek(int t);

  // Scrubbing: begin remembers whether the show played, each move plays the music from
  // the new place, end leaves the play head there (playing again only if it played).
  void begin_scrub();
  void scrub_to(int t);
  void end_scrub();
  bool is_scrubbing() const { return m_scrubbing; }

  void set_loop_in(int t) { m_loop_in = t; }
  void set_loop_out(int t) { m_loop_out = t; }
  void clear_loop() { m_loop_in = m_loop_out = -1; }
  int get_loop_in() const { return m_loop_in; }
  int get_loop_out() const { return m_loop_out; }
  bool has_loop() const { return m_loop_in >= 0 && m_loop_out > m_loop_in; }

private:
  int clock_time();
  void play_at(int t);
  void pause_at(int t);

  MusicStreamC m_music;
  std::string m_music_file;
  std::string m_music_problem;
  bool m_has_music = false;
  ShowTempo m_tempo;
  int m_end = 0;
  bool m_paused = true;
  int m_origin = 0;
  int m_music_origin_ms = 0;
  uint64_t m_started = 0;
  int m_shown = 0;
  int m_loop_in = -1;
  int m_loop_out = -1;
  bool m_scrubbing = false;
  bool m_scrub_was_playing = false;
  uint64_t m_scrub_played = 0;
};
