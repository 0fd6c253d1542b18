// kvtool play's preview window on the real OpenGL device (SDL's offscreen driver) and the
// real music stream (SDL's dummy audio driver): keys arrive as real SDL events for the
// device window; the music follows pauses and seeks; loops, label jumps and the held last
// frame; changed files rebuild and reload the show at the same position with the music
// going on; a description that stops building keeps the show, one that does not build at
// the start waits in its window; music the player cannot play is said.
#include "anim/ActiveSpanC.h"
#include "composition/CompositionC.h"
#include "GraphicsDriverC.h"
#include "preview/PreviewOverlayC.h"
#include "preview/PreviewPlayerC.h"
#include "session/ToolSessionC.h"
#include "ShowFixtures.h"
#include "TempDir.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

namespace {

void press(PreviewPlayerC& preview, SDL_Keycode key, Uint16 modifiers = KMOD_NONE)
{
  SDL_Event event;
  SDL_zero(event);
  event.type = SDL_KEYDOWN;
  event.key.windowID = SDL_GetWindowID(static_cast<SDL_Window*>(preview.get_renderer().get_device()->get_hwnd()));
  event.key.keysym.sym = key;
  event.key.keysym.mod = modifiers;
  event.key.state = SDL_PRESSED;
  ASSERT_EQ(1, SDL_PushEvent(&event));
  // The key is handled within a few steps (messages come before frames).
  for (int i = 0; i < 5; ++i)
    preview.step();
}

// A mouse event of the type (motion, left button down or up) at (x, y) in the preview's
// window, then `steps` steps to handle it.
void mouse(PreviewPlayerC& preview, Uint32 type, int x, int y, int steps)
{
  SDL_Event event;
  SDL_zero(event);
  event.type = type;
  const Uint32 window = SDL_GetWindowID(static_cast<SDL_Window*>(preview.get_renderer().get_device()->get_hwnd()));
  if (type == SDL_MOUSEMOTION) {
    event.motion.windowID = window;
    event.motion.x = x;
    event.motion.y = y;
  } else {
    event.button.windowID = window;
    event.button.button = SDL_BUTTON_LEFT;
    if (type == SDL_MOUSEBUTTONDOWN)
      event.button.state = SDL_PRESSED;
    event.button.x = x;
    event.button.y = y;
  }
  ASSERT_EQ(1, SDL_PushEvent(&event));
  for (int i = 0; i < steps; ++i)
    preview.step();
}

// Makes sure the next check sees the file as changed, however coarse the clock.
void touch_later(const std::string& path)
{
  std::error_code ignored;
  auto stamp = std::filesystem::last_write_time(path, ignored);
  std::filesystem::last_write_time(path, stamp + std::chrono::seconds(2), ignored);
}

} // namespace

TEST(KvtoolPreview, KeysPauseSeekAndRestart)
{
  TempDir dir;
  write_text_file(dir.file("show.json"), R"({"composition": {"size": [64, 48], "end": "32b"}})");
  ToolSessionC session("no-plugins-here");
  PreviewPlayerC preview(session, dir.file("show.json"), "");
  std::string error;
  ASSERT_TRUE(preview.open(error)) << error;
  ASSERT_TRUE(preview.step());
  EXPECT_FALSE(preview.is_paused());

  press(preview, SDLK_SPACE);
  ASSERT_TRUE(preview.is_paused());
  const int paused_at = preview.get_time();
  EXPECT_NE(std::string::npos, preview.get_title().find("[paused]")) << preview.get_title();
  EXPECT_NE(std::string::npos, preview.get_title().find(std::to_string(paused_at) + " ticks")) << preview.get_title();

  press(preview, SDLK_RIGHT);
  EXPECT_EQ(paused_at + 1024, preview.get_time());
  press(preview, SDLK_RIGHT, KMOD_LSHIFT);
  EXPECT_EQ(paused_at + 1024 + 4096, preview.get_time());
  press(preview, SDLK_LEFT);
  EXPECT_EQ(paused_at + 4096, preview.get_time());
  for (int i = 0; i < 8; ++i)
    press(preview, SDLK_LEFT, KMOD_RSHIFT);
  EXPECT_EQ(0, preview.get_time());
  EXPECT_TRUE(preview.is_paused());

  press(preview, SDLK_SPACE);
  EXPECT_FALSE(preview.is_paused());
  press(preview, SDLK_RIGHT, KMOD_LSHIFT);
  EXPECT_GE(preview.get_time(), 4096);
  press(preview, SDLK_HOME);
  EXPECT_FALSE(preview.is_paused());
  EXPECT_LT(preview.get_time(), 4096);

  // Escape makes the device window ask to quit.
  SDL_Event event;
  SDL_zero(event);
  event.type = SDL_KEYDOWN;
  event.key.windowID = SDL_GetWindowID(static_cast<SDL_Window*>(preview.get_renderer().get_device()->get_hwnd()));
  event.key.keysym.sym = SDLK_ESCAPE;
  ASSERT_EQ(1, SDL_PushEvent(&event));
  bool running = true;
  for (int i = 0; i < 20 && running; ++i)
    running = preview.step();
  EXPECT_FALSE(running);
}

TEST(KvtoolPreview, ChangedFilesReloadAtTheSamePosition)
{
  TempDir dir;
  ASSERT_TRUE(write_solid_png(dir.file("pic.png"), 4, 4, 255, 0, 0));
  write_text_file(dir.file("show.json"),
                  R"({"imports": ["pic.png"], "composition": {"size": [64, 48], "end": "32b", "color": [1, 0, 0]}})");
  ToolSessionC session("no-plugins-here");
  PreviewPlayerC preview(session, dir.file("show.json"), "");
  std::string error;
  ASSERT_TRUE(preview.open(error)) << error;
  press(preview, SDLK_SPACE);
  press(preview, SDLK_RIGHT, KMOD_LSHIFT);
  const int position = preview.get_time();
  EXPECT_FALSE(preview.reload_if_changed());

  // The description changes: rebuilt, same position, new colour.
  write_text_file(dir.file("show.json"),
                  R"({"imports": ["pic.png"], "composition": {"size": [64, 48], "end": "32b", "color": [0, 1, 0]}})");
  touch_later(dir.file("show.json"));
  EXPECT_TRUE(preview.reload_if_changed());
  EXPECT_EQ(1, preview.get_reload_count());
  EXPECT_EQ(position, preview.get_time());
  EXPECT_TRUE(preview.is_paused());
  EXPECT_FLOAT_EQ(1.0f, session.get_player().get_composition()->get_layout_color().g);

  // An imported file changes: rebuilt as well.
  ASSERT_TRUE(write_solid_png(dir.file("pic.png"), 8, 8, 0, 0, 255));
  touch_later(dir.file("pic.png"));
  EXPECT_TRUE(preview.reload_if_changed());
  EXPECT_EQ(2, preview.get_reload_count());

  // A description that no longer builds keeps the show and says why.
  write_text_file(dir.file("show.json"), R"({"composition": {"end": "soon"}})");
  touch_later(dir.file("show.json"));
  EXPECT_FALSE(preview.reload_if_changed());
  EXPECT_EQ(2, preview.get_reload_count());
  EXPECT_NE(std::string::npos, preview.get_last_error().find("/composition/end")) << preview.get_last_error();
  ASSERT_NE(nullptr, session.get_player().get_composition());
  EXPECT_FLOAT_EQ(1.0f, session.get_player().get_composition()->get_layout_color().g);
  EXPECT_TRUE(preview.step());
}

TEST(KvtoolPreview, MusicFollowsSeeksLoopsAndLabelJumps)
{
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  TempDir dir;
  std::filesystem::copy_file(KV_TEST_MUSIC, dir.file("music.mp3"));
  write_text_file(dir.file("show.json"), R"({"music": "music.mp3", "composition": {"size": [64, 48], "end": "16b",
      "labels": [{"time": "2b", "name": "a"}, {"time": "6b", "name": "b"}]}})");
  ToolSessionC session("no-plugins-here");
  PreviewPlayerC preview(session, dir.file("show.json"), "");
  std::string error;
  ASSERT_TRUE(preview.open(error)) << error;
  ASSERT_TRUE(preview.step());
  ASSERT_TRUE(preview.is_music_clock()) << "the music drives the clock";
  const int rate = preview.get_music().get_sample_rate();
  ASSERT_GT(rate, 0);

  // A seek while playing: the music plays from the new place, the clock counts from there
  // and never goes back.
  press(preview, SDLK_RIGHT, KMOD_LSHIFT);
  EXPECT_TRUE(preview.is_music_clock());
  int previous = preview.get_time();
  EXPECT_GE(previous, 4096);
  EXPECT_LT(previous, 4096 + 2048);
  // The decoder went to the sample of the new place (and decodes ahead from there).
  EXPECT_GE(preview.get_music().get_decoder_frame(), 2LL * rate);
  for (int i = 0; i < 30; ++i) {
    preview.step();
    const int now = preview.get_time();
    EXPECT_GE(now, previous);
    previous = now;
  }

  // Pause, seek while paused, resume: the music resumes at the picture's time.
  press(preview, SDLK_SPACE);
  EXPECT_FALSE(preview.is_music_clock());
  press(preview, SDLK_HOME);
  EXPECT_EQ(0, preview.get_time());
  press(preview, SDLK_PAGEDOWN);
  EXPECT_EQ(2048, preview.get_time());
  press(preview, SDLK_PAGEDOWN);
  EXPECT_EQ(6144, preview.get_time());
  press(preview, SDLK_PAGEUP);
  EXPECT_EQ(2048, preview.get_time());
  press(preview, SDLK_SPACE);
  EXPECT_TRUE(preview.is_music_clock());
  EXPECT_GE(preview.get_time(), 2048);
  EXPECT_LT(preview.get_time(), 2048 + 2048);

  // A loop from "a" to half a beat later: playing stays inside it, coming back around.
  press(preview, SDLK_SPACE);
  press(preview, SDLK_PAGEUP);
  EXPECT_EQ(0, preview.get_time());
  press(preview, SDLK_PAGEDOWN);
  press(preview, SDLK_i);
  press(preview, SDLK_RIGHT);
  press(preview, SDLK_o);
  EXPECT_EQ(2048, preview.get_loop_in());
  EXPECT_EQ(3072, preview.get_loop_out());
  press(preview, SDLK_LEFT);
  press(preview, SDLK_SPACE);
  bool wrapped = false;
  previous = preview.get_time();
  const uint64_t until = SDL_GetTicks64() + 1500;
  while (SDL_GetTicks64() < until) {
    preview.step();
    const int now = preview.get_drawn_time();
    EXPECT_GE(now, 2048);
    EXPECT_LT(now, 3072 + 1024);
    wrapped = wrapped || now < previous;
    previous = now;
  }
  EXPECT_TRUE(wrapped) << "the loop came around";
  press(preview, SDLK_l);
  EXPECT_FALSE(preview.has_loop());

  // At the end the last frame is held, paused.
  press(preview, SDLK_PAGEDOWN);
  for (int i = 0; i < 4; ++i)
    press(preview, SDLK_RIGHT, KMOD_LSHIFT);
  for (int i = 0; i < 5; ++i)
    preview.step();
  EXPECT_TRUE(preview.is_paused());
  EXPECT_EQ(16384 - 1, preview.get_drawn_time());
}

TEST(KvtoolPreview, ReloadWatchesImportsAfterAFailedBuild)
{
  TempDir dir;
  ASSERT_TRUE(write_solid_png(dir.file("pic.png"), 4, 4, 255, 0, 0));
  write_text_file(dir.file("show.json"), R"({"imports": ["pic.png"], "composition": {"size": [64, 48]}})");
  ToolSessionC session("no-plugins-here");
  PreviewPlayerC preview(session, dir.file("show.json"), "");
  std::string error;
  ASSERT_TRUE(preview.open(error)) << error;
  // The description breaks before its imports are read: the picture is still watched.
  write_text_file(dir.file("show.json"), R"({"imports": ["pic.png"], "composition": {"size": [64, 48]},})");
  touch_later(dir.file("show.json"));
  EXPECT_FALSE(preview.reload_if_changed());
  EXPECT_EQ(1, preview.get_build_count());
  EXPECT_NE(std::string::npos, preview.get_last_error().find("show.json")) << preview.get_last_error();
  touch_later(dir.file("pic.png"));
  EXPECT_FALSE(preview.reload_if_changed());
  EXPECT_EQ(2, preview.get_build_count());
  EXPECT_FALSE(preview.reload_if_changed());
  EXPECT_EQ(2, preview.get_build_count());
}

TEST(KvtoolPreview, OverlayDrawsTheTimelineAndAClickSeeks)
{
  TempDir dir;
  write_text_file(dir.file("show.json"), R"({"composition": {"size": [320, 240], "end": "16b", "color": [0, 0, 0],
      "labels": [{"time": "2b", "name": "a"}], "layers": [{"span": ["4b", "8b"]}]}})");
  ToolSessionC session("no-plugins-here");
  PreviewPlayerC preview(session, dir.file("show.json"), "");
  std::string error;
  ASSERT_TRUE(preview.open(error)) << error;
  press(preview, SDLK_SPACE);
  std::vector<uint8_t> plain;
  preview.get_renderer().draw(0, &plain);
  press(preview, SDLK_TAB);
  ASSERT_TRUE(preview.is_overlay_visible());
  std::vector<uint8_t> covered;
  preview.get_renderer().draw(0, &covered);
  ASSERT_EQ(plain.size(), covered.size());
  // The strip lies along the bottom (rows run from the bottom up): something is drawn there.
  int changed = 0;
  for (int y = 0; y < 60; ++y) {
    for (int x = 0; x < 320; ++x)
      changed += covered[(static_cast<size_t>(y) * 320 + x) * 4 + 0] != plain[(static_cast<size_t>(y) * 320 + x) * 4 + 0];
  }
  EXPECT_GT(changed, 1000);

  // A click in the middle of the strip seeks to the middle of the show.
  PreviewOverlayC& overlay = preview.get_overlay();
  ASSERT_GT(overlay.get_strip_width(), 0.0f);
  const int x = static_cast<int>(overlay.get_strip_left() + overlay.get_strip_width() / 2);
  const int y = static_cast<int>(overlay.get_strip_top() + 4);
  mouse(preview, SDL_MOUSEMOTION, x, y, 4);
  mouse(preview, SDL_MOUSEBUTTONDOWN, x, y, 6);
  mouse(preview, SDL_MOUSEBUTTONUP, x, y, 4);
  EXPECT_NEAR(8192, preview.get_time(), 16384 / overlay.get_strip_width() + 2);
  EXPECT_TRUE(preview.is_paused());
  EXPECT_EQ(8192, PreviewOverlayC::time_at(50.0f, 0.0f, 100.0f, 16384));
}

// A span's key times hold its own offset already: the strip adds only the offset of what
// holds it (the layer's, for an effect), as the studio's timeline does.
TEST(KvtoolPreview, OverlaySpansCountEachOffsetOnce)
{
  ActiveSpanC span;
  span.set_offset(1000);
  span.add_key(1000);  // on at 1000 in the span's holder's time (stored as 0)
  span.add_key(1500);
  span.add_key(3000);  // on again until the end
  typedef std::vector<std::pair<int, int>> Stretches;
  EXPECT_EQ(Stretches({{1000, 1500}, {3000, 8000}}), PreviewOverlayC::span_stretches(&span, 0, 8000));
  EXPECT_EQ(Stretches({{1200, 1700}, {3200, 8000}}), PreviewOverlayC::span_stretches(&span, 200, 8000));
  // Cut to the show: before 0 and past the end.
  EXPECT_EQ(Stretches({{0, 500}, {2000, 2600}}), PreviewOverlayC::span_stretches(&span, -1000, 2600));
  EXPECT_TRUE(PreviewOverlayC::span_stretches(nullptr, 0, 8000).empty());
}

TEST(KvtoolPreview, AShowThatDoesNotBuildAtTheStartWaitsInItsWindowForTheFix)
{
  TempDir dir;
  write_text_file(dir.file("show.json"), R"({"composition": {"size": [64, 48], "end": "soon"}})");
  ToolSessionC session("no-plugins-here");
  PreviewPlayerC preview(session, dir.file("show.json"), "");
  std::string error;
  testing::internal::CaptureStderr();
  ASSERT_TRUE(preview.open(error)) << error;
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(std::string::npos, said.find("/composition/end")) << said;
  EXPECT_TRUE(preview.is_waiting_for_fix());
  EXPECT_NE(std::string::npos, preview.get_last_error().find("/composition/end")) << preview.get_last_error();
  // The window is open and the reason shows in the overlay without a key.
  EXPECT_TRUE(preview.is_overlay_visible());
  // Window messages first, then frames.
  for (int i = 0; i < 10; ++i)
    EXPECT_TRUE(preview.step());
  EXPECT_NE(std::string::npos, preview.get_title().find("[does not build]")) << preview.get_title();
  EXPECT_FALSE(preview.reload_if_changed());

  // Still broken: the reason is updated, the window stays.
  write_text_file(dir.file("show.json"), R"({"composition": {"size": [64, 48], "end": "2b",)");
  touch_later(dir.file("show.json"));
  EXPECT_FALSE(preview.reload_if_changed());
  EXPECT_TRUE(preview.is_waiting_for_fix());
  EXPECT_TRUE(preview.step());

  // Fixed: the show plays from the start in a window of its size, the overlay closes.
  write_text_file(dir.file("show.json"), R"({"composition": {"size": [64, 48], "end": "32b", "color": [0, 1, 0]}})");
  touch_later(dir.file("show.json"));
  EXPECT_TRUE(preview.reload_if_changed());
  EXPECT_FALSE(preview.is_waiting_for_fix());
  EXPECT_EQ("", preview.get_last_error());
  EXPECT_FALSE(preview.is_overlay_visible());
  EXPECT_FALSE(preview.is_paused());
  for (int i = 0; i < 10; ++i)
    EXPECT_TRUE(preview.step());
  EXPECT_EQ(64, preview.get_renderer().get_width());
  EXPECT_EQ(48, preview.get_renderer().get_height());
  std::vector<uint8_t> rgba;
  preview.get_renderer().draw(0, &rgba);
  ASSERT_EQ(64u * 48u * 4u, rgba.size());
  for (size_t at : {size_t(0), size_t(24 * 64 + 32) * 4, rgba.size() - 4})
    EXPECT_EQ(0, rgba[at]) << at;
  EXPECT_EQ(255, rgba[(24u * 64u + 32u) * 4u + 1]);
  EXPECT_EQ(255, rgba[rgba.size() - 3]);
}

TEST(KvtoolPreview, MusicThePlayerCannotPlayIsSaidAndTheShowPlaysWithoutIt)
{
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  TempDir dir;
  write_wav_file(dir.file("music.mp3"), 0.5);
  write_text_file(dir.file("show.json"), R"({"music": "music.mp3", "composition": {"size": [64, 48], "end": "16b"}})");
  ToolSessionC session("no-plugins-here");
  PreviewPlayerC preview(session, dir.file("show.json"), "");
  std::string error;
  testing::internal::CaptureStderr();
  ASSERT_TRUE(preview.open(error)) << error;
  const std::string said = testing::internal::GetCapturedStderr();
  const std::string reason = dir.file("music.mp3") + " is a WAV file; the player plays MP3 only";
  EXPECT_NE(std::string::npos, said.find("kvtool: no sound: " + reason + " (convert it to MP3")) << said;
  EXPECT_EQ(reason, preview.get_music_problem());
  EXPECT_FALSE(preview.is_music_clock());
  ASSERT_TRUE(preview.step());
  // The overlay says it too.
  const std::vector<PreviewOverlayC::Notice> notices = preview.get_notices();
  ASSERT_EQ(1u, notices.size());
  EXPECT_EQ(PreviewOverlayC::Notice::NOTICE_WARNING, notices[0].kind);
  EXPECT_EQ("No sound: " + reason, notices[0].text);

  // Converted in place: the next check plays it.
  std::filesystem::remove(dir.file("music.mp3"));
  std::filesystem::copy_file(KV_TEST_MUSIC, dir.file("music.mp3"));
  touch_later(dir.file("music.mp3"));
  EXPECT_TRUE(preview.reload_if_changed());
  EXPECT_EQ("", preview.get_music_problem());
  EXPECT_TRUE(preview.is_music_clock());
  EXPECT_TRUE(preview.get_notices().empty());
}

TEST(KvtoolPreview, AReloadLeavesTheMusicPlayingWhereItIs)
{
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  TempDir dir;
  std::filesystem::copy_file(KV_TEST_MUSIC, dir.file("music.mp3"));
  write_text_file(dir.file("show.json"), R"({"music": "music.mp3", "composition": {"size": [64, 48], "end": "32b"}})");
  ToolSessionC session("no-plugins-here");
  PreviewPlayerC preview(session, dir.file("show.json"), "");
  std::string error;
  ASSERT_TRUE(preview.open(error)) << error;
  const uint64_t until = SDL_GetTicks64() + 300;
  while (SDL_GetTicks64() < until)
    preview.step();
  ASSERT_TRUE(preview.is_music_clock());
  const long long decoded = preview.get_music().get_decoder_frame();
  const long long delivered = preview.get_music().get_frames_delivered();
  const int before = preview.get_time();
  ASSERT_GT(before, 0);

  // A new tempo: the music is not moved (the device goes on taking sound from where the
  // decoder was; a seek would start both again and repeat what the device still holds),
  // and the picture goes on from its time, now counted at the new tempo.
  write_text_file(dir.file("show.json"),
                  R"({"music": "music.mp3", "composition": {"size": [64, 48], "end": "32b", "tempo": 60}})");
  touch_later(dir.file("show.json"));
  ASSERT_TRUE(preview.reload_if_changed());
  EXPECT_TRUE(preview.is_music_clock());
  EXPECT_GE(preview.get_music().get_decoder_frame(), decoded);
  EXPECT_GE(preview.get_music().get_frames_delivered(), delivered);
  EXPECT_GE(preview.get_time(), before);
}
