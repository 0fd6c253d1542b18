/*
 * Checks how ParamGizmoC and the effect built on it write and read their chunks, manage their
 * parameter list, and split ownership between duplicates and clones. It also checks the equality
 * and default answers of an importable image. Expected bytes are built by hand with the helpers
 * below and compared with what save_payload produces, and load tests feed such bytes through
 * load_payload. TestEffectC supplies a gizmo with parameters under ids 0, 1 and 2 and counts the
 * notifications it receives.
 */
#include "anim/ActiveSpanC.h"
#include "anim/AnimControllerC.h"
#include "CoreTestUtil.h"
#include "params/IntParameterC.h"
#include "registry/WellKnownIds.h"
#include "TestObjects.h"

#include <gtest/gtest.h>

using namespace coretest;

namespace {

// The gizmo's leading chunk, id 0x1000 version 1: the name as a 16-bit length plus characters,
// then the 32-bit flags.
Bytes gizmo_base(const std::string& name, uint32_t flags)
{
  Bytes b;
  put_string(b, name);
  put_u32(b, flags);
  return chunk(0x1000, 1, b);
}

// A parameter chunk: type code, then the parameter's chunks.
Bytes parameter_chunk(int id, uint32_t type, const Bytes& payload)
{
  Bytes b;
  put_u32(b, type);
  put_bytes(b, payload);
  // The parameter's id lives only in the chunk id, so parameter 4 is stored as chunk 0x2004; the
  // payload itself carries the type code and the parameter's own chunks.
  return chunk(0x2000 + id, 1, b);
}

Bytes float_value(float v)
{
  Bytes b;
  // A float parameter's value chunk holds value, increment, minimum and maximum in that order, the
  // same layout the Vector2 example in ParameterTest shows per component. Here that means an
  // increment of 0.01 and a range of 0 to 10.
  for (float f : {v, 0.01f, 0.0f, 10.0f})
    put_f32(b, f);
  return chunk(0x3000, 1, b);
}

} // namespace

TEST(ParamGizmo, SavesBaseThenEveryParameterUnderItsId)
{
  ParamGizmoC gizmo(nullptr, "Attributes", 3);
  gizmo.add_parameter(new FloatParameterC(&gizmo, "Alpha", 0.5f, 4, 1, false, 0.0f, 1.0f, 0.01f));
  gizmo.add_parameter(nullptr); // ignored
  EXPECT_EQ(gizmo.get_parameter_count(), 1);
  EXPECT_EQ(gizmo.get_flags(), GIZMO_DEFAULT_FLAGS);
  ParameterC* alpha = gizmo.get_parameter(0);

  // A new gizmo's base carries 0x40 as its flags word, the stored form of the GIZMO_DEFAULT_FLAGS
  // checked above. The null parameter that was ignored leaves no chunk.
  Bytes expected = gizmo_base("Attributes", 0x40);
  put_bytes(expected, parameter_chunk(4, PARAM_TYPE_FLOAT, save_payload(alpha)));
  EXPECT_EQ(save_payload(&gizmo), expected);
}

TEST(ParamGizmo, LoadingSkipsUnknownIdsAndMismatchedTypes)
{
  TestEffectC effect;
  ParamGizmoC* gizmo = effect.gizmo();
  Bytes stored = gizmo_base("Renamed", 0x41);
  put_bytes(stored, parameter_chunk(5, PARAM_TYPE_FLOAT, float_value(9.0f))); // no parameter 5
  put_bytes(stored, parameter_chunk(0, PARAM_TYPE_FLOAT, float_value(9.0f))); // "Position" is a vector
  put_bytes(stored, parameter_chunk(1, PARAM_TYPE_FLOAT, float_value(4.0f))); // "Scale"
  // Neither rejected chunk fails the load, and the Scale chunk that follows them is still applied.
  ASSERT_EQ(load_payload(gizmo, stored), 0);
  EXPECT_STREQ(gizmo->get_name(), "Renamed");
  EXPECT_EQ(gizmo->get_flags(), 0x41u);
  EXPECT_EQ(gizmo->get_parameter_count(), 3); // loading never creates parameters
  // Position keeps the value TestEffectC gave it, because the float chunk aimed at id 0 was
  // rejected.
  EXPECT_EQ(static_cast<Vector2ParameterC*>(gizmo->get_parameter_by_id(0))->get_value(0), Vec2C(1, 2));
  EXPECT_EQ(static_cast<FloatParameterC*>(gizmo->get_parameter_by_id(1))->get_value(0), 4.0f);
}

TEST(ParamGizmo, LongNamesAreCutTo255Characters)
{
  // The saved name is limited to 255 characters even though put_string's 16-bit length could hold
  // 300, so the loaded name has 255.
  ParamGizmoC gizmo(nullptr, std::string(300, 'n').c_str(), 0);
  ParamGizmoC loaded;
  ASSERT_EQ(load_payload(&loaded, save_payload(&gizmo)), 0);
  EXPECT_EQ(std::string(loaded.get_name()), std::string(255, 'n'));
}

TEST(ParamGizmo, ListOperations)
{
  ParamGizmoC gizmo(nullptr, "G", 0);
  IntParameterC* a = new IntParameterC(&gizmo, "A", 0, 7, 1, false, 0, 0, 1);
  gizmo.add_parameter(a);
  gizmo.add_parameter(new IntParameterC(&gizmo, "B", 0, 8, 1, false, 0, 0, 1));
  EXPECT_EQ(gizmo.get_parameter_by_id(7), a);
  EXPECT_EQ(gizmo.get_parameter_by_id(9), nullptr);
  EXPECT_EQ(gizmo.get_parameter(2), nullptr);
  EXPECT_EQ(gizmo.get_parameter(-1), nullptr);
  // Indices 5 and -1 are out of range and change nothing.
  gizmo.remove_parameter(5);
  gizmo.remove_parameter(-1);
  gizmo.remove_parameter(0); // not released: the caller owns it now
  EXPECT_EQ(gizmo.get_parameter_count(), 1);
  a->release();
  EXPECT_EQ(gizmo.update_notify(8, 3), 0); // no parent effect
}

TEST(ParamGizmo, CopyDuplicatesParametersThatReportToTheCopy)
{
  TestEffectC effect;
  FloatParameterC* scale = static_cast<FloatParameterC*>(effect.gizmo()->get_parameter_by_id(1));
  scale->add_flags(PARAM_ANIMATED);
  scale->set_val(0, 2.0f);
  effect.gizmo()->set_flags(0x99);

  TestEffectC other;
  // copy takes over the flags and builds new parameters parented to the receiving gizmo, so later
  // edits notify only the receiving effect.
  other.gizmo()->copy(effect.gizmo());
  EXPECT_EQ(other.gizmo()->get_flags(), 0x99u);
  FloatParameterC* copied = static_cast<FloatParameterC*>(other.gizmo()->get_parameter_by_id(1));
  ASSERT_NE(copied, nullptr);
  EXPECT_NE(copied, scale);
  EXPECT_EQ(copied->get_value(0), 2.0f);
  EXPECT_EQ(copied->get_parent(), other.gizmo());
  effect.notifications = other.notifications = 0;
  // With PARAM_ANIMATED set, this writes a key into the copy's controller. The original still has
  // only the single key written at time 0 above.
  copied->set_val(10, 3.0f);
  EXPECT_EQ(other.notifications, 1);
  EXPECT_EQ(effect.notifications, 0);
  EXPECT_EQ(scale->get_controller()->get_key_count(), 1);

  // A snapshot shares the parameters and the parent and releases nothing.
  ParamGizmoC* snapshot = static_cast<ParamGizmoC*>(effect.gizmo()->clone());
  EXPECT_EQ(snapshot->get_parent(), &effect);
  EXPECT_EQ(snapshot->get_parameter(1), scale);
  EXPECT_EQ(snapshot->get_flags(), 0x99u);
  snapshot->release();
  EXPECT_EQ(scale->get_value(0), 2.0f);
}

TEST(Effect, SavesNameFlagsAndSpanAndLoadsThemBack)
{
  TestEffectC effect;
  EXPECT_EQ(effect.get_flags(), EFFECT_DEFAULT_FLAGS);
  EXPECT_EQ(effect.get_super_class_id(), SC_EFFECT);
  effect.set_name(std::string(300, 'e').c_str());
  effect.set_flags(0x25);
  effect.get_time_segment()->set_offset(64);
  effect.get_time_segment()->add_key(64);
  effect.get_time_segment()->add_key(1088);
  static_cast<FloatParameterC*>(effect.get_default_param(DEFAULT_PARAM_SCALE))->set_val(0, 6.0f);

  // The effect saves more after its leading chunk (the loaded Scale value comes from there), so
  // only the first 12 + base bytes are compared.
  Bytes saved = save_payload(&effect);
  Bytes base;
  put_string(base, std::string(255, 'e'));
  put_u32(base, 0x25);
  put_bytes(base, save_payload(effect.get_time_segment()));
  ASSERT_GE(saved.size(), base.size() + 12);
  // The prefix is a 12-byte header, then the name cut to 255 characters, the flags, and the time
  // segment's own payload.
  EXPECT_EQ(Bytes(saved.begin(), saved.begin() + 12 + static_cast<long>(base.size())), chunk(0x1000, 1, base));

  TestEffectC loaded;
  ASSERT_EQ(load_payload(&loaded, saved), 0);
  EXPECT_EQ(std::string(loaded.get_name()), std::string(255, 'e'));
  EXPECT_EQ(loaded.get_flags(), 0x25u);
  EXPECT_EQ(loaded.get_time_segment()->get_offset(), 64);
  EXPECT_TRUE(loaded.get_time_segment()->is_active(100));
  EXPECT_FALSE(loaded.get_time_segment()->is_active(1100));
  EXPECT_EQ(static_cast<FloatParameterC*>(loaded.get_default_param(DEFAULT_PARAM_SCALE))->get_value(0), 6.0f);
  // TestEffectC offers a scale default but no rotation default, so that lookup gives null.
  EXPECT_EQ(loaded.get_default_param(DEFAULT_PARAM_ROTATION), nullptr);
}

TEST(Effect, DuplicateAndCloneOwnership)
{
  TestEffectC* effect = new TestEffectC();
  effect->set_name("Logo");
  effect->get_time_segment()->add_key(0);
  effect->get_time_segment()->add_key(10);

  TestEffectC* dup = static_cast<TestEffectC*>(effect->duplicate());
  EXPECT_STREQ(dup->get_name(), "Logo");
  EXPECT_NE(dup->get_time_segment(), effect->get_time_segment());
  EXPECT_EQ(dup->get_time_segment()->get_key_count(), 2);
  // The duplicate's gizmo holds its own parameters and reports to the duplicate effect, not to the
  // original.
  EXPECT_NE(dup->gizmo()->get_parameter(0), effect->gizmo()->get_parameter(0));
  EXPECT_EQ(dup->gizmo()->get_parent(), dup);
  dup->release();

  TestEffectC* snapshot = static_cast<TestEffectC*>(effect->clone());
  // The clone shares the time segment and the gizmo. The checks after its release confirm that
  // both still work for the original.
  EXPECT_EQ(snapshot->get_time_segment(), effect->get_time_segment());
  EXPECT_EQ(snapshot->gizmo(), effect->gizmo());
  snapshot->release();
  EXPECT_TRUE(effect->get_time_segment()->is_active(5));
  EXPECT_EQ(effect->gizmo()->get_parameter_count(), 3);
  effect->release();
}

TEST(Importable, EqualsComparesClassAndExactFileName)
{
  struct Case {
    const char* a;
    ClassIdentC class_a;
    const char* b;
    ClassIdentC class_b;
    bool equal;
  } cases[] = {
      {"data/logo.png", ClassIdentC(0, 77), "data/logo.png", ClassIdentC(0, 77), true},
      {"data/logo.png", ClassIdentC(0, 77), "data/logo.png", ClassIdentC(0, 78), false},
      {"data/logo.png", ClassIdentC(0, 77), "data/Logo.png", ClassIdentC(0, 77), false},
  };
  // Names compare case-sensitively and class idents must match, so the second and third cases are
  // unequal for one difference each.
  for (const Case& c : cases) {
    TestImageC a(c.a, c.class_a), b(c.b, c.class_b);
    EXPECT_EQ(a.equals(&b), c.equal) << c.a << " " << c.b;
  }
  TestImageC image("x");
  // These are the importable base defaults as TestImageC leaves them: no empty creation, settings
  // editing reports success, and there are no reference files, so index 0 is already out of range.
  EXPECT_FALSE(image.equals(nullptr));
  EXPECT_EQ(image.get_super_class_id(), SC_IMAGE);
  EXPECT_FALSE(image.create_empty(nullptr));
  EXPECT_FALSE(image.can_create_empty());
  EXPECT_TRUE(image.edit_settings(nullptr, nullptr, nullptr));
  EXPECT_EQ(image.get_reference_file_count(), 0);
  EXPECT_EQ(image.get_reference_file(0), nullptr);
}
