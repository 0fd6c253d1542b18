// Animation tracks: segment lookup and range modes, ease, Kochanek-Bartels tangents, linear
// and Hermite values, rotation keys with whole turns, morph weights, and the stored form.
#include "KeoTestSupport.h"
#include "model/MorphTrackC.h"
#include "model/SceneMeshC.h"
#include "tracks/FloatTrackC.h"
#include "tracks/RotationTrackC.h"
#include "tracks/Vector3TrackC.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <sstream>

namespace {

const float PI = 3.14159265f;

// Appends a key through add_key and fills only its time and value; the other key settings keep
// their defaults. Nothing is sorted or prepared here, so each test calls sort_keys and prepare
// itself. The key is returned so that a caller can set tension, continuity or ease on it in the
// same statement.
FloatKeyC* add(FloatTrackC& track, int time, float value)
{
  FloatKeyC* key = track.add_key();
  key->time = time;
  key->value = value;
  return key;
}

// Rotation counterpart of the helper above: the axis and angle are stored as given, and any turn
// splitting or sign change is left to prepare.
RotationKeyC* add(RotationTrackC& track, int time, Vec3C axis, float angle)
{
  RotationKeyC* key = track.add_key();
  key->time = time;
  key->axis = axis;
  key->angle = angle;
  return key;
}

// |q1 . q2| of the normalised quaternions: 1 for the same rotation (either sign).
float same_rotation(const QuaternionC& q1, const QuaternionC& q2)
{
  // Normalising both first makes the result depend only on the rotations and not on the
  // quaternions' lengths. The absolute value lets q and -q compare equal.
  const QuaternionC a = q1.normalize(), b = q2.normalize();
  return std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
}

TEST(FloatTrack, EmptyAndSingleKeyTracksGiveNeutralAndConstantValues)
{
  FloatTrackC track;
  // A track with no keys gives 0 and a start time of 0, even before prepare.
  EXPECT_EQ(track.evaluate(5), 0.0f);
  EXPECT_EQ(track.get_start_time(), 0);
  add(track, 7, 3.5f);
  // With a single key, every time before or after it returns that key's value, and the start and
  // end times both become its time.
  track.prepare(false);
  EXPECT_EQ(track.evaluate(-100), 3.5f);
  EXPECT_EQ(track.evaluate(100), 3.5f);
  EXPECT_EQ(track.get_start_time(), 7);
  EXPECT_EQ(track.get_end_time(), 7);
}

TEST(FloatTrack, EqualSpacingWithoutTcbGivesHalfTheNeighboursDifference)
{
  FloatTrackC track;
  // Added out of order: sorting puts them in time order.
  add(track, 20, 2.0f);
  add(track, 0, 0.0f);
  add(track, 30, 10.0f);
  add(track, 10, 4.0f);
  // The tangents checked below belong to the sorted order, so get_key(1) must be the key at time
  // 10.
  track.sort_keys();
  track.prepare(true);
  ASSERT_EQ(track.get_key(1)->time, 10);
  EXPECT_FLOAT_EQ(track.get_key(1)->in, 1.0f);
  EXPECT_FLOAT_EQ(track.get_key(1)->out, 1.0f);
  EXPECT_FLOAT_EQ(track.get_key(2)->in, 3.0f);
  EXPECT_FLOAT_EQ(track.get_key(2)->out, 3.0f);
  // End keys: (3 (v1 - v0) - in1) / 2 and (3 (v3 - v2) - out2) / 2.
  EXPECT_FLOAT_EQ(track.get_key(0)->out, 5.5f);
  EXPECT_FLOAT_EQ(track.get_key(3)->in, 10.5f);
  // Halfway between keys 1 and 2: 0.5 x 4 + 0.5 x 2 + 0.125 x 1 - 0.125 x 3.
  EXPECT_FLOAT_EQ(track.evaluate(15), 2.75f);
  // At a key's own time the stored value comes back exactly, with no tangent contribution.
  EXPECT_FLOAT_EQ(track.evaluate(10), 4.0f);
  EXPECT_FLOAT_EQ(track.evaluate(30), 10.0f);
}

TEST(FloatTrack, ContinuityOfOneIgnoresTheKeySpacing)
{
  // Keys 0, 10, 40: the spacing alone would give fin 0.5 and fout 1.5.
  const struct {
    float continuity;
    float in, out;
  } cases[] = {{0.0f, 0.5f * (6 + 4) / 2, 1.5f * (4 + 6) / 2}, {1.0f, 6.0f, 4.0f}, {-1.0f, 4.0f, 6.0f}};
  for (const auto& c : cases) {
    FloatTrackC track;
    add(track, 0, 0.0f);
    // Only the middle key gets the continuity, so only its tangents are compared.
    add(track, 10, 4.0f)->continuity = c.continuity;
    add(track, 40, 10.0f);
    track.prepare(false);
    EXPECT_FLOAT_EQ(track.get_key(1)->in, c.in) << "continuity " << c.continuity;
    EXPECT_FLOAT_EQ(track.get_key(1)->out, c.out) << "continuity " << c.continuity;
  }
}

TEST(FloatTrack, TwoKeysScaleTheDifferenceByTension)
{
  FloatTrackC track;
  add(track, 0, 0.0f)->tension = 0.5f;
  add(track, 10, 10.0f);
  track.prepare(false);
  // The tension of 0.5 halves the difference 10 - 0 on key 0's out tangent. Key 1 keeps its
  // tension of 0, so its in tangent is the whole difference.
  EXPECT_FLOAT_EQ(track.get_key(0)->out, 5.0f);
  EXPECT_FLOAT_EQ(track.get_key(1)->in, 10.0f);
  // A linear track computes no tangents.
  FloatTrackC linear;
  add(linear, 0, 0.0f);
  add(linear, 10, 10.0f);
  linear.set_interpolation(TRACK_LINEAR);
  linear.prepare(false);
  // Exact comparison: the out tangent is left at its zero default.
  EXPECT_EQ(linear.get_key(0)->out, 0.0f);
  EXPECT_FLOAT_EQ(linear.evaluate(3), 3.0f);
}

TEST(FloatTrack, RangeModesHoldOrRepeatOutsideTheKeys)
{
  const struct {
    int before, after, time;
    float value;
  } cases[] = {
      {TRACK_RANGE_HOLD, TRACK_RANGE_HOLD, -3, 0.0f},    {TRACK_RANGE_REPEAT, TRACK_RANGE_HOLD, -3, 7.0f},
      {TRACK_RANGE_LOOP, TRACK_RANGE_HOLD, -13, 7.0f},   {TRACK_RANGE_HOLD, TRACK_RANGE_HOLD, 13, 10.0f},
      {TRACK_RANGE_HOLD, TRACK_RANGE_REPEAT, 13, 3.0f},  {TRACK_RANGE_HOLD, TRACK_RANGE_LOOP, 26, 6.0f},
      {TRACK_RANGE_HOLD, TRACK_RANGE_REPEAT, 10, 0.0f},  {TRACK_RANGE_REPEAT, TRACK_RANGE_HOLD, -10, 10.0f},
      {0, 0, -5, 0.0f},                                  {7, 7, 50, 10.0f},
  };
  for (const auto& c : cases) {
    // A fresh track for each case, so no mode or prepared state carries over between cases.
    FloatTrackC track;
    add(track, 0, 0.0f);
    add(track, 10, 10.0f);
    track.set_interpolation(TRACK_LINEAR);
    track.set_before_range(c.before);
    track.set_after_range(c.after);
    track.prepare(false);
    EXPECT_FLOAT_EQ(track.evaluate(c.time), c.value) << "modes " << c.before << "/" << c.after << " t " << c.time;
  }
}

TEST(FloatTrack, LoopModeWrapsTheEndTangentsAround)
{
  FloatTrackC track;
  add(track, 0, 0.0f);
  add(track, 10, 4.0f);
  add(track, 20, 8.0f);
  add(track, 30, 0.0f);
  track.set_before_range(TRACK_RANGE_LOOP);
  track.set_after_range(TRACK_RANGE_LOOP);
  track.prepare(false);
  // Key 0 takes key 2 as previous and key 1 as next neighbour. Key 2 is not before key 1,
  // so key 1 moves on by the span (to 40) and key 2 back (to -10): fin 0.4, fout 1.6, with
  // d_in = 0 - 8 and d_out = 4 - 0.
  EXPECT_FLOAT_EQ(track.get_key(0)->in, 0.4f * (0.5f * 4.0f + 0.5f * -8.0f));
  EXPECT_FLOAT_EQ(track.get_key(0)->out, 1.6f * (0.5f * -8.0f + 0.5f * 4.0f));
  // Key 3 between key 2 (at 20) and key 1 (moved on to 40): fin = fout = 1.
  EXPECT_FLOAT_EQ(track.get_key(3)->in, 0.5f * 4.0f + 0.5f * -8.0f);
  EXPECT_FLOAT_EQ(track.get_key(3)->out, 0.5f * -8.0f + 0.5f * 4.0f);
}

TEST(TrackEase, ShapesTheFractionAndScalesLargeEaseDown)
{
  // Zero ease leaves the fraction unchanged. With any ease, 0 and 1 still map to themselves.
  EXPECT_EQ(track_ease(0.3f, 0.0f, 0.0f), 0.3f);
  EXPECT_EQ(track_ease(0.0f, 0.5f, 0.5f), 0.0f);
  EXPECT_EQ(track_ease(1.0f, 0.5f, 0.5f), 1.0f);
  // a = 0.5, b = 0: g = 1 / 1.5.
  EXPECT_FLOAT_EQ(track_ease(0.25f, 0.5f, 0.0f), 0.0625f / 1.5f / 0.5f);
  EXPECT_FLOAT_EQ(track_ease(0.75f, 0.5f, 0.0f), (1.5f - 0.5f) / 1.5f);
  EXPECT_FLOAT_EQ(track_ease(0.75f, 0.0f, 0.5f), 1.0f - 0.0625f / 1.5f / 0.5f);
  // 0.9 + 0.6 > 1: both are divided by 1.5.
  for (float u : {0.1f, 0.3f, 0.5f, 0.7f, 0.95f})
    EXPECT_FLOAT_EQ(track_ease(u, 0.9f, 0.6f), track_ease(u, 0.6f, 0.4f)) << u;

  FloatTrackC track;
  // The first key's ease_out and the second key's ease_in become the two ease arguments after the
  // sum-above-one scaling: 0.9 and 0.6 act as 0.6 and 0.4.
  add(track, 0, 0.0f)->ease_out = 0.9f;
  add(track, 100, 100.0f)->ease_in = 0.6f;
  track.set_interpolation(TRACK_LINEAR);
  // This track is evaluated without a prepare call.
  EXPECT_FLOAT_EQ(track.evaluate(30), 100.0f * track_ease(0.3f, 0.6f, 0.4f));
}

TEST(Vector3Track, InterpolatesEachComponent)
{
  Vector3TrackC track;
  Vector3KeyC* a = track.add_key();
  a->time = 0;
  a->value = Vec3C(0, 10, -2);
  Vector3KeyC* b = track.add_key();
  b->time = 10;
  b->value = Vec3C(4, 20, 2);
  track.set_interpolation(TRACK_LINEAR);
  track.prepare(true);
  // Halfway, each component is the mean of the two keys: (0+4)/2, (10+20)/2 and (-2+2)/2.
  const Vec3C v = track.evaluate(5);
  EXPECT_FLOAT_EQ(v.x, 2.0f);
  EXPECT_FLOAT_EQ(v.y, 15.0f);
  EXPECT_FLOAT_EQ(v.z, 0.0f);
  // A track with no keys gives the default vector.
  EXPECT_EQ(Vector3TrackC().evaluate(3), Vec3C());
}

TEST(Vector3Track, RealSampledPositionTrackPassesThroughItsSamples)
{
  const std::string text = read_testdata("scenes/anim2.ase");
  // read_testdata returns an empty string when the file is absent, and the test then skips rather
  // than fails.
  if (text.empty())
    GTEST_SKIP() << "scenes/anim2.ase of the shared test material is missing";
  std::istringstream lines(text.substr(text.find("*CONTROL_POS_TRACK")));
  std::string line;
  // Drops the track header line itself, so the loop starts at the first sample.
  std::getline(lines, line);
  Vector3TrackC track;
  std::vector<std::pair<int, Vec3C>> samples;
  while (std::getline(lines, line)) {
    int time;
    float x, y, z;
    // The leading space in the format matches any indentation. The loop ends at the first line
    // that is not a complete four-field sample.
    if (std::sscanf(line.c_str(), " *CONTROL_POS_SAMPLE %d %f %f %f", &time, &x, &y, &z) != 4)
      break;
    Vector3KeyC* key = track.add_key();
    key->time = time;
    key->value = Vec3C(x, y, z);
    // The samples are kept in file order, separately from the track, which is sorted before
    // prepare.
    samples.emplace_back(time, key->value);
  }
  ASSERT_GT(samples.size(), 10u);
  track.set_interpolation(TRACK_LINEAR);
  track.sort_keys();
  track.prepare(true);
  for (size_t i = 0; i + 1 < samples.size(); ++i) {
    // At a sample's own time the value must match exactly. At the midpoints only y is compared,
    // within 1e-3.
    EXPECT_EQ(track.evaluate(samples[i].first), samples[i].second);
    const int mid = (samples[i].first + samples[i + 1].first) / 2;
    const Vec3C expected = (samples[i].second + samples[i + 1].second) * 0.5f;
    const Vec3C v = track.evaluate(mid);
    EXPECT_NEAR(v.y, expected.y, 1e-3f) << "between samples " << i << " and " << i + 1;
  }
}

TEST(RotationTrack, PrepareMakesAnglesPositiveAndSplitsWholeTurnsOffLaterKeys)
{
  RotationTrackC track;
  add(track, 0, Vec3C(0, 0, 1), 7.0f);
  add(track, 10, Vec3C(0, 0, 1), 4 * PI + 0.5f);
  add(track, 20, Vec3C(0, 1, 0), -1.0f);
  track.prepare(true);
  // 7 exceeds one turn, yet the first key's angle is left as it is.
  EXPECT_EQ(track.get_key(0)->spin, 0); // key 0 keeps its angle
  EXPECT_FLOAT_EQ(track.get_key(0)->angle, 7.0f);
  EXPECT_EQ(track.get_key(1)->spin, 2);
  EXPECT_NEAR(track.get_key(1)->angle, 0.5f, 1e-5f);
  // A rotation by -1 about y equals one by 1 about -y, so the axis is negated and the angle made
  // positive.
  EXPECT_EQ(track.get_key(2)->axis, Vec3C(0, -1, 0));
  EXPECT_FLOAT_EQ(track.get_key(2)->angle, 1.0f);
  // Without the flag (loading) the angles stay whole.
  RotationTrackC loaded;
  add(loaded, 0, Vec3C(0, 0, 1), 0.0f);
  add(loaded, 10, Vec3C(0, 0, 1), 4 * PI + 0.5f);
  loaded.prepare(false);
  EXPECT_EQ(loaded.get_key(1)->spin, 0);
  EXPECT_FLOAT_EQ(loaded.get_key(1)->angle, 4 * PI + 0.5f);
}

TEST(RotationTrack, AnglesWithMoreWholeTurnsThanASpinCountHoldsStayDefined)
{
  // Up to 2^31 - 1 whole turns are split off as always; beyond, the count holds its most
  // and the angle keeps what is left within one turn; no number gives no turn.
  const float huge[] = {1e38f, -3e38f, 2.0e10f, INFINITY, NAN};
  RotationTrackC track;
  add(track, 0, Vec3C(0, 0, 1), 0.0f);
  // 1.3e10 / 2 pi is about 2.07e9, just below 2^31 - 1, so the spin count can still hold it.
  add(track, 10, Vec3C(0, 0, 1), 1.3e10f); // 2.07e9 turns: still counted
  for (size_t i = 0; i < sizeof huge / sizeof huge[0]; ++i)
    add(track, 20 + 10 * static_cast<int>(i), Vec3C(0, 0, 1), huge[i]);
  track.prepare(true);
  // The expected spin is worked out in double precision as floor(angle / 2 pi), and the angle as
  // what remains after those turns.
  const double turns = std::floor(static_cast<double>(1.3e10f) * 0.15915494309137826);
  EXPECT_EQ(track.get_key(1)->spin, static_cast<int32_t>(turns));
  EXPECT_FLOAT_EQ(track.get_key(1)->angle, static_cast<float>(1.3e10f - turns * 6.2831853072));
  // Keys 2 to 4 hold 1e38, -3e38 and 2e10. The last is about 3.18e9 turns, so all three saturate
  // the count. The negative one is made positive first, like the -1 above.
  for (int k = 2; k < 5; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(track.get_key(k)->spin, 2147483647);
    EXPECT_GE(track.get_key(k)->angle, 0.0f);
    EXPECT_LT(track.get_key(k)->angle, 6.2832f);
  }
  // Keys 5 and 6 hold infinity and NaN.
  for (int k = 5; k < 7; ++k) {
    EXPECT_EQ(track.get_key(k)->spin, 0);
    EXPECT_EQ(track.get_key(k)->angle, 0.0f);
  }
  // Time 25 lies between the keys at 20 and 30, which hold 1e38 and -3e38. Evaluating there must
  // still give finite components.
  const QuaternionC q = track.evaluate(25);
  EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w));
}

TEST(RotationTrack, LinearSlerpsAndTcbTurnsEvenlyAboutOneAxis)
{
  RotationTrackC linear;
  add(linear, 0, Vec3C(0, 0, 1), 0.0f);
  add(linear, 100, Vec3C(0, 0, 1), PI / 2);
  linear.set_interpolation(TRACK_LINEAR);
  linear.prepare(true);
  const QuaternionC half = linear.evaluate(50);
  // A quarter turn about z, halfway through, is an eighth of pi in half-angle terms: z = sin(pi/8)
  // and w = cos(pi/8).
  EXPECT_NEAR(half.z, std::sin(PI / 8), 1e-5f);
  EXPECT_NEAR(half.w, std::cos(PI / 8), 1e-5f);

  // Two keys about z: the tangents cancel and the rotation turns at constant speed.
  RotationTrackC tcb;
  add(tcb, 0, Vec3C(0, 0, 1), 0.0f);
  add(tcb, 100, Vec3C(0, 0, 1), 1.2f);
  // No interpolation is set, so the track uses its default, the same TCB that a loaded track
  // reports.
  tcb.prepare(true);
  for (int t : {0, 25, 50, 80, 100}) {
    const QuaternionC q = tcb.evaluate(t);
    // For example, t = 25 expects a turn of 0.3 rad about z.
    const float angle = 1.2f * t / 100.0f;
    EXPECT_GT(same_rotation(q, QuaternionC::from_axis_angle(Vec3C(0, 0, 1), angle)), 0.99999f) << "t " << t;
  }
  // An empty rotation track gives the identity, with w = 1.
  EXPECT_EQ(RotationTrackC().evaluate(5).w, 1.0f);
}

TEST(RotationTrack, SpinningKeyPlaysInThreePhases)
{
  RotationTrackC track;
  add(track, 0, Vec3C(0, 0, 1), 0.0f);
  add(track, 100, Vec3C(0, 0, 1), 2 * PI + 1.0f);
  track.prepare(true);
  ASSERT_EQ(track.get_key(1)->spin, 1);
  // The reference uses the stored angle of 1, since the whole turn has been moved into the spin
  // count.
  const QuaternionC key1 = QuaternionC::from_axis_angle(Vec3C(0, 0, 1), track.get_key(1)->angle);
  // theta = 2 pi + 1, w = pi / theta ~ 0.431: s = 0.5 is in the middle phase, where
  // alpha = fmod((theta - 2 pi) x 0.5 x pi, 2 pi) = pi / 2.
  const QuaternionC middle = track.evaluate(50);
  // The middle phase's alpha of pi/2 shows up as half-angle pi/4.
  EXPECT_NEAR(middle.z, std::sin(PI / 4), 1e-4f);
  EXPECT_NEAR(middle.w, std::cos(PI / 4), 1e-4f);
  // The phases start at the previous key and end at the key.
  EXPECT_GT(same_rotation(track.evaluate(0), QuaternionC()), 0.99999f);
  EXPECT_GT(same_rotation(track.evaluate(100), key1), 0.99999f);
  // Every value is a rotation about z.
  for (int t = 1; t < 100; t += 7) {
    const QuaternionC q = track.evaluate(t);
    EXPECT_NEAR(q.x, 0.0f, 1e-5f) << t;
    EXPECT_NEAR(q.y, 0.0f, 1e-5f) << t;
  }
}

TEST(RotationTrack, RealSampledRotationTrackPassesThroughItsSamples)
{
  const std::string text = read_testdata("scenes/MotionCaptureROM.ase");
  if (text.empty())
    GTEST_SKIP() << "scenes/MotionCaptureROM.ase of the shared test material is missing";
  // The header line is skipped the same way as for the position samples.
  std::istringstream lines(text.substr(text.find("*CONTROL_ROT_TRACK")));
  std::string line;
  std::getline(lines, line);
  RotationTrackC track;
  while (std::getline(lines, line)) {
    int time;
    float x, y, z, angle;
    if (std::sscanf(line.c_str(), " *CONTROL_ROT_SAMPLE %d %f %f %f %f", &time, &x, &y, &z, &angle) != 5)
      break;
    add(track, time, Vec3C(x, y, z), angle);
  }
  ASSERT_GT(track.get_key_count(), 10);
  track.set_interpolation(TRACK_LINEAR);
  track.sort_keys();
  track.prepare(true);
  for (int i = 0; i < track.get_key_count(); ++i) {
    const RotationKeyC* key = track.get_key(i);
    // The reference is built from the key after prepare(true), which may have split off turns or
    // flipped the axis. same_rotation ignores the sign change that a whole turn causes.
    EXPECT_GT(same_rotation(track.evaluate(key->time), QuaternionC::from_axis_angle(key->axis, key->angle)), 0.99999f);
  }
}

TEST(KeyedTracks, SaveAndLoadKeepKeysSettingsAndSpinCounts)
{
  RotationTrackC rotation;
  add(rotation, 0, Vec3C(1, 0, 0), 0.25f)->tension = 0.5f;
  RotationKeyC* spun = add(rotation, 40, Vec3C(0, 0, 1), 4 * PI + 0.5f);
  spun->ease_in = 0.2f;
  spun->bias = -0.3f;
  rotation.set_after_range(TRACK_RANGE_LOOP);
  rotation.prepare(true);
  // The child list gives an (id, version) pair for each child of the saved chunk. Only the first
  // two children are checked here.
  const KeoBytes bytes = save_one_chunk(rotation);
  const auto chunks = one_chunk_children(bytes);
  ASSERT_EQ(chunks.size(), 3u);
  EXPECT_EQ(chunks[0], std::make_pair(0x1000u, 1u));
  EXPECT_EQ(chunks[1], std::make_pair(0x2000u, 1u));

  RotationTrackC loaded;
  ASSERT_EQ(load_one_chunk(loaded, bytes), 0);
  ASSERT_EQ(loaded.get_key_count(), 2);
  EXPECT_EQ(loaded.get_after_range(), TRACK_RANGE_LOOP);
  EXPECT_EQ(loaded.get_interpolation(), TRACK_TCB);
  // The spin count of 2 comes back from the stored form, and the loaded track is not prepared
  // again.
  EXPECT_EQ(loaded.get_key(1)->spin, 2);
  EXPECT_FLOAT_EQ(loaded.get_key(1)->angle, rotation.get_key(1)->angle);
  EXPECT_FLOAT_EQ(loaded.get_key(1)->ease_in, 0.2f);
  EXPECT_FLOAT_EQ(loaded.get_key(1)->bias, -0.3f);
  EXPECT_FLOAT_EQ(loaded.get_key(0)->tension, 0.5f);
  // The times run from before the first key (-5) to past the last (55, in the loop range).
  for (int t : {-5, 0, 13, 20, 33, 40, 55}) {
    const QuaternionC a = rotation.evaluate(t), b = loaded.evaluate(t);
    // The comparison is exact: the loaded track must reproduce the same components as the
    // original, not merely close ones.
    EXPECT_TRUE(a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w) << t;
  }

  FloatTrackC floats;
  add(floats, 5, 1.5f)->continuity = 0.25f;
  add(floats, 9, -2.0f);
  // This track is saved without prepare. The linear setting and the per-key continuity must still
  // survive the round trip.
  floats.set_interpolation(TRACK_LINEAR);
  FloatTrackC floats_loaded;
  ASSERT_EQ(load_one_chunk(floats_loaded, save_one_chunk(floats)), 0);
  ASSERT_EQ(floats_loaded.get_key_count(), 2);
  EXPECT_EQ(floats_loaded.get_interpolation(), TRACK_LINEAR);
  EXPECT_FLOAT_EQ(floats_loaded.get_key(0)->continuity, 0.25f);
  EXPECT_FLOAT_EQ(floats_loaded.evaluate(7), floats.evaluate(7));
}

TEST(KeyedTracks, ReadsVersionOneRotationKeysAndSkipsUnknownRecords)
{
  ChunkWriterC writer;
  writer.open_memory(DOCUMENT_SIGNATURE, DOCUMENT_SIGNATURE_LENGTH);
  writer.begin_chunk(0x100, 1);
  // A version-1 key: no spin count.
  writer.begin_chunk(0x2000, 1);
  // The leading byte is the key record's own version. Four floats follow, for the axis and then
  // the angle, then the time, and five more floats fill the rest of the record.
  writer.write_u8(1);
  for (float f : {0.0f, 1.0f, 0.0f, 0.75f})
    writer.write_f32(f);
  writer.write_i32(30);
  for (int i = 0; i < 5; ++i)
    writer.write_f32(0.0f);
  writer.end_chunk();
  // A key record of an unknown version, a chunk of an unknown id and one of a later version.
  writer.begin_chunk(0x2000, 1);
  // Version 9 is not read: this record adds no key, which is why the count stays 1.
  writer.write_u8(9);
  writer.end_chunk();
  writer.begin_chunk(0x7777, 1);
  // The 0x7777 chunk has an id the loader does not know, and it is skipped.
  writer.write_u32(1);
  writer.end_chunk();
  writer.begin_chunk(0x1000, 5);
  // The 0x1000 chunk is a later version, 5. Its content is not applied: the interpolation stays
  // TCB.
  writer.write_u8(2);
  writer.end_chunk();
  writer.end_chunk();
  writer.close();
  RotationTrackC track;
  // The skipped records still leave the load successful.
  ASSERT_EQ(load_one_chunk(track, writer.get_data()), 0);
  ASSERT_EQ(track.get_key_count(), 1);
  EXPECT_EQ(track.get_key(0)->time, 30);
  EXPECT_EQ(track.get_key(0)->axis, Vec3C(0, 1, 0));
  EXPECT_FLOAT_EQ(track.get_key(0)->angle, 0.75f);
  EXPECT_EQ(track.get_interpolation(), TRACK_TCB);
}

TEST(KeyedTracks, DamagedDataStopsWithAnErrorAndKeepsTheKeysReadSoFar)
{
  Vector3TrackC track;
  for (int i = 0; i < 4; ++i) {
    Vector3KeyC* key = track.add_key();
    key->time = i * 10;
    key->value = Vec3C(i, i, i);
  }
  const KeoBytes bytes = save_one_chunk(track);
  bool saw_partial = false;
  for (size_t size = 0; size < bytes.size(); ++size) {
    Vector3TrackC loaded;
    // The third argument cuts the data to its first `size` bytes. Every cut from 0 up to one byte
    // short must report an error.
    const int result = load_one_chunk(loaded, bytes, size);
    EXPECT_NE(result, 0) << "cut at " << size;
    EXPECT_LE(loaded.get_key_count(), 4);
    // At least one cut must fall between key records and leave some keys loaded but not all four.
    saw_partial = saw_partial || (loaded.get_key_count() > 0 && loaded.get_key_count() < 4);
  }
  EXPECT_TRUE(saw_partial);
}

TEST(MorphTrack, WeightsBlendOverOneTwoOrThreeKeys)
{
  MorphTrackC empty;
  // With no keys, the first target takes weight 1 and the rest 0.
  EXPECT_EQ(empty.evaluate_weights(5, 3), (std::vector<float>{1, 0, 0}));

  MorphTrackC two;
  MorphKeyC* a = two.add_key();
  a->time = 0;
  a->weights = {1.0f, 0.0f};
  MorphKeyC* b = two.add_key();
  b->time = 10;
  b->weights = {0.0f, 1.0f};
  EXPECT_EQ(two.evaluate_weights(-5, 2), (std::vector<float>{1, 0}));
  EXPECT_EQ(two.evaluate_weights(0, 2), (std::vector<float>{1, 0}));
  // Between two keys the blend is linear, and exactly so: 2 of 10 gives 0.8 and 0.2.
  EXPECT_EQ(two.evaluate_weights(2, 2), (std::vector<float>{0.8f, 0.2f}));
  EXPECT_EQ(two.evaluate_weights(10, 2), (std::vector<float>{0, 1}));
  EXPECT_EQ(two.evaluate_weights(50, 2), (std::vector<float>{0, 1}));
  // A key without a weight for a target contributes nothing to it.
  EXPECT_EQ(two.evaluate_weights(5, 3), (std::vector<float>{0.5f, 0.5f, 0.0f}));

  // Three keys, coefficients 0: the first interval at x = 0.5 weighs keys 0 and 1 with
  // H0 - 3a and 3a + H1, where a = H2 / 2.
  MorphTrackC three;
  const float w[3] = {2.0f, 4.0f, 100.0f};
  for (int i = 0; i < 3; ++i) {
    MorphKeyC* key = three.add_key();
    key->time = i * 10;
    key->weights = {w[i]};
  }
  // At x = 0.5, H0 = H1 = 0.5 and H2 = 0.125, so a = 0.0625. The weights are 0.3125 and 0.6875,
  // which sum to 1, and the value is 3.375.
  EXPECT_FLOAT_EQ(three.evaluate_weights(5, 1)[0], 0.3125f * 2.0f + 0.6875f * 4.0f);
  // The last interval mirrors it: keys 1 and 2 weigh 0.6875 and 0.3125.
  EXPECT_FLOAT_EQ(three.evaluate_weights(15, 1)[0], 0.6875f * 4.0f + 0.3125f * 100.0f);
  // With m5 of key 1 set, key 2 takes a part already in the first interval.
  three.get_key(1)->m[4] = 1.0f;
  // The three weights still sum to 1, but key 2's part is negative, so the result, -14.625, lies
  // below every key value.
  EXPECT_FLOAT_EQ(three.evaluate_weights(5, 1)[0], 0.3125f * 2.0f + (0.6875f + 0.1875f) * 4.0f - 0.1875f * 100.0f);
}

TEST(MorphTrack, EvaluatesTargetsIntoTheMeshAndRoundTrips)
{
  SceneMeshC mesh;
  mesh.add_vertex(Vec3C(9, 9, 9));
  mesh.add_vertex(Vec3C(9, 9, 9));
  const std::vector<MorphTargetC> targets = {{Vec3C(0, 0, 0), Vec3C(10, 0, 0)},
                                             {Vec3C(0, 10, 0), Vec3C(10, 10, 0)},
                                             {Vec3C(1, 1, 1)} /* too short: left out */};
  MorphTrackC track;
  MorphKeyC* a = track.add_key();
  a->time = 0;
  a->weights = {1.0f, 0.0f, 5.0f};
  MorphKeyC* b = track.add_key();
  b->time = 100;
  b->weights = {0.0f, 1.0f, 5.0f};
  b->m[6] = 0.125f;
  // At t = 25 the weights are 0.75 and 0.25. Vertex 0 becomes 0.75 (0,0,0) + 0.25 (0,10,0), and
  // vertex 1 becomes 0.75 (10,0,0) + 0.25 (10,10,0).
  track.evaluate(25, &mesh, targets);
  // The starting 9s do not appear, so the blend replaces the vertices. The short third target's
  // weight of 5 adds nothing, and b's m[6] leaves this two-key result linear.
  EXPECT_EQ(mesh.get_vertex(0), Vec3C(0, 2.5f, 0));
  EXPECT_EQ(mesh.get_vertex(1), Vec3C(10, 2.5f, 0));

  MorphTrackC loaded;
  ASSERT_EQ(load_one_chunk(loaded, save_one_chunk(track)), 0);
  ASSERT_EQ(loaded.get_key_count(), 2);
  // The whole weight vector must survive the round trip, including the weight of the target that
  // was left out.
  EXPECT_EQ(loaded.get_key(1)->weights, b->weights);
  EXPECT_EQ(loaded.get_key(1)->m[6], 0.125f);
  EXPECT_EQ(loaded.get_key(1)->time, 100);
}

} // namespace
