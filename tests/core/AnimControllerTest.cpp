/*
 * Tests a keyframed controller that gives float, integer, colour, vector or file values at integer
 * times. Keys are kept sorted by time; prepare derives each key's tangents from its neighbours,
 * and evaluation finds the segment around a time, then holds, interpolates linearly or follows a
 * Hermite curve with ease applied to the segment fraction. Times outside the keys either hold the
 * end value or wrap by the key span, depending on the range settings. The tests pin the stored
 * bytes, older and damaged records, copy and clone ownership and undo calls, and check the real
 * evaluation against a linear-search reference.
 */
#include "anim/AnimControllerC.h"
#include "anim/AnimFileKeyC.h"
#include "anim/AnimKeyC.h"
#include "anim/AnimTcbKeyC.h"
#include "CoreTestUtil.h"
#include "imports/ImportHandleC.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

using namespace coretest;

namespace {

// Checks that the key at index has the TCB key class before casting it.
AnimTcbKeyC* tcb_key(AnimControllerC& c, int index)
{
  AnimKeyC* key = c.get_key(index);
  EXPECT_NE(key, nullptr);
  EXPECT_EQ(key->get_key_class(), KEY_CLASS_TCB);
  return static_cast<AnimTcbKeyC*>(key);
}

// Adds a key at the time with the value (first component) and flags.
AnimTcbKeyC* add(AnimControllerC& c, int time, float value, int flags)
{
  // Fills four components whatever the controller's count, so one helper serves every kind;
  // prepare runs after each add so tangents include the new key.
  AnimTcbKeyC* key = static_cast<AnimTcbKeyC*>(c.add_key(time));
  float v[4] = {value, value, value, value};
  key->set_value(v);
  key->set_flags(flags);
  c.prepare();
  return key;
}

// A one-component TCB key record: record version 2, component count 1, the float value, the int32
// time, the flags byte and five zero floats, 31 bytes in all.
Bytes tcb_record(int time, float value, uint8_t flags)
{
  Bytes b;
  put_u8(b, 2);
  put_u8(b, 1);
  put_f32(b, value);
  put_i32(b, time);
  put_u8(b, flags);
  for (int i = 0; i < 5; ++i)
    put_f32(b, 0.0f);
  return b;
}

// The settings chunk 0x1000 version 1 holds four bytes: component count, kind, start range and end
// range; a float controller looping at both ends saves as 1, 2, 3, 3.
Bytes settings(uint8_t n, uint8_t kind, uint8_t start, uint8_t end)
{
  return chunk(0x1000, 1, Bytes{n, kind, start, end});
}

} // namespace

// The stored form is the settings chunk followed by one chunk per key; the key chunk is 43 bytes,
// the 31-byte record plus a 12-byte chunk header. With both ranges looping, a single key gives its
// value at any time, here 12345.
TEST(AnimController, FloatControllerWithLoopRangesWritesTheStoredBytes)
{
  AnimControllerC c(CTRL_KIND_FLOAT);
  c.set_start_range(RANGE_LOOP);
  c.set_end_range(RANGE_LOOP);
  add(c, 0, 20.0f, KEY_FLAG_SMOOTH);

  Bytes key_chunk = chunk(0x2000, 1, tcb_record(0, 20.0f, 4));
  ASSERT_EQ(key_chunk.size(), 43u);
  Bytes expected = settings(1, 2, 3, 3);
  put_bytes(expected, key_chunk);
  EXPECT_EQ(save_payload(&c), expected);

  AnimControllerC loaded(CTRL_KIND_FLOAT);
  ASSERT_EQ(load_payload(&loaded, expected), 0);
  EXPECT_EQ(loaded.get_start_range(), RANGE_LOOP);
  EXPECT_EQ(loaded.get_end_range(), RANGE_LOOP);
  ASSERT_EQ(loaded.get_key_count(), 1);
  EXPECT_EQ(loaded.get_float(12345), 20.0f);
  EXPECT_EQ(loaded.get_key(0)->get_flags(), KEY_FLAG_SMOOTH);
}

// A file controller stores component count 0 and writes its keys as 0x3000 chunks; the 18-byte
// record holds version 2, time 100, flags 16, an int32 0, a float 1.0 and the handle's id 3, so
// with the header the chunk is 30 bytes.
TEST(AnimController, FileControllerWritesFileKeyChunksAndPatchesTheHandleOnLoad)
{
  ImportHandleC handle;
  handle.set_id(3);
  AnimControllerC c(CTRL_KIND_FILE);
  AnimFileKeyC* key = static_cast<AnimFileKeyC*>(c.add_key(100));
  ASSERT_EQ(key->get_key_class(), KEY_CLASS_FILE);
  EXPECT_EQ(key->get_flags(), KEY_FLAG_FILE);
  key->set_file(&handle);

  Bytes record;
  put_u8(record, 2);
  put_i32(record, 100);
  put_u8(record, 16);
  put_i32(record, 0);
  put_f32(record, 1.0f);
  put_i32(record, 3);
  Bytes key_chunk = chunk(0x3000, 1, record);
  ASSERT_EQ(key_chunk.size(), 30u);
  Bytes expected = settings(0, 6, 1, 1);
  put_bytes(expected, key_chunk);
  EXPECT_EQ(save_payload(&c), expected);

  AnimControllerC loaded(CTRL_KIND_FILE);
  // Loading cannot turn id 3 into a handle by itself: the reader keeps a patch slot with the
  // stored index, and the caller writes the handle pointer into that slot. After that, time 150
  // gives the key at 100 and local time 50.
  PayloadLoader loader(expected);
  ASSERT_EQ(loader.load(&loaded), 0);
  ASSERT_EQ(loaded.get_key_count(), 1);
  ASSERT_EQ(loader.reader().get_file_patch_count(), 1);
  EXPECT_EQ(loader.reader().get_file_patch_index(0), 3);
  *loader.reader().get_file_patch_slot(0) = &handle;
  ImportHandleC* file = nullptr;
  int local = -1;
  loaded.get_file_value(150, &file, &local);
  EXPECT_EQ(file, &handle);
  EXPECT_EQ(local, 50);
}

// Saving writes flags 4 for a key holding smooth plus mark and leaves the key's flags in memory
// untouched; a loaded record with flags 5 keeps the mark bit, so the bit is dropped only on
// writing.
TEST(AnimController, SavingClearsTheMarkBitAndLoadingKeepsIt)
{
  AnimControllerC c(CTRL_KIND_FLOAT);
  add(c, 10, 1.0f, KEY_FLAG_SMOOTH | KEY_FLAG_MARK);
  Bytes saved = save_payload(&c);
  Bytes expected = settings(1, 2, 1, 1);
  put_bytes(expected, chunk(0x2000, 1, tcb_record(10, 1.0f, 4)));
  EXPECT_EQ(saved, expected);
  EXPECT_EQ(c.get_key(0)->get_flags(), KEY_FLAG_SMOOTH | KEY_FLAG_MARK);

  Bytes marked = settings(1, 2, 1, 1);
  put_bytes(marked, chunk(0x2000, 1, tcb_record(10, 1.0f, 5)));
  AnimControllerC loaded(CTRL_KIND_FLOAT);
  ASSERT_EQ(load_payload(&loaded, marked), 0);
  EXPECT_EQ(loaded.get_key(0)->get_flags(), 5);
}

// Version 1 of a plain key record is version, a count n, n skipped 4-byte values, time and flags;
// version 2 is version, time and flags. The byte written after the record must still be the next
// one read, which shows load takes exactly one record.
TEST(AnimController, PlainKeyRecordVersionsOneAndTwo)
{
  Bytes v1;
  put_u8(v1, 1);
  put_u8(v1, 2); // two skipped 4-byte values
  put_u32(v1, 0xaaaaaaaa);
  put_u32(v1, 0xbbbbbbbb);
  put_i32(v1, -9216);
  put_u8(v1, 3);
  Bytes v2;
  put_u8(v2, 2);
  put_i32(v2, 110208);
  put_u8(v2, 8);
  struct Case {
    Bytes record;
    int time;
    int flags;
  } cases[] = {{v1, -9216, 3}, {v2, 110208, 8}};
  for (const Case& c : cases) {
    ChunkWriterC w;
    w.open_memory(DOCUMENT_SIGNATURE, DOCUMENT_SIGNATURE_LENGTH);
    w.begin_chunk(0x10, 1);
    w.write(c.record.data(), static_cast<int>(c.record.size()));
    w.write_u8(0x77); // a following byte stays unread
    w.end_chunk();
    w.close();
    ChunkReaderC r(nullptr);
    ASSERT_EQ(r.open_memory(w.get_data().data(), static_cast<int>(w.get_data().size()), DOCUMENT_SIGNATURE,
                            DOCUMENT_SIGNATURE_LENGTH),
              0);
    ASSERT_EQ(r.open_chunk(), 0);
    AnimKeyC key;
    ASSERT_EQ(key.load(&r), 0);
    EXPECT_EQ(key.get_time(), c.time);
    EXPECT_EQ(key.get_flags(), c.flags);
    uint8_t next = 0;
    EXPECT_EQ(r.read_u8(next), 0);
    EXPECT_EQ(next, 0x77);
  }
}

// With only two smooth keys both tangents equal the chord 10, and a Hermite curve whose end
// tangents equal the chord is the straight line: the terms below add up to 2.5 at t 25, as at the
// midpoint.
TEST(AnimController, SmoothKeysFollowTheHermiteSpline)
{
  AnimControllerC c(CTRL_KIND_FLOAT);
  add(c, 0, 0.0f, KEY_FLAG_SMOOTH);
  add(c, 100, 10.0f, KEY_FLAG_SMOOTH);
  float t[1];
  tcb_key(c, 0)->get_out_tangent(t);
  EXPECT_FLOAT_EQ(t[0], 10.0f);
  tcb_key(c, 1)->get_in_tangent(t);
  EXPECT_FLOAT_EQ(t[0], 10.0f);
  EXPECT_FLOAT_EQ(c.get_float(50), 5.0f);
  EXPECT_FLOAT_EQ(c.get_float(0), 0.0f);
  EXPECT_FLOAT_EQ(c.get_float(100), 10.0f);
  // h00(0.25) * 0 + h01(0.25) * 10 + h10(0.25) * 10 + h11(0.25) * 10
  EXPECT_NEAR(c.get_float(25), 1.5625f + 1.40625f - 0.46875f, 1e-5);
}

// ease reshapes a segment fraction u using the ease-out and ease-in amounts a and b; as the rows
// show, zero amounts leave u unchanged, the ends 0 and 1 stay fixed, and a = b = 1 gives 0.125 at
// 0.25 and 0.875 at 0.75.
TEST(AnimController, EaseFunction)
{
  struct Case {
    float u, a, b, expected;
  } cases[] = {
      {0.25f, 1.0f, 1.0f, 0.125f}, // s = 2: both become 0.5, g = 1
      {0.0f, 1.0f, 1.0f, 0.0f},    {1.0f, 0.3f, 0.3f, 1.0f},   {0.4f, 0.0f, 0.0f, 0.4f},
      {0.5f, 1.0f, 1.0f, 0.5f},    {0.75f, 1.0f, 1.0f, 0.875f}, {0.5f, 0.5f, 0.0f, 1.0f / 3.0f},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(AnimControllerC::ease(c.u, c.a, c.b), c.expected, 1e-6) << c.u << " " << c.a << " " << c.b;
}

// Ease is applied to the fraction before interpolating, so on the linear segment from 0 to 1 the
// value at 25 is ease(0.25, 1, 1) = 0.125. Making the next key a hold key keeps the segment
// linear, since a linear previous key takes the straight path when the next key is linear or hold.
TEST(AnimController, EasingOnALinearSegment)
{
  AnimControllerC c(CTRL_KIND_FLOAT);
  AnimTcbKeyC* a = add(c, 0, 0.0f, KEY_FLAG_LINEAR);
  AnimTcbKeyC* b = add(c, 100, 1.0f, KEY_FLAG_LINEAR);
  a->set_ease_out(1.0f);
  b->set_ease_in(1.0f);
  EXPECT_FLOAT_EQ(c.get_float(25), 0.125f);
  EXPECT_FLOAT_EQ(c.get_float(50), 0.5f);
  b->set_flags(KEY_FLAG_HOLD); // linear into a hold key stays linear
  EXPECT_FLOAT_EQ(c.get_float(25), 0.125f);
}

// Keys added to an integer controller default to hold, so key 0's value 3 lasts up to but not
// including 100; outside the keys the default ranges hold the nearest end value.
TEST(AnimController, HoldKeysKeepTheirValueUpToTheNextKey)
{
  AnimControllerC c(CTRL_KIND_INT);
  c.add_key(0);
  c.add_key(100);
  EXPECT_EQ(c.get_key(0)->get_flags(), KEY_FLAG_HOLD);
  float three = 3.0f, seven = 7.0f;
  tcb_key(c, 0)->set_value(&three);
  tcb_key(c, 1)->set_value(&seven);
  EXPECT_EQ(c.get_int(0), 3);
  EXPECT_EQ(c.get_int(99), 3);
  EXPECT_EQ(c.get_int(100), 7);
  EXPECT_EQ(c.get_int(-50), 3);
  EXPECT_EQ(c.get_int(5000), 7);
}

// get_int truncates toward zero, so -1.7 gives -1, and clamps a value beyond the int range to
// 2147483647 instead of overflowing.
TEST(AnimController, IntegerValuesAreTruncatedTowardZero)
{
  AnimControllerC c(CTRL_KIND_INT);
  AnimTcbKeyC* key = static_cast<AnimTcbKeyC*>(c.add_key(0));
  for (float v : {-1.7f, 1.7f, -0.2f}) {
    key->set_value(&v);
    EXPECT_EQ(c.get_int(0), static_cast<int>(std::trunc(v))) << v;
  }
  float huge = 1e20f;
  key->set_value(&huge);
  EXPECT_EQ(c.get_int(0), 2147483647);
}

// Keys at 100 (value 0) and 200 (value 100) give a period of 100. Wrapping after the end uses F +
// (t - F) % period: 250 gives 100 + 150 % 100 = 150, value 50. Before the start it uses L + (t -
// F) % period: -25 gives 200 + (-125 % 100) = 175, value 75. Each side follows its own range
// setting.
TEST(AnimController, RangesBeforeAndAfterTheKeys)
{
  struct Case {
    int start_range, end_range, time;
    float expected;
  } cases[] = {
      {RANGE_REPEAT, RANGE_REPEAT, 250, 50.0f}, // as t = 150
      {RANGE_REPEAT, RANGE_REPEAT, 50, 50.0f},  // as t = 150
      {RANGE_LOOP, RANGE_LOOP, 425, 25.0f},     // as t = 125
      {RANGE_REPEAT, RANGE_REPEAT, -25, 75.0f}, // as t = 175
      {RANGE_HOLD, RANGE_HOLD, 50, 0.0f},       {RANGE_HOLD, RANGE_HOLD, 250, 100.0f},
      {7, 0, 50, 0.0f},                         {7, 0, 250, 100.0f}, // other values hold
      {RANGE_REPEAT, RANGE_HOLD, 250, 100.0f},  {RANGE_HOLD, RANGE_REPEAT, 50, 0.0f},
  };
  for (const Case& k : cases) {
    AnimControllerC c(CTRL_KIND_FLOAT);
    add(c, 100, 0.0f, KEY_FLAG_LINEAR);
    add(c, 200, 100.0f, KEY_FLAG_LINEAR);
    c.set_start_range(k.start_range);
    c.set_end_range(k.end_range);
    EXPECT_FLOAT_EQ(c.get_float(k.time), k.expected) << k.start_range << "/" << k.end_range << " t=" << k.time;
  }
}

// Both keys sit at 100, so the period is zero and wrapping would take a remainder by zero; the
// controller holds the end value instead.
TEST(AnimController, KeysAtOneTimeHoldInsteadOfWrapping)
{
  AnimControllerC c(CTRL_KIND_FLOAT);
  c.set_start_range(RANGE_REPEAT);
  c.set_end_range(RANGE_LOOP);
  add(c, 100, 4.0f, KEY_FLAG_SMOOTH);
  add(c, 100, 4.0f, KEY_FLAG_SMOOTH);
  EXPECT_FLOAT_EQ(c.get_float(-1000), 4.0f);
  EXPECT_FLOAT_EQ(c.get_float(1000), 4.0f);
}

// With no keys every component is zero; with one key its value holds at every time, and the first
// and last times are both that key's time.
TEST(AnimController, NoKeysGiveZerosAndOneKeyItsValue)
{
  AnimControllerC c(CTRL_KIND_COLOR);
  RgbaC none = c.get_color(5);
  EXPECT_EQ(none, RgbaC(0, 0, 0, 0));
  AnimTcbKeyC* key = static_cast<AnimTcbKeyC*>(c.add_key(10));
  float v[4] = {0.1f, 0.2f, 0.3f, 0.4f};
  key->set_value(v);
  EXPECT_EQ(c.get_color(-100), RgbaC(0.1f, 0.2f, 0.3f, 0.4f));
  EXPECT_EQ(c.get_first_time(), 10);
  EXPECT_EQ(c.get_last_time(), 10);
}

// A key inserted between two others takes the curve's value at that time, so adding it leaves the
// value at 30 unchanged, and it is placed at index 1. The unknown kind 42 leaves the count at 0
// but still makes smooth keys; a known kind sets the count, while the negative kind is stored and
// the count stays 3.
TEST(AnimController, AddKeyKeepsTheCurveAndSetsKindFlags)
{
  AnimControllerC c(CTRL_KIND_VECTOR2);
  AnimTcbKeyC* a = static_cast<AnimTcbKeyC*>(c.add_key(0));
  AnimTcbKeyC* b = static_cast<AnimTcbKeyC*>(c.add_key(100));
  float va[2] = {0.0f, 10.0f}, vb[2] = {10.0f, 30.0f};
  a->set_value(va);
  b->set_value(vb);
  c.prepare();
  Vec2C before = c.get_vector2(30);
  AnimKeyC* middle = c.add_key(30);
  EXPECT_EQ(middle->get_flags(), KEY_FLAG_SMOOTH);
  EXPECT_EQ(c.get_key(1), middle);
  float v[2];
  static_cast<AnimTcbKeyC*>(middle)->get_value(v);
  EXPECT_EQ(Vec2C(v), before);

  AnimControllerC odd(42); // unknown kind: count unchanged, numeric keys with flags 4
  EXPECT_EQ(odd.get_component_count(), 0);
  EXPECT_EQ(odd.add_key(0)->get_flags(), KEY_FLAG_SMOOTH);
  odd.set_kind(CTRL_KIND_VECTOR3);
  EXPECT_EQ(odd.get_component_count(), 3);
  odd.set_kind(-3);
  EXPECT_EQ(odd.get_kind(), -3);
  EXPECT_EQ(odd.get_component_count(), 3);
}

TEST(AnimController, FileKeysGiveTheFileAndLocalTime)
{
  ImportHandleC first, second;
  AnimControllerC c(CTRL_KIND_FILE);
  ImportHandleC* file = &first;
  int local = -1;
  // With no keys the outputs are set to null and 0, overwriting what the caller passed in.
  c.get_file_value(10, &file, &local);
  EXPECT_EQ(file, nullptr);
  EXPECT_EQ(local, 0);

  AnimFileKeyC* key = static_cast<AnimFileKeyC*>(c.add_key(100));
  key->set_file(&first);
  key->set_time_scale(0.5f);
  key->set_time_offset(10);
  // Local time is (t - key time + offset) * scale: (200 - 100 + 10) * 0.5 = 55, and at 50 the same
  // formula gives (50 - 100 + 10) * 0.5 = -20.
  c.get_file_value(200, &file, &local);
  EXPECT_EQ(file, &first);
  EXPECT_EQ(local, 55);
  c.get_file_value(50, &file, &local); // before the first key: that key, unwrapped time
  EXPECT_EQ(file, &first);
  EXPECT_EQ(local, -20);

  // A new key takes the file and scale of the key in effect, offset 0.
  AnimFileKeyC* next = static_cast<AnimFileKeyC*>(c.add_key(300));
  EXPECT_EQ(next->get_file(), &first);
  EXPECT_EQ(next->get_time_scale(), 0.5f);
  EXPECT_EQ(next->get_time_offset(), 0);
  next->set_file(&second);
  next->set_time_scale(1.0f);
  c.get_file_value(299, &file, &local);
  EXPECT_EQ(file, &first);
  // The key at 300 has scale 1 and offset 0, so 340 gives 40; after wrapping to 140 the first key
  // gives (140 - 100 + 10) * 0.5 = 25.
  c.get_file_value(340, &file, &local);
  EXPECT_EQ(file, &second);
  EXPECT_EQ(local, 40);
  c.set_end_range(RANGE_REPEAT); // 340 wraps to 140
  c.get_file_value(340, &file, &local);
  EXPECT_EQ(file, &first);
  EXPECT_EQ(local, 25);
}

// Three smooth keys at 0, 100 and 300 with values 0, 10 and 40. The middle key's tangents split d1
// + d2 = 40 by half of fp and fn, 1/3 and 2/3, and tension 0.5 halves the in tangent to 40/6.
TEST(AnimController, TcbTangentsOfInnerKeys)
{
  AnimControllerC c(CTRL_KIND_FLOAT);
  add(c, 0, 0.0f, KEY_FLAG_SMOOTH);
  AnimTcbKeyC* mid = add(c, 100, 10.0f, KEY_FLAG_SMOOTH);
  add(c, 300, 40.0f, KEY_FLAG_SMOOTH);
  float in, out;
  mid->get_in_tangent(&in);
  mid->get_out_tangent(&out);
  // h = 150, fp = 2/3, fn = 4/3; d1 = 10, d2 = 30
  EXPECT_NEAR(in, (1.0f / 3.0f) * 40.0f, 1e-4);
  EXPECT_NEAR(out, (2.0f / 3.0f) * 40.0f, 1e-4);
  mid->set_tension(0.5f);
  c.prepare();
  mid->get_in_tangent(&in);
  EXPECT_NEAR(in, (1.0f / 6.0f) * 40.0f, 1e-4);
  // The linear end keys get tangents from their smooth neighbour.
  float first_out;
  // The first key's out tangent is 0.5 * (3 * 10 - 40/6), about 11.67, which depends on the middle
  // key's in tangent after the tension change.
  tcb_key(c, 0)->get_out_tangent(&first_out);
  EXPECT_NEAR(first_out, 0.5f * (3.0f * 10.0f - in), 1e-4);
}

TEST(AnimController, LoopTangentsWrapTheNextNeighbourFirst)
{
  // The stored form of a looping float controller (01 02 03 03) with four smooth keys.
  // The first key's neighbours are key 2 and key 1: key 1 is moved a period ahead (it is
  // not after key 2), then key 2 a period back (it is not before the first key), so
  // a = -100, b = 0, c = 400: h = 250, fp = 0.4, fn = 1.6.
  const float values[4] = {3.0f, 11.0f, 5.0f, 3.0f};
  Bytes payload = settings(1, 2, 3, 3);
  for (int i = 0; i < 4; ++i)
    put_bytes(payload, chunk(0x2000, 1, tcb_record(i * 100, values[i], 4)));
  AnimControllerC c(CTRL_KIND_FLOAT);
  ASSERT_EQ(load_payload(&c, payload), 0);
  ASSERT_EQ(c.get_key_count(), 4);
  const float d = values[1] - values[2]; // d1 + d2 for both end keys
  float in, out;
  tcb_key(c, 0)->get_in_tangent(&in);
  tcb_key(c, 0)->get_out_tangent(&out);
  // These factors are half of fn = 1.6 and fp = 0.4, and d = 11 - 5 = 6.
  EXPECT_NEAR(out, 0.8f * d, 1e-5);
  EXPECT_NEAR(in, 0.2f * d, 1e-5);
  // The last key: only its next neighbour wraps (a = 200, b = 300, c = 400).
  tcb_key(c, 3)->get_in_tangent(&in);
  // With a = 200, b = 300 and c = 400 the gaps are equal, so fp = fn = 1 and the in tangent is
  // half of d.
  EXPECT_NEAR(in, 0.5f * d, 1e-5);
  // The curve leaving the first key follows that tangent: Hermite at u = 0.25.
  const float u = 0.25f;
  const float h00 = 2 * u * u * u - 3 * u * u + 1, h01 = -2 * u * u * u + 3 * u * u;
  const float h10 = u * u * u - 2 * u * u + u, h11 = u * u * u - u * u;
  float next_in;
  tcb_key(c, 1)->get_in_tangent(&next_in);
  EXPECT_NEAR(c.get_float(25), h00 * values[0] + h01 * values[1] + h10 * 0.8f * d + h11 * next_in, 1e-4);

  // Three keys: the first key's neighbours are both key 1 (a = -100, c = 300 with the
  // period 200): h = 200, fp = 0.5, fn = 1.5. With bias 0.5 and d1 = -d2 = -10:
  // out = (k3 - k4) d1 = fn B d1 and in = (k1 - k2) d1 = fp B d1.
  AnimControllerC three(CTRL_KIND_FLOAT);
  three.set_start_range(RANGE_LOOP);
  three.set_end_range(RANGE_LOOP);
  AnimTcbKeyC* first = add(three, 0, 0.0f, KEY_FLAG_SMOOTH);
  add(three, 100, 10.0f, KEY_FLAG_SMOOTH);
  add(three, 200, 4.0f, KEY_FLAG_SMOOTH);
  first->set_bias(0.5f);
  three.prepare();
  first->get_out_tangent(&out);
  EXPECT_NEAR(out, 1.5f * 0.5f * -10.0f, 1e-5);
  first->get_in_tangent(&in);
  EXPECT_NEAR(in, 0.5f * 0.5f * -10.0f, 1e-5);
}

// Each row loads one payload into a float controller and checks the return value and the keys
// left; a damaged record or settings chunk fails the whole load with 5 and keeps no keys, while
// unknown chunk ids, chunk versions and record versions are skipped and the good key after them is
// kept.
TEST(AnimController, DamagedChunksGiveReadErrorsAndKeepMemorySafe)
{
  Bytes two_components;
  put_u8(two_components, 2);
  put_u8(two_components, 2);
  put_f32(two_components, 1.0f);
  put_f32(two_components, 2.0f);
  put_i32(two_components, 0);
  put_u8(two_components, 4);
  for (int i = 0; i < 5; ++i)
    put_f32(two_components, 0.0f);
  // Nine bytes cut the record three bytes into its time field.
  Bytes truncated = tcb_record(5, 1.0f, 4);
  truncated.resize(9);
  Bytes future = tcb_record(5, 1.0f, 4);
  future[0] = 3;
  Bytes file_v1;
  put_u8(file_v1, 1);
  put_i32(file_v1, 5);

  auto with = [](Bytes a, const Bytes& b) {
    put_bytes(a, b);
    return a;
  };
  // A valid key chunk at time 50 placed after each skippable chunk, to show that loading goes on
  // past it.
  Bytes good = chunk(0x2000, 1, tcb_record(50, 3.0f, 4));
  Bytes file_v2;
  put_u8(file_v2, 2);
  put_i32(file_v2, 0);
  put_u8(file_v2, 16);
  put_i32(file_v2, 0);
  put_f32(file_v2, 1.0f);
  put_i32(file_v2, -1);
  struct Row {
    const char* name;
    Bytes payload;
    int result;
    int keys;
  } rows[] = {
      {"stored component count above the controller's", with(settings(1, 2, 1, 1), chunk(0x2000, 1, two_components)), 5, 0},
      {"truncated key record", with(settings(1, 2, 1, 1), chunk(0x2000, 1, truncated)), 5, 0},
      {"unknown key version is skipped", with(with(settings(1, 2, 1, 1), chunk(0x2000, 1, future)), good), 0, 1},
      {"unknown chunk version is skipped", with(with(settings(1, 2, 1, 1), chunk(0x2000, 2, tcb_record(1, 1, 4))), good), 0, 1},
      {"unknown chunk id is skipped", with(with(settings(1, 2, 1, 1), chunk(0x4000, 1, Bytes(7, 0xff))), good), 0, 1},
      {"file key version 1 is skipped", with(with(settings(1, 2, 1, 1), chunk(0x3000, 1, file_v1)), good), 0, 1},
      {"component count above four", with(settings(9, 2, 1, 1), good), 5, 0},
      {"file key in a float controller evaluates as zero", with(with(settings(1, 2, 1, 1), chunk(0x3000, 1, file_v2)), good), 0, 2},
      {"settings chunk too short", with(chunk(0x1000, 1, Bytes{1, 2}), good), 5, 0},
  };
  for (const Row& row : rows) {
    AnimControllerC c(CTRL_KIND_FLOAT);
    EXPECT_EQ(load_payload(&c, row.payload), row.result) << row.name;
    EXPECT_EQ(c.get_key_count(), row.keys) << row.name;
    c.get_float(25); // evaluating whatever was loaded stays inside the keys
    c.get_float(50);
  }
}

// duplicate builds new keys with the same values and ranges and no source link; clone sets the
// original as its source and shares its key objects. Releasing either leaves the original's value
// at 50 unchanged.
TEST(AnimController, DuplicateOwnsEqualKeysAndCloneSharesThem)
{
  AnimControllerC* c = new AnimControllerC(CTRL_KIND_FLOAT);
  add(*c, 0, 1.0f, KEY_FLAG_SMOOTH);
  add(*c, 100, 5.0f, KEY_FLAG_SMOOTH);
  c->set_end_range(RANGE_REPEAT);
  const float middle = c->get_float(50);

  AnimControllerC* dup = static_cast<AnimControllerC*>(c->duplicate());
  ASSERT_EQ(dup->get_key_count(), 2);
  EXPECT_NE(dup->get_key(0), c->get_key(0));
  EXPECT_EQ(dup->get_end_range(), RANGE_REPEAT);
  EXPECT_EQ(dup->get_float(150), c->get_float(150));
  EXPECT_EQ(dup->get_source(), nullptr);
  dup->release();
  EXPECT_EQ(c->get_float(50), middle);

  AnimControllerC* snap = static_cast<AnimControllerC*>(c->clone());
  EXPECT_EQ(snap->get_source(), c);
  EXPECT_EQ(snap->get_key(1), c->get_key(1));
  snap->release();
  EXPECT_EQ(c->get_float(50), middle);
  c->release();
}

// The recorder is set after the first key, so only the key at 100 is recorded as added.
TEST(AnimController, UndoRecorderHearsAboutAddedAndRemovedKeys)
{
  LoggingRecorder recorder;
  AnimControllerC c(CTRL_KIND_FLOAT);
  c.add_key(0);
  c.set_undo(&recorder);
  AnimKeyC* added = c.add_key(100);
  ASSERT_EQ(recorder.records.size(), 1u);
  EXPECT_EQ(recorder.records[0], std::make_pair(static_cast<DataObjectC*>(added), static_cast<int>(UNDO_ADDED)));
  // prepare put both keys through the edit bracket: one snapshot each.
  EXPECT_EQ(recorder.snapshots.size(), 2u);

  EXPECT_TRUE(c.delete_key(1));
  ASSERT_EQ(recorder.records.size(), 2u);
  EXPECT_EQ(recorder.records[1].second, UNDO_REMOVED);
  EXPECT_EQ(c.get_key_count(), 1);
  added->release(); // left to the recorder, which in this test hands it back
  c.set_undo(nullptr);
  EXPECT_TRUE(c.delete_key(0)); // released at once without a recorder
  // A second delete on the now empty controller returns false, and lookups at index or time 0 find
  // nothing.
  EXPECT_FALSE(c.delete_key(0));
  EXPECT_EQ(c.get_key(0), nullptr);
  EXPECT_EQ(c.find_key(0), nullptr);
}

// The segment rule by plain linear search ("the first index i >= 1 with t < time(i)"), as a
// reference for the controller's binary search.
namespace {

// Evaluates by plain scanning: zero keys give zeros and one key gives its value. A time outside
// the keys wraps only for range 2 or 3 with a positive span and otherwise takes the end key. A
// previous key with flag 8 holds, a previous flag 2 with a next key flagged 2 or 8 is linear, and
// anything else follows the Hermite curve on the eased fraction.
void reference_evaluate(AnimControllerC& c, float* out, int t)
{
  int n = c.get_component_count();
  int k = c.get_key_count();
  auto values = [&](int i, float* v) {
    for (int j = 0; j < n; ++j)
      v[j] = static_cast<AnimTcbKeyC*>(c.get_key(i))->value_at(j);
  };
  if (k == 0) {
    for (int j = 0; j < n; ++j)
      out[j] = 0;
    return;
  }
  if (k == 1)
    return values(0, out);
  int F = c.get_key(0)->get_time(), L = c.get_key(k - 1)->get_time();
  if (t < F) {
    if (!(c.get_start_range() == 2 || c.get_start_range() == 3) || L <= F)
      return values(0, out);
    // The remainder of a negative number keeps its sign, so this lands in (F, L]: F = 100, L =
    // 200, t = 50 gives 150; t = 0 gives 200, which the next branch wraps to F.
    t = L + (t - F) % (L - F);
  }
  if (t >= L) {
    if (!(c.get_end_range() == 2 || c.get_end_range() == 3) || L <= F)
      return values(k - 1, out);
    t = F + (t - F) % (L - F);
  }
  if (t <= F)
    return values(0, out);
  if (t >= L)
    return values(k - 1, out);
  int i = 1;
  // Stops at the first i with t < time(i), which exists because t < L here; among equal key times
  // this makes P the last key at or before t.
  while (!(t < c.get_key(i)->get_time()))
    ++i;
  AnimTcbKeyC* P = static_cast<AnimTcbKeyC*>(c.get_key(i - 1));
  AnimTcbKeyC* N = static_cast<AnimTcbKeyC*>(c.get_key(i));
  if (P->get_flags() & 8)
    return values(i - 1, out);
  float u = static_cast<float>(t - P->get_time()) / static_cast<float>(N->get_time() - P->get_time());
  float d = AnimControllerC::ease(u, P->get_ease_out(), N->get_ease_in());
  if ((P->get_flags() & 2) && (N->get_flags() & (2 | 8))) {
    for (int j = 0; j < n; ++j)
      out[j] = P->value_at(j) + d * (N->value_at(j) - P->value_at(j));
    return;
  }
  float d2 = d * d, d3 = d2 * d;
  float h00 = 2 * d3 - 3 * d2 + 1, h01 = -2 * d3 + 3 * d2, h10 = d3 - 2 * d2 + d, h11 = d3 - d2;
  for (int j = 0; j < n; ++j)
    out[j] = h00 * P->value_at(j) + h01 * N->value_at(j) + h10 * P->out_tangent_at(j) + h11 * N->in_tangent_at(j);
}

} // namespace

// Sixty random controllers with up to 40 keys drawn from 500 times, so equal times occur; probes
// run from -500 to 899, beyond the keys' -100 to 399, so both range branches are taken. ASSERT_EQ
// on floats requires exactly the same arithmetic as the reference, not just close results.
TEST(AnimController, BinarySearchAgreesWithTheLinearRule)
{
  std::mt19937 random(1234);
  const int flag_choices[] = {KEY_FLAG_LINEAR, KEY_FLAG_SMOOTH, KEY_FLAG_HOLD, KEY_FLAG_SMOOTH | KEY_FLAG_MARK};
  for (int round = 0; round < 60; ++round) {
    AnimControllerC c(CTRL_KIND_VECTOR3);
    c.set_start_range(1 + static_cast<int>(random() % 3));
    c.set_end_range(1 + static_cast<int>(random() % 3));
    int keys = 1 + static_cast<int>(random() % 40);
    for (int i = 0; i < keys; ++i) {
      // Few distinct times, so that equal key times occur.
      AnimTcbKeyC* key = static_cast<AnimTcbKeyC*>(c.add_key(static_cast<int>(random() % 500) - 100));
      float v[3] = {static_cast<float>(random() % 1000) / 10.0f, static_cast<float>(random() % 7),
                    -static_cast<float>(random() % 100)};
      key->set_value(v);
      key->set_flags(flag_choices[random() % 4]);
      key->set_ease_in(static_cast<float>(random() % 3) / 2.0f);
      key->set_ease_out(static_cast<float>(random() % 3) / 2.0f);
      key->set_tension(static_cast<float>(random() % 5) / 4.0f - 0.5f);
      key->set_continuity(static_cast<float>(random() % 5) / 4.0f - 0.5f);
      key->set_bias(static_cast<float>(random() % 5) / 4.0f - 0.5f);
    }
    c.prepare();
    for (int probe = 0; probe < 200; ++probe) {
      int t = static_cast<int>(random() % 1400) - 500;
      float got[3], want[3];
      c.evaluate(got, t);
      reference_evaluate(c, want, t);
      for (int j = 0; j < 3; ++j)
        ASSERT_EQ(got[j], want[j]) << "round " << round << " t " << t << " component " << j;
    }
  }
}

// The remembered segment and the contiguous key times must never change a result: playback
// forwards and backwards, random times, two callers alternating (nested scenes), and every
// kind of key edit, each compared with the linear rule over the same keys.
TEST(AnimController, RememberedSegmentGivesTheLinearRuleAfterEveryEdit)
{
  std::mt19937 random(99);
  const int flag_choices[] = {KEY_FLAG_LINEAR, KEY_FLAG_SMOOTH, KEY_FLAG_HOLD, KEY_FLAG_SMOOTH};
  auto fill = [&](AnimTcbKeyC* key) {
    float v[3] = {static_cast<float>(random() % 1000) / 10.0f, static_cast<float>(random() % 7),
                  -static_cast<float>(random() % 100)};
    key->set_value(v);
    key->set_flags(flag_choices[random() % 4]);
    key->set_ease_in(static_cast<float>(random() % 3) / 4.0f);
    key->set_tension(static_cast<float>(random() % 5) / 4.0f - 0.5f);
  };
  // Probes every third time from 40 before the first key to 40 after the last, then the same times
  // backwards, then 400 random times reaching 300 past either end, then 200 alternating times near
  // the start and near the end, like two callers sharing one remembered segment.
  auto check = [&](AnimControllerC& c, const char* state) {
    const int first = c.get_first_time(), last = c.get_last_time();
    std::vector<int> times;
    for (int t = first - 40; t <= last + 40; t += 3)
      times.push_back(t);
    const size_t forwards = times.size();
    for (size_t i = forwards; i-- > 0;)
      times.push_back(times[i]);
    for (int i = 0; i < 400; ++i)
      times.push_back(first - 300 + static_cast<int>(random() % static_cast<unsigned>(last - first + 600)));
    for (int i = 0; i < 200; ++i)
      times.push_back(i % 2 ? first + i * 7 : last - i * 5);
    for (int t : times) {
      float got[3], want[3];
      c.evaluate(got, t);
      reference_evaluate(c, want, t);
      for (int j = 0; j < 3; ++j)
        ASSERT_EQ(got[j], want[j]) << state << ": t " << t << " component " << j;
    }
  };

  // 300 keys drawn from 3000 times; only the end range loops, so times before the first key hold.
  AnimControllerC c(CTRL_KIND_VECTOR3);
  c.set_end_range(RANGE_LOOP);
  for (int i = 0; i < 300; ++i)
    fill(static_cast<AnimTcbKeyC*>(c.add_key(static_cast<int>(random() % 3000))));
  c.prepare();
  check(c, "built");

  // A key added inside, then one removed.
  fill(static_cast<AnimTcbKeyC*>(c.add_key(1501)));
  c.prepare();
  check(c, "added");
  ASSERT_TRUE(c.delete_key(120));
  c.prepare();
  check(c, "deleted");
  ASSERT_TRUE(c.delete_key(0));
  // The first key is deleted without calling prepare, so the evaluation has to agree without it.
  check(c, "first deleted, not prepared");

  // Moved through the key itself, staying between its neighbours: nothing is told.
  check(c, "before move");
  AnimKeyC* moved = c.get_key(150);
  const int low = c.get_key(149)->get_time(), high = c.get_key(151)->get_time();
  // set_time on the key does not tell the controller, so a cached copy of the key times would give
  // stale results here.
  moved->set_time(low + (high - low) / 3);
  check(c, "moved in place");
  // Moving onto the neighbour's time makes two equal key times, which the reference resolves to
  // the later key.
  moved->set_time(high);
  check(c, "moved onto its neighbour");
  // Moved past many keys, then sorted and prepared as an editor does.
  c.get_key(10)->set_time(2900);
  c.get_key(250)->set_time(-50);
  c.sort_keys();
  c.prepare();
  check(c, "moved and sorted");

  // A deep copy, a snapshot sharing the keys, and a load of the stored form.
  AnimControllerC copy(CTRL_KIND_VECTOR3);
  copy.copy(&c);
  check(copy, "copy");
  AnimControllerC* snapshot = static_cast<AnimControllerC*>(c.clone());
  check(*snapshot, "snapshot");
  snapshot->release();
  AnimControllerC loaded(CTRL_KIND_VECTOR3);
  ASSERT_EQ(load_payload(&loaded, save_payload(&c)), 0);
  ASSERT_EQ(loaded.get_key_count(), c.get_key_count());
  check(loaded, "loaded");
  // Edits to the copy leave the original's remembered segment alone.
  ASSERT_TRUE(copy.delete_key(5));
  check(copy, "copy edited");
  check(c, "original after the copy's edit");
}
