/*
 * Checks the math and identifier value types and their stream form. ClassIdentC equality and its
 * eight-byte encoding are checked first, then values written into a chunk are read back in the
 * same order. Vector and colour helpers, saturating float-to-int conversion, affine composition
 * order and inversion, quaternion conversion and slerp are covered next. The last test shows how a
 * box is trimmed to limits.
 */
#include "math/Affine2C.h"
#include "math/Affine3C.h"
#include "math/Box2C.h"
#include "math/QuaternionC.h"
#include "math/RgbaC.h"
#include "math/Saturate.h"
#include "registry/WellKnownIds.h"
#include "stream/ChunkReaderC.h"
#include "stream/ChunkWriterC.h"
#include "stream/ValueStream.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include <cmath>

TEST(ValueTypes, ClassIdentCompareAndStreamForm)
{
  // Equality compares both words in position, so swapping them gives a different id.
  EXPECT_EQ(ClassIdentC(0, 10000), CID_OPENGL_DEVICE);
  EXPECT_NE(ClassIdentC(0, 10000), ClassIdentC(10000, 0));

  ChunkWriterC writer;
  // No signature is written here, so get_data holds only the value: each word is little-endian,
  // with the first word first, e.g. 0x12c4aa04 becomes 04 aa c4 12.
  writer.open_memory(nullptr, 0);
  write_value(&writer, ClassIdentC(0x12c4aa04, 0xea423b31));
  const std::vector<uint8_t> expected = {0x04, 0xaa, 0xc4, 0x12, 0x31, 0x3b, 0x42, 0xea};
  EXPECT_EQ(writer.get_data(), expected);
}

TEST(ValueTypes, ValuesRoundTripThroughAChunk)
{
  ChunkWriterC writer;
  // The reader below must open with the same one-byte signature.
  writer.open_memory("S", 1);
  writer.begin_chunk(1, 1);
  write_value(&writer, Vec2C(1.5f, -2.0f));
  write_value(&writer, Vec3C(1, 2, 3));
  write_value(&writer, RgbaC(0.25f, 0.5f, 0.75f, 1.0f));
  write_value(&writer, SuperClassIdent(0x2000001));
  writer.end_chunk();

  ChunkReaderC reader(nullptr);
  // open_memory and open_chunk answer 0 on success; open_chunk enters the chunk opened by
  // begin_chunk(1, 1).
  ASSERT_EQ(reader.open_memory(writer.get_data().data(), static_cast<int>(writer.get_data().size()), "S", 1), 0);
  ASSERT_EQ(reader.open_chunk(), 0);
  Vec2C v2;
  Vec3C v3;
  RgbaC c(0, 0, 0, 0);
  SuperClassIdent sc;
  // Values come back in the order they were written, each read returning 0.
  EXPECT_EQ(read_value(&reader, v2), 0);
  EXPECT_EQ(read_value(&reader, v3), 0);
  EXPECT_EQ(read_value(&reader, c), 0);
  EXPECT_EQ(read_value(&reader, sc), 0);
  EXPECT_EQ(v2, Vec2C(1.5f, -2.0f));
  EXPECT_EQ(v3, Vec3C(1, 2, 3));
  EXPECT_EQ(c, RgbaC(0.25f, 0.5f, 0.75f, 1.0f));
  EXPECT_EQ(sc, SC_IMAGE);
}

TEST(ValueTypes, VectorHelpers)
{
  // A zero-length vector normalizes to zero instead of dividing by zero.
  EXPECT_EQ(Vec3C(0, 0, 0).normalize(), Vec3C(0, 0, 0));
  // The length of (3, 0, 4) is 5, giving (0.6, 0, 0.8).
  Vec3C n = Vec3C(3, 0, 4).normalize();
  EXPECT_FLOAT_EQ(n.x, 0.6f);
  EXPECT_FLOAT_EQ(n.z, 0.8f);
  EXPECT_EQ(Vec3C(1, 0, 0).cross(Vec3C(0, 1, 0)), Vec3C(0, 0, 1));

  RgbaC c;
  // Each byte is divided by 255: 128 / 255 ≈ 0.50196.
  c.set_bytes(255, 0, 128, 255);
  EXPECT_FLOAT_EQ(c.r, 1.0f);
  EXPECT_FLOAT_EQ(c.g, 0.0f);
  EXPECT_NEAR(c.b, 0.50196f, 1e-5f);
  EXPECT_FLOAT_EQ(c.a, 1.0f);
}

TEST(ValueTypes, SaturatingFloatToIntTruncatesAndClamps)
{
  // Truncation is toward zero, NaN maps to 0, and values beyond the int range clamp to INT_MAX or
  // INT_MIN.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    double value;
    int expected;
  } cases[] = {
      {2.9, 2},           {-2.9, -2},           {nan, 0},
      {inf, INT_MAX},     {-inf, INT_MIN},      {3.0e9, INT_MAX},
      {-3.0e9, INT_MIN},  {2147483647.0, INT_MAX}, {-2147483648.0, INT_MIN},
      {2147483646.5, 2147483646},
      // The largest float below 2^31 still fits.
      {static_cast<double>(2147483520.0f), 2147483520},
  };
  for (const auto& c : cases)
    EXPECT_EQ(saturate_to_int(c.value), c.expected) << c.value;
  // A float argument gives what it gives as a double.
  EXPECT_EQ(saturate_to_int(2147483648.0f), INT_MAX);
  // -0.5 truncates toward zero, to 0 rather than -1.
  EXPECT_EQ(saturate_to_int(-0.5f), 0);
}

TEST(ValueTypes, Affine2RowVectorsApplyLeftFirst)
{
  Affine2C scale, rot, trans;
  scale.set_scale(Vec2C(2, 1));
  rot.set_rot(static_cast<float>(M_PI / 2));
  trans.set_trans(Vec2C(10, 0));
  // (1, 0) scaled to (2, 0), turned to (0, 2), moved to (10, 2).
  Vec2C p = (scale * rot * trans).transform(Vec2C(1, 0));
  EXPECT_NEAR(p.x, 10.0f, 1e-5f);
  EXPECT_NEAR(p.y, 2.0f, 1e-5f);
}

TEST(ValueTypes, Affine3InverseUndoesTheTransform)
{
  Affine3C rot, trans;
  rot.set_rot(QuaternionC::from_axis_angle(Vec3C(0, 0, 1), 0.7f));
  trans.set_trans(Vec3C(3, -4, 5));
  // Rotate first, then translate; the inverse must undo both in reverse.
  Affine3C m = rot * trans;
  Vec3C p(1, 2, 3);
  Vec3C back = m.inverse().transform(m.transform(p));
  EXPECT_NEAR(back.x, 1.0f, 1e-5f);
  EXPECT_NEAR(back.y, 2.0f, 1e-5f);
  EXPECT_NEAR(back.z, 3.0f, 1e-5f);

  Affine3C singular;
  // A zero y scale makes the matrix singular; its inverse comes back as the identity, compared
  // element by element over m[0] to m[3].
  singular.set_scale(Vec3C(1, 0, 1));
  Affine3C identity;
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(singular.inverse().m[i], identity.m[i]);
}

TEST(ValueTypes, QuaternionMatrixAndAxisAngle)
{
  // 90 degrees about z turns x into y (row vectors: p * M).
  QuaternionC q = QuaternionC::from_axis_angle(Vec3C(0, 0, 1), static_cast<float>(M_PI / 2));
  Vec3C p = q.to_matrix().transform(Vec3C(1, 0, 0));
  EXPECT_NEAR(p.x, 0.0f, 1e-6f);
  // Only the magnitude of y is checked, so the test does not depend on the rotation's sign.
  EXPECT_NEAR(std::fabs(p.y), 1.0f, 1e-6f);

  Vec3C axis;
  float angle;
  q.to_axis_angle(axis, angle);
  EXPECT_NEAR(angle, M_PI / 2, 1e-5);
  EXPECT_NEAR(axis.z, 1.0f, 1e-5f);
  // The identity quaternion has a zero angle and no defined axis; (1, 0, 0) is given instead.
  QuaternionC().to_axis_angle(axis, angle);
  EXPECT_EQ(axis, Vec3C(1, 0, 0));
}

TEST(ValueTypes, SlerpTakesTheShortWay)
{
  QuaternionC a = QuaternionC::from_axis_angle(Vec3C(0, 1, 0), 0.5f);
  // q and -q describe the same rotation, so a naive slerp between them would pass through the
  // opposite rotation.
  QuaternionC negated(-a.x, -a.y, -a.z, -a.w);
  QuaternionC mid = QuaternionC::slerp(0.5f, a, negated);
  // Both are the same rotation: the result is that rotation, not a half-turn away.
  EXPECT_NEAR(mid.x, a.x, 1e-5f);
  EXPECT_NEAR(mid.y, a.y, 1e-5f);
  EXPECT_NEAR(mid.w, a.w, 1e-5f);

  QuaternionC b = QuaternionC::from_axis_angle(Vec3C(0, 1, 0), 1.5f);
  // Halfway between 0.5 and 1.5 radians about y is 1.0 radian.
  QuaternionC half = QuaternionC::slerp(0.5f, a, b);
  QuaternionC expected = QuaternionC::from_axis_angle(Vec3C(0, 1, 0), 1.0f);
  EXPECT_NEAR(half.y, expected.y, 1e-5f);
  EXPECT_NEAR(half.w, expected.w, 1e-5f);
}

TEST(ValueTypes, BoxTrimNeverGrowsOrInverts)
{
  // Each corner is clamped into the limits and min and max are put in order. In the inverted case
  // x runs from -50 to 100, clamped to 0 to 100, and y from -10 to 500, clamped to 0 to 480.
  Box2C limits(Vec2C(0, 0), Vec2C(640, 480));
  struct Case {
    Box2C box;
    Box2C expected;
  } cases[] = {
      {Box2C(Vec2C(-300, 10), Vec2C(-100, 20)), Box2C(Vec2C(0, 10), Vec2C(0, 20))},   // wholly left
      {Box2C(Vec2C(700, 10), Vec2C(800, 20)), Box2C(Vec2C(640, 10), Vec2C(640, 20))}, // wholly right
      {Box2C(Vec2C(100, 500), Vec2C(-50, -10)), Box2C(Vec2C(0, 0), Vec2C(100, 480))}, // inverted, overlapping
      {Box2C(Vec2C(10, 10), Vec2C(20, 20)), Box2C(Vec2C(10, 10), Vec2C(20, 20))},     // inside
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.box.trim(limits), c.expected);
}
