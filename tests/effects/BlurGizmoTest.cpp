// The Blur gizmo: copy counts and the copies' matrices, colours and times for each step
// type, the shared random generator, and the stored chunks.
#include "FxTestSupport.h"

#include "BlurGizmoC.h"
#include "params/FloatParameterC.h"
#include "params/IntParameterC.h"
#include "SharedRandomC.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

// Parameter ids of a group's members.
int on_id(int group) { return BlurGizmoC::switch_id(group); }
// Ids follow the table's order. The Time group has Frames, Step, Step Type, Alpha Step and
// AlphaStep Type after its switch, so start_id is its Step and its type is 3 after the switch.
// Other groups put Start and End before Step Type, placing it 4 after. For example, Rotation's
// switch 7 gives frames 8, start 9, end 10, type 11, alpha 12 and alpha type 13.
int frames_id(int group) { return on_id(group) + 1; }
int start_id(int group) { return on_id(group) + 2; }
int end_id(int group) { return on_id(group) + 3; }
int type_id(int group) { return on_id(group) + (group == BlurGizmoC::GROUP_TIME ? 3 : 4); }
int alpha_id(int group) { return type_id(group) + 1; }
int alpha_type_id(int group) { return type_id(group) + 2; }

// One copy as get_copy leaves it: drawn or not, its transform, its colour's alpha and its time.
struct Copy {
  bool drawn;
  Affine2C matrix;
  float alpha;
  int time;
};

// Evaluates at the given time, then requests each copy with a half-transparent white and the frame
// time. get_copy rewrites matrix, colour and time in place and returns whether the copy is drawn,
// so the 0.5 alpha shows whether the colour was touched.
std::vector<Copy> copies(BlurGizmoC& blur, int time)
{
  blur.evaluate(time);
  std::vector<Copy> result;
  for (int k = 0; k < blur.get_copy_count(); ++k) {
    Copy c;
    RgbaC colour(1, 1, 1, 0.5f);
    c.time = time;
    c.drawn = blur.get_copy(k, c.matrix, colour, c.time);
    c.alpha = colour.a;
    result.push_back(c);
  }
  return result;
}

// Rotation in degrees from the direction of the matrix's first column: atan2 of its y and x.
float angle_of(const Affine2C& m)
{
  return std::atan2(m.m[0].y, m.m[0].x) * 180.0f / 3.14159265f;
}

} // namespace

TEST(BlurGizmo, ParametersAreThoseOfTheTable)
{
  BlurGizmoC blur;
  EXPECT_STREQ(blur.get_name(), "Blur");
  // 42 = Enabled + 6 for Time + 7 each for Rotation, Move X, Move Y, Scale X and Scale Y.
  ASSERT_EQ(blur.get_parameter_count(), 42);
  const char* names[42] = {"Enabled",       "Time",          "  Frames",     "  Step",         "  Step Type",
                           "  Alpha Step",  "  AlphaStep Type", "Rotation",  "  Frames",       "  Start Angle",
                           "  End Angle",   "  Step Type",   "  Alpha Step", "  AlphaStep Type", "Move X",
                           "  Frames",      "  Start Range", "  End Range",  "  Step Type",    "  Alpha Step",
                           "  AlphaStep Type", "Move Y",     "  Frames",     "  Start Range",  "  End Range",
                           "  Step Type",   "  Alpha Step",  "  AlphaStep Type", "Scale X",    "  Frames",
                           "  Start Scale", "  End Scale",   "  Step Type",  "  Alpha Step",   "  AlphaStep Type",
                           "Scale Y",       "  Frames",      "  Start Scale", "  End Scale",   "  Step Type",
                           "  Alpha Step",  "  AlphaStep Type"};
  for (int id = 0; id < 42; ++id) {
    ASSERT_NE(blur.get_parameter(id), nullptr);
    EXPECT_EQ(blur.get_parameter(id)->get_id(), id);
    EXPECT_STREQ(blur.get_parameter(id)->get_name(), names[id]) << id;
  }
  IntParameterC* time_alpha_type = static_cast<IntParameterC*>(blur.get_parameter(6));
  EXPECT_EQ(time_alpha_type->get_max(), 2);
  EXPECT_EQ(time_alpha_type->get_label_count(), 5);
  EXPECT_STREQ(time_alpha_type->get_label_name(3), "KUBIC");
  EXPECT_EQ(static_cast<IntParameterC*>(blur.get_parameter(13))->get_max(), 4);
  // Defaults checked by raw id: 3 is Time's Step, 9 Rotation's Start Angle, 31 Scale X's End Scale
  // and 38 Scale Y's End Scale.
  EXPECT_EQ(static_cast<IntParameterC*>(blur.get_parameter(3))->get_value(0), 160);
  EXPECT_FLOAT_EQ(static_cast<FloatParameterC*>(blur.get_parameter(9))->get_value(0), -30.0f);
  EXPECT_EQ(blur.get_parameter(9)->get_style(), 0x41u);
  EXPECT_FLOAT_EQ(blur.get_parameter(31)->get_increment(), 0.01f);
  EXPECT_FLOAT_EQ(blur.get_parameter(38)->get_increment(), 5.0f);
  EXPECT_FLOAT_EQ(static_cast<FloatParameterC*>(blur.get_parameter(38))->get_value(0), 1.2f);
  EXPECT_STREQ(static_cast<IntParameterC*>(blur.get_parameter(0))->get_label_name(1), "True");
}

TEST(BlurGizmo, DisabledOrEmptyGivesOnePlainCopy)
{
  BlurGizmoC blur;
  std::vector<Copy> plain = copies(blur, 1000);
  ASSERT_EQ(plain.size(), 1u);
  EXPECT_TRUE(plain[0].drawn);
  EXPECT_FLOAT_EQ(plain[0].alpha, 0.5f) << "the colour is left alone when disabled";
  EXPECT_EQ(plain[0].time, 1000);

  // Enabled with every group off still gives one copy, now with the identity matrix and alpha 1:
  // the incoming 0.5 is overwritten, not multiplied.
  set_int(&blur, BlurGizmoC::ENABLED, 1);
  plain = copies(blur, 1000);
  ASSERT_EQ(plain.size(), 1u);
  EXPECT_TRUE(plain[0].drawn);
  EXPECT_FLOAT_EQ(plain[0].alpha, 1.0f);
  EXPECT_EQ(plain[0].time, 1000);
  EXPECT_TRUE(plain[0].matrix.m[0] == Vec2C(1, 0) && plain[0].matrix.m[1] == Vec2C(0, 1) &&
              plain[0].matrix.m[2] == Vec2C(0, 0));
}

TEST(BlurGizmo, TimeStepsBackWithFadingAlpha)
{
  // The time step is 160 from 1000. Copy i moves back by 160 times i, i^2 or i^3 for linear,
  // quadratic and kubic: quadratic copy 2 is 1000 - 4 * 160 = 360, and kubic copy 2 is 1000 - 8 *
  // 160 = -280. Exponential uses 2^i, so even copy 0 moves, to 840. Alpha drops likewise:
  // quadratic copy 2 is 1 - 4 * 0.1 = 0.6.
  struct Case {
    int frames, step_type, alpha_type;
    float alpha_step;
    std::vector<int> times;
    std::vector<float> alphas;
    std::vector<bool> drawn;
  } cases[] = {
      {3, BlurGizmoC::STEP_LINEAR, BlurGizmoC::STEP_LINEAR, 0.1f, {1000, 840, 680}, {1.0f, 0.9f, 0.8f}, {1, 1, 1}},
      {3, BlurGizmoC::STEP_QUADRATIC, BlurGizmoC::STEP_QUADRATIC, 0.1f, {1000, 840, 360}, {1.0f, 0.9f, 0.6f}, {1, 1, 1}},
      {3, BlurGizmoC::STEP_KUBIC, BlurGizmoC::STEP_LINEAR, 0.1f, {1000, 840, -280}, {1.0f, 0.9f, 0.8f}, {1, 1, 1}},
      {3, BlurGizmoC::STEP_EXPONENTIAL, BlurGizmoC::STEP_LINEAR, 0.1f, {840, 680, 360}, {1.0f, 0.9f, 0.8f}, {1, 1, 1}},
      // Alpha step 0.5: the third copy's alpha reaches 0 and is skipped.
      {3, BlurGizmoC::STEP_LINEAR, BlurGizmoC::STEP_LINEAR, 0.5f, {1000, 840, 680}, {1.0f, 0.5f, 0.0f}, {1, 1, 0}},
  };
  for (const Case& c : cases) {
    BlurGizmoC blur;
    set_int(&blur, BlurGizmoC::ENABLED, 1);
    set_int(&blur, on_id(BlurGizmoC::GROUP_TIME), 1);
    set_int(&blur, frames_id(BlurGizmoC::GROUP_TIME), c.frames);
    set_int(&blur, start_id(BlurGizmoC::GROUP_TIME), 160);
    set_int(&blur, type_id(BlurGizmoC::GROUP_TIME), c.step_type);
    set_float(&blur, alpha_id(BlurGizmoC::GROUP_TIME), c.alpha_step);
    set_int(&blur, alpha_type_id(BlurGizmoC::GROUP_TIME), c.alpha_type);
    const std::vector<Copy> result = copies(blur, 1000);
    ASSERT_EQ(result.size(), c.times.size());
    for (size_t k = 0; k < result.size(); ++k) {
      SCOPED_TRACE(testing::Message() << "step type " << c.step_type << ", copy " << k);
      EXPECT_EQ(result[k].time, c.times[k]);
      EXPECT_NEAR(result[k].alpha, c.alphas[k], 1e-6);
      EXPECT_EQ(result[k].drawn, c.drawn[k]);
    }
  }
}

TEST(BlurGizmo, RotationMoveAndScaleSteps)
{
  BlurGizmoC blur;
  set_int(&blur, BlurGizmoC::ENABLED, 1);
  set_int(&blur, on_id(BlurGizmoC::GROUP_ROTATION), 1);
  set_int(&blur, type_id(BlurGizmoC::GROUP_ROTATION), BlurGizmoC::STEP_LINEAR);
  set_int(&blur, alpha_type_id(BlurGizmoC::GROUP_ROTATION), BlurGizmoC::STEP_LINEAR);
  // Linear values are start + i * (end - start) / frames for i below frames. Rotation's defaults
  // give -30 and 0, and copy 1 loses 0.1 of alpha.
  std::vector<Copy> result = copies(blur, 0);
  ASSERT_EQ(result.size(), 2u);
  EXPECT_NEAR(angle_of(result[0].matrix), -30.0f, 1e-3) << "the end value is never reached";
  EXPECT_NEAR(angle_of(result[1].matrix), 0.0f, 1e-3);
  EXPECT_NEAR(result[1].alpha, 0.9f, 1e-6);

  // Move X with 2 frames (-50, 0) combined with Scale Y (1.0, 1.1): four copies, Scale Y
  // least significant; the move is scaled too (rotate, then translate, then scale).
  set_int(&blur, on_id(BlurGizmoC::GROUP_ROTATION), 0);
  set_int(&blur, on_id(BlurGizmoC::GROUP_MOVE_X), 1);
  set_int(&blur, type_id(BlurGizmoC::GROUP_MOVE_X), BlurGizmoC::STEP_LINEAR);
  set_int(&blur, on_id(BlurGizmoC::GROUP_SCALE_Y), 1);
  set_int(&blur, type_id(BlurGizmoC::GROUP_SCALE_Y), BlurGizmoC::STEP_LINEAR);
  set_int(&blur, on_id(BlurGizmoC::GROUP_MOVE_Y), 0);
  set_float(&blur, start_id(BlurGizmoC::GROUP_MOVE_Y), 7.0f); // off: not used
  result = copies(blur, 0);
  // 2 x 2 copies with Scale Y varying fastest. A Move X of -50 shifts (10, 10) to (-40, 10), a
  // Move X of 0 keeps x = 10, and Scale Y's second value 1.1 lifts y to 11.
  ASSERT_EQ(result.size(), 4u);
  const Vec2C p(10, 10);
  const Vec2C expected[4] = {Vec2C(-40, 10), Vec2C(-40, 11), Vec2C(10, 10), Vec2C(10, 11)};
  for (int k = 0; k < 4; ++k) {
    EXPECT_NEAR(result[k].matrix.transform(p).x, expected[k].x, 1e-4) << "copy " << k;
    EXPECT_NEAR(result[k].matrix.transform(p).y, expected[k].y, 1e-4) << "copy " << k;
  }

  // Exponential values: 2^i * (e - s) / 2^n + s with s = -50, e = 50, n = 2.
  set_int(&blur, type_id(BlurGizmoC::GROUP_MOVE_X), BlurGizmoC::STEP_EXPONENTIAL);
  set_int(&blur, on_id(BlurGizmoC::GROUP_SCALE_Y), 0);
  result = copies(blur, 0);
  // Copy 0 gets 1 * 100 / 4 - 50 = -25 and copy 1 gets 2 * 100 / 4 - 50 = 0, read from the
  // translation column m[2].
  ASSERT_EQ(result.size(), 2u);
  EXPECT_FLOAT_EQ(result[0].matrix.m[2].x, -25.0f);
  EXPECT_FLOAT_EQ(result[1].matrix.m[2].x, 0.0f);
}

TEST(BlurGizmo, CopyCounts)
{
  BlurGizmoC blur;
  set_int(&blur, BlurGizmoC::ENABLED, 1);
  set_int(&blur, on_id(BlurGizmoC::GROUP_TIME), 1);
  set_int(&blur, frames_id(BlurGizmoC::GROUP_TIME), 0);
  blur.evaluate(0);
  EXPECT_EQ(blur.get_copy_count(), 0) << "a group with no frames: nothing drawn";

  set_int(&blur, frames_id(BlurGizmoC::GROUP_TIME), -3);
  blur.evaluate(0);
  EXPECT_EQ(blur.get_copy_count(), 0) << "a negative product counts as none";

  // Damaged documents may ask for absurd grids; the count stays addressable.
  for (int group = 0; group < BlurGizmoC::GROUP_COUNT; ++group) {
    set_int(&blur, on_id(group), 1);
    set_int(&blur, frames_id(group), 30000);
  }
  // 30000 frames in every group multiply far past int range; evaluate must still yield exactly
  // MAX_COPIES.
  blur.evaluate(0);
  EXPECT_EQ(blur.get_copy_count(), BlurGizmoC::MAX_COPIES);
  Affine2C m;
  RgbaC c;
  int t = 0;
  blur.get_copy(BlurGizmoC::MAX_COPIES - 1, m, c, t); // well defined, no overflow

  // A single group back at zero frames makes the whole product zero, so not even copy 0 is drawn.
  set_int(&blur, frames_id(BlurGizmoC::GROUP_ROTATION), 0);
  blur.evaluate(0);
  EXPECT_FALSE(blur.get_copy(0, m, c, t));
}

TEST(BlurGizmo, RandomStepsRepeatForTheSameSeed)
{
  SharedRandomC::seed(1);
  // Seed 1 fixes the shared generator's sequence; the timed check below relies on its first two
  // draws.
  EXPECT_EQ(SharedRandomC::draw(), 41);
  EXPECT_EQ(SharedRandomC::draw(), 18467);
  EXPECT_EQ(SharedRandomC::draw(), 6334);

  BlurGizmoC blur;
  set_int(&blur, BlurGizmoC::ENABLED, 1);
  for (int group = 0; group < BlurGizmoC::GROUP_COUNT; ++group) {
    set_int(&blur, on_id(group), 1);
    set_int(&blur, frames_id(group), group < 2 ? 2 : 1);
  }
  // Defaults: every step type and alpha type RANDOM.
  SharedRandomC::seed(500);
  const std::vector<Copy> first = copies(blur, 500);
  // Two groups with 2 frames and the rest with 1 give 4 copies. Reseeding must reproduce every
  // time, alpha and matrix, and a random time step stays within one 160 step back.
  SharedRandomC::seed(500);
  const std::vector<Copy> again = copies(blur, 500);
  ASSERT_EQ(first.size(), 4u);
  for (size_t k = 0; k < first.size(); ++k) {
    EXPECT_EQ(first[k].time, again[k].time);
    EXPECT_EQ(first[k].alpha, again[k].alpha);
    EXPECT_TRUE(first[k].matrix.m[0] == again[k].matrix.m[0] && first[k].matrix.m[2] == again[k].matrix.m[2]);
    EXPECT_LE(first[k].time, 500);
    EXPECT_GE(first[k].time, 500 - 160);
  }

  // Time alone, RANDOM step and alpha: the draws are the step, then the alpha.
  BlurGizmoC timed;
  set_int(&timed, BlurGizmoC::ENABLED, 1);
  set_int(&timed, on_id(BlurGizmoC::GROUP_TIME), 1);
  set_int(&timed, frames_id(BlurGizmoC::GROUP_TIME), 1);
  timed.evaluate(0);
  SharedRandomC::seed(1);
  Affine2C m;
  RgbaC c;
  int t = 1000;
  EXPECT_TRUE(timed.get_copy(0, m, c, t));
  // The step is draw * step / -32767 in integers: 41 * 160 = 6560, and 6560 / -32767 truncates to
  // 0, leaving 1000. The alpha draw is scaled by about 1 / 32767 and by the 0.1 alpha step: 1 -
  // 18467 / 32767 * 0.1, near 0.944.
  EXPECT_EQ(t, 1000 + 41 * 160 / -32767);
  EXPECT_FLOAT_EQ(c.a, static_cast<float>(1.0 - static_cast<double>(18467 * 3.0518509e-05f) * static_cast<double>(0.1f)));
}

TEST(BlurGizmo, RoundTripUsesChunkPerId)
{
  BlurGizmoC blur;
  set_int(&blur, BlurGizmoC::ENABLED, 1);
  set_float(&blur, end_id(BlurGizmoC::GROUP_SCALE_X), 3.5f);
  // Expected layout: chunk 0x1000 first, then one chunk per parameter at 0x2000 + id in id order,
  // each paired with 2.
  const FxBytes document = save_one_chunk(blur);
  const auto chunks = one_chunk_children(document);
  ASSERT_EQ(chunks.size(), 43u);
  EXPECT_EQ(chunks[0], std::make_pair(0x1000u, 2u));
  for (int id = 0; id < 42; ++id)
    EXPECT_EQ(chunks[1 + id], std::make_pair(0x2000u + id, 2u));
  BlurGizmoC loaded;
  // Loading must bring back both the changed Enabled and Scale X's End Scale.
  ASSERT_EQ(load_one_chunk(loaded, document), 0);
  EXPECT_EQ(static_cast<IntParameterC*>(loaded.get_parameter(0))->get_value(0), 1);
  EXPECT_FLOAT_EQ(static_cast<FloatParameterC*>(loaded.get_parameter(end_id(BlurGizmoC::GROUP_SCALE_X)))->get_value(0),
                  3.5f);
}
