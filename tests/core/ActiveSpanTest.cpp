/*
 * Tests a span whose keys are stored relative to an offset and taken in pairs: a time is active
 * when it lies in the half-open interval from the first to the second key of a pair, both shifted
 * by the offset, and an unpaired last key opens nothing. The tests cover sorted key editing, the
 * chunked stored form with its older version, deep copies versus clones that share keys, and the
 * calls an undo recorder receives.
 */
#include "anim/ActiveSpanC.h"
#include "anim/AnimKeyC.h"
#include "CoreTestUtil.h"

#include <gtest/gtest.h>

using namespace coretest;

namespace {

// add_key takes an absolute time and stores it minus the offset, so adding the offset here makes
// key_times the stored relative times; for example offset 50 and key 100 calls add_key(150), which
// stores 100.
ActiveSpanC* make_span(int offset, std::initializer_list<int> key_times)
{
  ActiveSpanC* span = new ActiveSpanC();
  span->set_offset(offset);
  for (int t : key_times)
    span->add_key(t + offset);
  return span;
}

// A plain key record: record version byte 2, the int32 time, then one flags byte.
Bytes key_record(int time, uint8_t flags)
{
  Bytes b;
  put_u8(b, 2);
  put_i32(b, time);
  put_u8(b, flags);
  return b;
}

} // namespace

// With offset 9216 and keys -9216 and 110208 the span covers absolute times 0 through 119423,
// since 9216 + 110208 = 119424 is excluded; keys 0, 10, 20, 30 form two pairs, so 25 is active.
TEST(ActiveSpan, IsActiveBetweenPairedKeys)
{
  struct Case {
    int offset;
    std::initializer_list<int> keys;
    int time;
    bool active;
  } cases[] = {
      {50, {0, 100}, 49, false},   {50, {0, 100}, 50, true},     {50, {0, 100}, 149, true},
      {50, {0, 100}, 150, false},  {0, {0, 100, 200}, 50, true}, {0, {0, 100, 200}, 150, false},
      {0, {0, 100, 200}, 250, false}, {0, {}, 0, false},         {0, {0, 10, 20, 30}, 25, true},
      {9216, {-9216, 110208}, 0, true}, {9216, {-9216, 110208}, 9216 + 110208 - 1, true},
      {9216, {-9216, 110208}, 9216 + 110208, false}, {9216, {-9216, 110208}, -1, false},
  };
  for (const Case& c : cases) {
    Owned<ActiveSpanC> span(make_span(c.offset, c.keys));
    EXPECT_EQ(span->is_active(c.time), c.active) << "offset " << c.offset << " t " << c.time;
  }
}

// Keys stay sorted by stored time, so the key added second (stored 100) becomes index 0;
// get_key_time and find_key use absolute times, so looking up 100 misses the key stored as 100.
TEST(ActiveSpan, KeyTimesAreRelativeToTheOffset)
{
  ActiveSpanC span;
  span.set_offset(1000);
  AnimKeyC* late = span.add_key(1500);
  AnimKeyC* early = span.add_key(1100);
  EXPECT_EQ(late->get_time(), 500);
  EXPECT_EQ(span.get_key(0), early);
  EXPECT_EQ(span.get_key_time(1), 1500);
  EXPECT_EQ(span.find_key(1100), early);
  EXPECT_EQ(span.find_key(100), nullptr);
  // 2000 is stored as 1000, after the other key's 500.
  span.set_key_time(0, 2000); // moves past the other key and re-sorts
  EXPECT_EQ(span.get_key(1), early);
  EXPECT_EQ(early->get_time(), 1000);
  EXPECT_EQ(span.get_key(2), nullptr);
  EXPECT_TRUE(span.delete_key(0));
  EXPECT_EQ(span.get_key_count(), 1);
  EXPECT_FALSE(span.delete_key(3));
}

// The stored form is an offset chunk 0x1000 version 2 holding one int32, then one 0x2000 version 2
// chunk per key; the first key is saved with flags 4 because the mark bit is dropped on save.
TEST(ActiveSpan, SavesAndLoadsItsChunks)
{
  Owned<ActiveSpanC> span(make_span(9216, {-9216, 110208}));
  span->get_key(0)->add_flags(KEY_FLAG_MARK | 4);
  Bytes offset;
  put_i32(offset, 9216);
  Bytes expected = chunk(0x1000, 2, offset);
  put_bytes(expected, chunk(0x2000, 2, key_record(-9216, 4)));
  put_bytes(expected, chunk(0x2000, 2, key_record(110208, 0)));
  EXPECT_EQ(save_payload(span.get()), expected);

  // Version 1 chunks: the offset carries one ignored int32; keys stored out of order.
  Bytes v1_offset;
  put_i32(v1_offset, 50);
  put_i32(v1_offset, 12345);
  Bytes v1 = chunk(0x1000, 1, v1_offset);
  put_bytes(v1, chunk(0x2000, 1, key_record(100, 0)));
  put_bytes(v1, chunk(0x2000, 2, key_record(0, 1)));
  put_bytes(v1, chunk(0x2000, 3, key_record(40, 0))); // unknown version: skipped
  ActiveSpanC loaded;
  ASSERT_EQ(load_payload(&loaded, v1), 0);
  EXPECT_EQ(loaded.get_offset(), 50);
  ASSERT_EQ(loaded.get_key_count(), 2);
  EXPECT_EQ(loaded.get_key(0)->get_time(), 0);
  EXPECT_EQ(loaded.get_key(0)->get_flags(), KEY_FLAG_MARK);
  // The keys loaded at 100 and 0 are sorted to 0 and 100, so with offset 50 the span is active
  // from 50 to 149.
  EXPECT_TRUE(loaded.is_active(50));
  EXPECT_FALSE(loaded.is_active(150));

  // A key record cut after three bytes makes the load return READ_SHORT and adds no key.
  Bytes truncated = chunk(0x2000, 2, Bytes{2, 0, 0});
  ActiveSpanC damaged;
  EXPECT_EQ(load_payload(&damaged, truncated), READ_SHORT);
  EXPECT_EQ(damaged.get_key_count(), 0);
}

// copy throws away the target's own key at 7 and makes new key objects equal to the source's;
// clone instead returns a snapshot that shares the source's key objects, and releasing it leaves
// the source's keys usable.
TEST(ActiveSpan, CopyDuplicatesKeysAndRestoreSharesThem)
{
  Owned<ActiveSpanC> span(make_span(10, {0, 100}));
  ActiveSpanC copy;
  copy.add_key(7);
  copy.copy(span.get());
  EXPECT_EQ(copy.get_offset(), 10);
  ASSERT_EQ(copy.get_key_count(), 2);
  EXPECT_NE(copy.get_key(0), span->get_key(0));
  EXPECT_EQ(copy.get_key_time(1), 110);

  ActiveSpanC* snapshot = static_cast<ActiveSpanC*>(span->clone());
  EXPECT_EQ(snapshot->get_key(1), span->get_key(1));
  snapshot->release();
  EXPECT_TRUE(span->is_active(50));
}

// Adding and deleting keys are recorded as added and then removed; moving a key sends it once
// through the edit bracket, which gives one snapshot. The key keeps no recorder of its own, and
// after the delete this test releases it.
TEST(ActiveSpan, UndoRecorderHearsAboutKeys)
{
  LoggingRecorder recorder;
  ActiveSpanC span;
  span.set_undo(&recorder);
  AnimKeyC* key = span.add_key(5);
  span.set_key_time(0, 8);
  EXPECT_EQ(recorder.snapshots.size(), 1u); // the key went through the edit bracket
  EXPECT_EQ(key->get_undo(), nullptr);
  span.delete_key(0);
  ASSERT_EQ(recorder.records.size(), 2u);
  EXPECT_EQ(recorder.records[0].second, UNDO_ADDED);
  EXPECT_EQ(recorder.records[1].second, UNDO_REMOVED);
  key->release();
}
