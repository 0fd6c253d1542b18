/*
 * Keeps the play head as an origin tick plus a clock start: play_at records the origin together
 * with the performance counter and, when music is open, the music position in milliseconds, and
 * clock_time adds the elapsed clock converted to ticks. update, called once a frame, applies the
 * loop and the end and clamps the shown time, while pause_at freezes it at the origin. Scrubbing
 * bypasses the clock and sets m_shown directly, restarting the music at most once every
 * SCRUB_INTERVAL_MS.
 */
#include "app/PlayHeadC.h"

#include "session/MusicCheck.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace {
// A scrub plays the music from the pointer's place at most this often.
const uint64_t SCRUB_INTERVAL_MS = 60;
}

PlayHeadC::PlayHeadC() {}

PlayHeadC::~PlayHeadC()
{
  m_music.stop();
  m_music.close();
}

void PlayHeadC::open_music(const std::string& file)
{
  // Place and play state are taken before the stream closes, so the play head resumes at the same
  // tick in the same state.
  const int t = m_shown;
  const bool playing = !m_paused;
  m_music.stop();
  m_music.close();
  m_music_file = file;
  m_has_music = false;
  // music_problem is consulted first; the stream is opened only when it reports nothing.
  m_music_problem = file.empty() ? "" : music_problem(file);
  if (!file.empty() && m_music_problem.empty()) {
    m_has_music = m_music.open(nullptr, 0, file.c_str()) && m_music.has_stream();
    if (!m_has_music)
      m_music_problem = "the sound output could not be opened for " + file;
  }
  if (playing)
    play_at(t);
  else
    pause_at(t);
}

void PlayHeadC::set_show(const ShowTempo& tempo, int end)
{
  // The clock counts from the current place at the new tempo.
  const int t = m_shown;
  const bool tempo_changed =
      tempo.beats_per_minute != m_tempo.beats_per_minute || tempo.beat_divisions != m_tempo.beat_divisions;
  m_tempo = tempo;
  m_end = std::max(0, end);
  // Only a tempo change during playback restarts the clock; a paused clock_time is the origin
  // alone and needs no tempo.
  if (tempo_changed && !m_paused)
    play_at(t);
}

int PlayHeadC::clock_time()
{
  if (m_paused)
    return m_origin;
  const double per_second = m_tempo.ticks_per_second();
  // At 100 ticks per second, origin 150 and music origin 1000 ms, a music time of 2500 ms gives
  // 150 + floor(1500 * 100 / 1000) = 300.
  if (m_has_music)
    return m_origin + static_cast<int>(std::floor((m_music.time() - m_music_origin_ms) * per_second / 1000.0));
  const double seconds = static_cast<double>(SDL_GetPerformanceCounter() - m_started) /
                         static_cast<double>(SDL_GetPerformanceFrequency());
  return m_origin + static_cast<int>(seconds * per_second);
}

int PlayHeadC::update()
{
  // While scrubbing, the clock is ignored and scrub_to's place stands.
  if (m_scrubbing)
    return m_shown;
  int t = clock_time();
  // The loop is tested before the end, so a loop whose out point lies past the end never repeats:
  // playback pauses at the end first.
  if (!m_paused && has_loop() && t >= m_loop_out) {
    play_at(m_loop_in);
    t = m_loop_in;
  }
  if (!m_paused && t >= m_end) {
    pause_at(m_end);
    t = m_end;
  }
  m_shown = std::max(0, std::min(t, m_end));
  return m_shown;
}

void PlayHeadC::play_at(int t)
{
  m_origin = std::max(0, t);
  m_shown = m_origin;
  m_paused = false;
  m_started = SDL_GetPerformanceCounter();
  if (m_has_music) {
    // The music restarts at the origin in milliseconds: 300 ticks at 100 ticks per second starts
    // it at 3000 ms.
    m_music_origin_ms = static_cast<int>(std::floor(m_origin * 1000.0 / m_tempo.ticks_per_second()));
    m_music.play_from(m_music_origin_ms);
  }
}

void PlayHeadC::pause_at(int t)
{
  m_music.stop();
  m_origin = std::max(0, t);
  m_shown = m_origin;
  m_paused = true;
}

void PlayHeadC::toggle()
{
  if (m_paused)
    play();
  else
    pause();
}

void PlayHeadC::play()
{
  // Playing from the end restarts at the loop's in point when there is a loop, else at 0.
  const int t = m_shown >= m_end ? (has_loop() ? m_loop_in : 0) : m_shown;
  play_at(t);
}

void PlayHeadC::pause()
{
  // Reads the clock through update so playback stops where it is now rather than at the last
  // frame's place.
  pause_at(update());
}

void PlayHeadC::seek(int t)
{
  t = std::max(0, std::min(t, m_end));
  if (m_paused)
    pause_at(t);
  else
    play_at(t);
}

void PlayHeadC::begin_scrub()
{
  if (m_scrubbing)
    return;
  m_scrub_was_playing = !m_paused;
  m_scrubbing = true;
  m_scrub_played = 0;
}

void PlayHeadC::scrub_to(int t)
{
  t = std::max(0, std::min(t, m_end));
  const uint64_t now = SDL_GetTicks64();
  // m_scrub_played is 0 after begin_scrub, so the first move plays at once; later moves play only
  // when the place changed and 60 ms have passed.
  if (t != m_shown && now - m_scrub_played >= SCRUB_INTERVAL_MS) {
    // A little of the music at the pointer's place: played from there until the next move.
    play_at(t);
    m_scrub_played = now;
  }
  m_shown = t;
}

void PlayHeadC::end_scrub()
{
  if (!m_scrubbing)
    return;
  m_scrubbing = false;
  // Playback resumes at the scrubbed place only when it was playing before the scrub.
  if (m_scrub_was_playing)
    play_at(m_shown);
  else
    pause_at(m_shown);
}
