// Leaks and memory over the shipped show: played from its start to an early end with the
// real OpenGL device, the leak checker finds nothing lost (sanitizer build); loaded and
// released a hundred times in one process, resident memory stops growing (ordinary build;
// the sanitizer build keeps freed memory in quarantine on purpose).
#include "CaptureStderr.h"
#include "composition/CompositionC.h"
#include "player/BuiltinClasses.h"
#include "player/DemoPlayerC.h"
#include "ProcessMemory.h"
#include "time/TimeBaseC.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define KV_LEAK_CHECKER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KV_LEAK_CHECKER 1
#endif
#endif
#ifdef KV_LEAK_CHECKER
#include <sanitizer/lsan_interface.h>
#endif

namespace {

std::vector<uint8_t> read_file(const std::string& path)
{
  std::ifstream file(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

const std::string SHOW_DIR = KV_SHOW_DIR;

} // namespace

TEST(ShippedShowLeaks, PlayedFromStartToEndNothingIsLost)
{
#ifndef KV_LEAK_CHECKER
  GTEST_SKIP() << "the leak checker is part of the sanitizer build (KOLVANE_SANITIZE=ON)";
#endif
  const std::vector<uint8_t> show = read_file(SHOW_DIR + "/show.dmo");
  const std::vector<uint8_t> music = read_file(SHOW_DIR + "/show.mp3");
  ASSERT_FALSE(show.empty());
  ASSERT_FALSE(music.empty());
  {
    DemoPlayerC player;
    register_builtin_classes(player.get_registry());
    player.get_registry().load_plugins(KV_DATA_DIR);
    ASSERT_TRUE(player.init(nullptr, false));
    player.set_resolution(320, 240);
    player.set_music_data(music.data(), static_cast<int>(music.size()));
    CaptureStderr capture;
    ASSERT_EQ(player.load_from_memory(show.data(), static_cast<int>(show.size())), 0);
    // The first three seconds: every picture is uploaded and the opening layers draw.
    CompositionC* composition = player.get_composition();
    composition->set_end_time(static_cast<int>(
        TimeBaseC::ticks_from_ms(3000.0, composition->get_beats_per_minute(), composition->get_beat_divisions())));
    EXPECT_EQ(player.run(), 0);
    const std::string text = capture.finish();
    EXPECT_NE(text.find("Device Create"), std::string::npos) << text;
  }
#ifdef KV_LEAK_CHECKER
  EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << "the leak checker reported memory lost (see above)";
#endif
}

TEST(ShippedShowLeaks, LoadingAndReleasingAHundredTimesKeepsMemoryFlat)
{
#ifdef KV_LEAK_CHECKER
  GTEST_SKIP() << "freed memory stays in the sanitizer's quarantine; the leak check covers this build";
#endif
  const std::vector<uint8_t> show = read_file(SHOW_DIR + "/show.dmo");
  ASSERT_FALSE(show.empty());
  // The show carries a 3D scene, so every cycle also loads and unloads the keo module and
  // reads the scene's stored form.
  long long settled = 0;
  for (int cycle = 1; cycle <= 100; ++cycle) {
    {
      DemoPlayerC player;
      CaptureStderr capture;
      register_builtin_classes(player.get_registry());
      player.get_registry().load_plugins(KV_DATA_DIR);
      player.init(nullptr, false);
      ASSERT_EQ(player.load_from_memory(show.data(), static_cast<int>(show.size())), 0) << capture.finish();
      capture.finish();
    }
    if (cycle == 10)
      settled = process_status_kb("VmRSS");
  }
  const long long final_kb = process_status_kb("VmRSS");
  ASSERT_GT(settled, 0);
  // After ten cycles the allocator has settled; ninety more may not add 5 MB (a leak of
  // the pictures or the document's objects would add their size every cycle).
  EXPECT_LT(final_kb - settled, 5 * 1024) << "resident memory grew from " << settled << " KB to " << final_kb << " KB";
  RecordProperty("rss_after_10_kb", static_cast<int>(settled));
  RecordProperty("rss_after_100_kb", static_cast<int>(final_kb));
}
