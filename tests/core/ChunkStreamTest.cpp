#include "stream/ChunkLoop.h"
#include "stream/ChunkReaderC.h"
#include "stream/ChunkWriterC.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

typedef std::vector<uint8_t> Bytes;

// A small tree: 0x10 { fields; 0x11 { string }; 0x12 {} }, then 0x20 { u32 }.
Bytes make_tree()
{
  ChunkWriterC w;
  w.open_memory(DOCUMENT_SIGNATURE, DOCUMENT_SIGNATURE_LENGTH);
  w.begin_chunk(0x10, 0x10001);
  w.write_i32(-7);
  w.write_f32(2.5f);
  w.begin_chunk(0x11, 1);
  w.write_string("Main Scene");
  w.end_chunk();
  w.begin_chunk(0x12, 1);
  w.end_chunk();
  w.end_chunk();
  w.begin_chunk(0x20, 2);
  w.write_u32(0xdeadbeef);
  w.end_chunk();
  EXPECT_EQ(w.close(), 0);
  return w.get_data();
}

Bytes raw_chunk(uint32_t id, uint32_t version, uint32_t size, const Bytes& payload = Bytes())
{
  Bytes b;
  for (uint32_t v : {id, version, size})
    for (int i = 0; i < 4; ++i)
      b.push_back(static_cast<uint8_t>(v >> (8 * i)));
  b.insert(b.end(), payload.begin(), payload.end());
  return b;
}

Bytes with_signature(const Bytes& body)
{
  Bytes b(DOCUMENT_SIGNATURE, DOCUMENT_SIGNATURE + DOCUMENT_SIGNATURE_LENGTH);
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

int open(ChunkReaderC& r, const Bytes& b)
{
  return r.open_memory(b.data(), static_cast<int>(b.size()), DOCUMENT_SIGNATURE, DOCUMENT_SIGNATURE_LENGTH);
}

// Walks every chunk, reading every payload byte, as a damaged-input probe.
int walk(ChunkReaderC& r, int depth = 0)
{
  int result;
  while ((result = r.open_chunk()) == 0) {
    uint8_t byte;
    if (depth < 3 && r.get_chunk_size() > 0)
      r.read(&byte, 1);
    if (depth < 3)
      walk(r, depth + 1);
    r.close_chunk();
  }
  return result;
}

} // namespace

TEST(ChunkStream, WriterAndReaderAgreeOnNestedChunks)
{
  Bytes data = make_tree();
  // Header size of the first chunk counts its 12 bytes and its children.
  ChunkReaderC r(nullptr);
  ASSERT_EQ(open(r, data), 0);
  ASSERT_EQ(r.open_chunk(), 0);
  EXPECT_EQ(r.get_chunk_id(), 0x10u);
  EXPECT_EQ(r.get_chunk_version(), 0x10001u);
  EXPECT_EQ(r.get_chunk_size(), 8 + (12 + 2 + 10) + 12);
  int32_t i;
  float f;
  EXPECT_EQ(r.read_i32(i), 0);
  EXPECT_EQ(r.read_f32(f), 0);
  EXPECT_EQ(i, -7);
  EXPECT_EQ(f, 2.5f);
  ASSERT_EQ(r.open_chunk(), 0);
  EXPECT_EQ(r.get_depth(), 2);
  char name[256];
  EXPECT_EQ(r.read_string(name, sizeof(name)), 0);
  EXPECT_STREQ(name, "Main Scene");
  EXPECT_EQ(r.close_chunk(), 0);
  ASSERT_EQ(r.open_chunk(), 0); // the empty 0x12
  EXPECT_EQ(r.get_chunk_size(), 0);
  EXPECT_EQ(r.close_chunk(), 0);
  // Payload exhausted: 1, and the depth stays.
  EXPECT_EQ(r.open_chunk(), 1);
  EXPECT_EQ(r.get_depth(), 1);
  EXPECT_EQ(r.close_chunk(), 0);
  ASSERT_EQ(r.open_chunk(), 0);
  uint32_t u;
  EXPECT_EQ(r.read_u32(u), 0);
  EXPECT_EQ(u, 0xdeadbeefu);
  // Closing the last chunk of the data makes the next open answer 1, sticky.
  EXPECT_EQ(r.close_chunk(), 0);
  EXPECT_EQ(r.get_error(), 1);
  EXPECT_EQ(r.open_chunk(), 1);
  EXPECT_EQ(r.read(&u, 4), 1);
}

TEST(ChunkStream, ClosingSkipsUnreadChildren)
{
  Bytes data = make_tree();
  ChunkReaderC r(nullptr);
  ASSERT_EQ(open(r, data), 0);
  ASSERT_EQ(r.open_chunk(), 0);
  EXPECT_EQ(r.close_chunk(), 0);
  ASSERT_EQ(r.open_chunk(), 0);
  EXPECT_EQ(r.get_chunk_id(), 0x20u);
}

TEST(ChunkStream, OpenResultCodes)
{
  ChunkReaderC r(nullptr);
  EXPECT_EQ(r.open_chunk(), 3); // no source
  uint8_t byte;
  EXPECT_EQ(r.read(&byte, 1), 3);
  EXPECT_EQ(r.leave_chunk(), 3);

  Bytes only_signature = with_signature(Bytes());
  ChunkReaderC empty(nullptr);
  ASSERT_EQ(open(empty, only_signature), 0);
  EXPECT_EQ(empty.open_chunk(), 2);
  EXPECT_EQ(empty.read(&byte, 1), 3); // no chunk open

  Bytes wrong = {'Q', 'U', 'A', 'R', 'X', '|', 'L', 'U', 'M', 'I', 'V', 'O', 'K', 'E', 0, 0};
  ChunkReaderC bad(nullptr);
  EXPECT_EQ(open(bad, wrong), 6);
  EXPECT_EQ(bad.get_error(), 6);
  EXPECT_EQ(bad.open_chunk(), 6);

  Bytes shorter = {'Q', 'U', 'A'};
  ChunkReaderC tiny(nullptr);
  EXPECT_EQ(open(tiny, shorter), 6);
}

TEST(ChunkStream, ShortReadIsSticky)
{
  Bytes data = with_signature(raw_chunk(1, 1, 16, {1, 2, 3, 4}));
  data.push_back(0); // so the chunk is not the last byte of the data
  ChunkReaderC r(nullptr);
  ASSERT_EQ(open(r, data), 0);
  ASSERT_EQ(r.open_chunk(), 0);
  uint8_t buffer[8];
  EXPECT_EQ(r.read(buffer, 8), 5); // only 4 bytes in the chunk
  EXPECT_EQ(r.get_error(), 5);
  EXPECT_EQ(r.read(buffer, 1), 5);
  EXPECT_EQ(r.close_chunk(), 5);
  EXPECT_EQ(r.open_chunk(), 5);
}

TEST(ChunkStream, ChunkSmallerThanItsHeaderNeverMovesBackwards)
{
  for (uint32_t size : {0u, 1u, 11u}) {
    Bytes data = with_signature(raw_chunk(1, 1, size, Bytes(20, 0)));
    ChunkReaderC r(nullptr);
    ASSERT_EQ(open(r, data), 0);
    int position = r.get_position();
    EXPECT_EQ(r.open_chunk(), 5) << size;
    EXPECT_GE(r.get_position(), position);
    EXPECT_EQ(r.open_chunk(), 5);
  }
}

TEST(ChunkStream, ChildReachingPastItsParentIsAReadError)
{
  Bytes child = raw_chunk(2, 1, 40, Bytes(4, 0));
  Bytes data = with_signature(raw_chunk(1, 1, static_cast<uint32_t>(12 + child.size()), child));
  data.insert(data.end(), 40, 0);
  ChunkReaderC r(nullptr);
  ASSERT_EQ(open(r, data), 0);
  ASSERT_EQ(r.open_chunk(), 0);
  EXPECT_EQ(r.open_chunk(), 5);
}

TEST(ChunkStream, Strings)
{
  ChunkWriterC w;
  w.open_memory("S", 1);
  w.begin_chunk(1, 1);
  w.write_string("");
  w.write_string(std::string(300, 'x'), 255);
  w.write_string("abcdef");
  w.end_chunk();
  Bytes data = w.get_data();
  ChunkReaderC r(nullptr);
  ASSERT_EQ(r.open_memory(data.data(), static_cast<int>(data.size()), "S", 1), 0);
  ASSERT_EQ(r.open_chunk(), 0);
  char buffer[256];
  std::memset(buffer, 'z', sizeof(buffer));
  EXPECT_EQ(r.read_string(buffer, sizeof(buffer)), 0);
  EXPECT_STREQ(buffer, "");
  std::string long_text;
  EXPECT_EQ(r.read_string(long_text), 0);
  EXPECT_EQ(long_text, std::string(255, 'x'));
  // A buffer too small for the text gets the start, terminated; the stream stays in step.
  char small[4] = {1, 1, 1, 1};
  EXPECT_EQ(r.read_string(small, sizeof(small)), 0);
  EXPECT_STREQ(small, "abc");
  EXPECT_EQ(r.get_position(), static_cast<int>(data.size()));
}

TEST(ChunkStream, FilePatchesAndErrorTexts)
{
  ChunkReaderC r(nullptr);
  ImportHandleC* slot_a = nullptr;
  ImportHandleC* slot_b = nullptr;
  r.add_file_patch(&slot_a, 5);
  r.add_file_patch(&slot_b, 0);
  EXPECT_EQ(r.get_file_patch_count(), 2);
  EXPECT_EQ(r.get_file_patch_slot(0), &slot_a);
  EXPECT_EQ(r.get_file_patch_index(0), 5);
  EXPECT_EQ(r.get_file_patch_index(1), 0);
  EXPECT_EQ(r.get_file_patch_slot(2), nullptr);
  r.add_error("first");
  r.add_error("second");
  EXPECT_EQ(r.get_error_count(), 2);
  EXPECT_STREQ(r.get_error_text(1), "second");
  EXPECT_EQ(r.get_error_text(2), nullptr);
}

TEST(ChunkStream, FileSourceReadsWhatTheWriterWrote)
{
  TempDir dir;
  std::string path = dir.file("tree.dmo");
  {
    ChunkWriterC w;
    ASSERT_EQ(w.open_file(path.c_str(), DOCUMENT_SIGNATURE, DOCUMENT_SIGNATURE_LENGTH), 0);
    w.begin_chunk(0x4000, 0x10001);
    w.write_string("music.mp3");
    w.end_chunk();
    ASSERT_EQ(w.close(), 0);
  }
  ChunkReaderC r(nullptr);
  EXPECT_EQ(r.open_file(dir.file("missing.dmo").c_str(), DOCUMENT_SIGNATURE, DOCUMENT_SIGNATURE_LENGTH), 3);
  ASSERT_EQ(r.open_file(path.c_str(), DOCUMENT_SIGNATURE, DOCUMENT_SIGNATURE_LENGTH), 0);
  EXPECT_EQ(r.open_file(path.c_str(), DOCUMENT_SIGNATURE, DOCUMENT_SIGNATURE_LENGTH), 3); // already open
  ASSERT_EQ(r.open_chunk(), 0);
  std::string name;
  EXPECT_EQ(r.read_string(name), 0);
  EXPECT_EQ(name, "music.mp3");
  EXPECT_EQ(r.close_chunk(), 0);
  EXPECT_EQ(r.open_chunk(), 1);

  ChunkReaderC wrong(nullptr);
  EXPECT_EQ(wrong.open_file(path.c_str(), "QUARN|OTHER", 11), 6);
}

TEST(ChunkStream, EveryTruncationStaysInsideTheBlock)
{
  Bytes data = make_tree();
  for (size_t cut = 1; cut < data.size(); ++cut) {
    // A fresh heap block of exactly the cut size, so that the sanitizer sees any overread.
    std::unique_ptr<uint8_t[]> block(new uint8_t[cut]);
    std::memcpy(block.get(), data.data(), cut);
    ChunkReaderC r(nullptr);
    if (r.open_memory(block.get(), static_cast<int>(cut), DOCUMENT_SIGNATURE, DOCUMENT_SIGNATURE_LENGTH) != 0)
      continue;
    int result = walk(r);
    EXPECT_NE(result, 0) << cut;
    EXPECT_LE(r.get_position(), static_cast<int>(cut));
  }
}

TEST(ChunkStream, GarbageStaysInsideTheBlock)
{
  uint32_t state = 12345;
  for (int round = 0; round < 200; ++round) {
    size_t size = 14 + (round * 7) % 120;
    std::unique_ptr<uint8_t[]> block(new uint8_t[size]);
    std::memcpy(block.get(), DOCUMENT_SIGNATURE, 14);
    for (size_t i = 14; i < size; ++i) {
      state = state * 214013u + 2531011u;
      // Small values make plausible sizes often enough to nest.
      block[i] = static_cast<uint8_t>((state >> 16) % (round % 2 ? 256 : 40));
    }
    ChunkReaderC r(nullptr);
    ASSERT_EQ(r.open_memory(block.get(), static_cast<int>(size), DOCUMENT_SIGNATURE, 14), 0);
    walk(r);
    EXPECT_LE(r.get_position(), static_cast<int>(size));
  }
}

TEST(ChunkStream, CutAtAnInnerChunkBoundaryIsAReadError)
{
  Bytes data = make_tree();
  // Cut right after the nested 0x11 chunk: the enclosing 0x10 chunk says more follows.
  size_t cut = DOCUMENT_SIGNATURE_LENGTH + 12 + 8 + 12 + 2 + 10;
  std::unique_ptr<uint8_t[]> block(new uint8_t[cut]);
  std::memcpy(block.get(), data.data(), cut);
  ChunkReaderC r(nullptr);
  ASSERT_EQ(r.open_memory(block.get(), static_cast<int>(cut), DOCUMENT_SIGNATURE, DOCUMENT_SIGNATURE_LENGTH), 0);
  ASSERT_EQ(r.open_chunk(), 0);
  uint8_t skip[8];
  ASSERT_EQ(r.read(skip, 8), 0);
  ASSERT_EQ(r.open_chunk(), 0);
  EXPECT_EQ(r.close_chunk(), 0);
  EXPECT_EQ(r.open_chunk(), 5);
}

TEST(ChunkStream, MemoryBlockWithOneTrailingByteReadsAsComplete)
{
  // A padded or zero-terminated resource: the whole tree, then one byte more.
  Bytes data = make_tree();
  data.push_back(0);
  ChunkReaderC r(nullptr);
  ASSERT_EQ(open(r, data), 0);
  ASSERT_EQ(r.open_chunk(), 0);
  EXPECT_EQ(r.get_chunk_id(), 0x10u);
  EXPECT_EQ(r.close_chunk(), 0);
  ASSERT_EQ(r.open_chunk(), 0);
  EXPECT_EQ(r.get_chunk_id(), 0x20u);
  uint32_t value = 0;
  EXPECT_EQ(r.read_u32(value), 0);
  EXPECT_EQ(value, 0xdeadbeefu);
  EXPECT_EQ(r.close_chunk(), 0);
  // The last chunk ends one byte before the block does: that is the end of the data.
  EXPECT_EQ(r.open_chunk(), 1);
  EXPECT_EQ(r.get_error(), 1);
}

// The one loop of every loader: unknown chunks are skipped, every chunk is closed after its
// body, the first field error ends the loop, the end of the children is success.
TEST(ChunkStream, ChunkLoopHasOneRule)
{
  Bytes data = make_tree();
  {
    // At the top level: 0x10 and its children are left unread, 0x20 is read; the end of
    // the data is success.
    ChunkReaderC r(nullptr);
    ASSERT_EQ(open(r, data), 0);
    std::vector<uint32_t> seen;
    uint32_t value = 0;
    EXPECT_EQ(for_each_chunk(&r,
                             [&](uint32_t id, uint32_t) -> int {
                               seen.push_back(id);
                               return id == 0x20 ? r.read_u32(value) : READ_OK;
                             }),
              READ_OK);
    EXPECT_EQ(seen, (std::vector<uint32_t>{0x10, 0x20}));
    EXPECT_EQ(value, 0xdeadbeefu);
  }
  {
    // Inside 0x10, after its own fields: the children 0x11 and 0x12.
    ChunkReaderC r(nullptr);
    ASSERT_EQ(open(r, data), 0);
    ASSERT_EQ(r.open_chunk(), 0);
    int32_t number = 0;
    float fraction = 0.0f;
    r.read_i32(number);
    ASSERT_EQ(r.read_f32(fraction), 0);
    std::vector<uint32_t> seen;
    std::string name;
    EXPECT_EQ(for_each_chunk(&r,
                             [&](uint32_t id, uint32_t) -> int {
                               seen.push_back(id);
                               return id == 0x11 ? r.read_string(name) : READ_OK;
                             }),
              READ_OK);
    EXPECT_EQ(seen, (std::vector<uint32_t>{0x11, 0x12}));
    EXPECT_EQ(name, "Main Scene");
    EXPECT_EQ(r.get_depth(), 1);
    // The loop left the reader at the parent's end: the next sibling follows.
    ASSERT_EQ(r.close_chunk(), 0);
    ASSERT_EQ(r.open_chunk(), 0);
    EXPECT_EQ(r.get_chunk_id(), 0x20u);
  }
  {
    // A body error ends the loop after the chunk is closed; later chunks are not seen.
    ChunkReaderC r(nullptr);
    ASSERT_EQ(open(r, data), 0);
    int calls = 0;
    int closes = 0;
    EXPECT_EQ(for_each_chunk(
                  &r, [&](uint32_t, uint32_t) -> int { return ++calls == 1 ? READ_END_OF_DATA : READ_OK; },
                  [&]() { ++closes; }),
              READ_END_OF_DATA);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(r.get_depth(), 0);
  }
  {
    // A short read inside a body is the loop's answer; READ_NO_CHUNK from a body is not an error.
    ChunkReaderC r(nullptr);
    ASSERT_EQ(open(r, data), 0);
    EXPECT_EQ(for_each_chunk(&r,
                             [&](uint32_t id, uint32_t) -> int {
                               if (id == 0x10)
                                 return READ_NO_CHUNK;
                               uint8_t big[8];
                               return r.read(big, 8);
                             }),
              READ_SHORT);
  }
  {
    // No source: the open's answer is passed on.
    ChunkReaderC r(nullptr);
    EXPECT_EQ(for_each_chunk(&r, [](uint32_t, uint32_t) -> int { return READ_OK; }), READ_NOT_OPEN);
  }
}
