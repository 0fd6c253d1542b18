// The shipped document cut short: at every top-level chunk boundary, a byte either side of
// one, and at positions spread through it. The player's loader answers every cut with a
// result and, for a failure, the message box; nothing is read outside the data (the
// sanitizer build checks that) and nothing leaks.
#include "CaptureStderr.h"
#include "imports/ImportListC.h"
#include "player/BuiltinClasses.h"
#include "player/DemoPlayerC.h"
#include "stream/ChunkReaderC.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> read_show()
{
  std::ifstream file(std::string(KV_SHOW_DIR) + "/show.dmo", std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

uint32_t u32_at(const std::vector<uint8_t>& bytes, size_t at)
{
  return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
         static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

struct Load {
  int result;
  std::string messages;
  int imports;
};

Load load(const std::vector<uint8_t>& document, size_t length)
{
  DemoPlayerC player;
  CaptureStderr capture;
  register_builtin_classes(player.get_registry());
  // The show's 3D part needs the keo module.
  player.get_registry().load_plugins(KV_DATA_DIR);
  player.init(nullptr, false);
  Load load;
  load.result = player.load_from_memory(document.data(), static_cast<int>(length));
  load.messages = capture.finish();
  load.imports = player.get_import_list() ? player.get_import_list()->get_handle_count() : 0;
  return load;
}

} // namespace

TEST(ShippedShowCut, EveryCutLoadsOrFailsWithAMessage)
{
  const std::vector<uint8_t> show = read_show();
  ASSERT_GT(show.size(), 1000u) << "no document at " << KV_SHOW_DIR;
  // The top-level chunks: id, version, size (header included), little-endian.
  std::vector<size_t> boundaries = {static_cast<size_t>(DOCUMENT_SIGNATURE_LENGTH)};
  std::vector<uint32_t> ids;
  while (boundaries.back() + 12 <= show.size()) {
    const size_t at = boundaries.back();
    ids.push_back(u32_at(show, at));
    boundaries.push_back(at + u32_at(show, at + 8));
  }
  ASSERT_EQ(boundaries.back(), show.size());
  ASSERT_GE(ids.size(), 4u);

  std::set<size_t> cuts;
  for (size_t boundary : boundaries)
    for (size_t cut : {boundary - 1, boundary, boundary + 1})
      if (cut > 0 && cut < show.size())
        cuts.insert(cut);
  uint32_t state = 2024;
  for (int i = 0; i < 40; ++i) {
    state = state * 1103515245u + 12345u;
    cuts.insert(1 + (state >> 8) % (show.size() - 1));
  }
  for (size_t cut : cuts) {
    SCOPED_TRACE("cut at " + std::to_string(cut) + " of " + std::to_string(show.size()));
    const Load result = load(show, cut);
    if (result.result != 0) {
      EXPECT_NE(result.messages.find("Load Error: "), std::string::npos) << result.messages;
    }
    size_t chunk = 0;
    while (chunk + 1 < boundaries.size() && boundaries[chunk + 1] <= cut)
      ++chunk;
    // One byte past a boundary is no chunk header: the document ends there just the same.
    if (cut != boundaries[chunk] && cut != boundaries[chunk] + 1) {
      EXPECT_NE(result.result, 0) << "a chunk cut short must fail the load";
      continue;
    }
    if (chunk == 0) {
      EXPECT_NE(result.result, 0) << "a signature alone is no document";
      continue;
    }
    // Whole chunks: everything in them loads. Without the device chunk the loader says
    // so and answers 3.
    int imports = 0;
    bool device = false;
    for (size_t i = 0; i < chunk; ++i) {
      imports += ids[i] == 0x1000 ? 1 : 0;
      device = device || ids[i] == 0x5000;
    }
    EXPECT_EQ(result.result, device ? 0 : 3);
    EXPECT_EQ(result.imports, imports);
    if (!device) {
      EXPECT_NE(result.messages.find("Load Error: No default device driver."), std::string::npos) << result.messages;
    }
  }
}
