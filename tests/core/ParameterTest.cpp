/*
 * Tests the parameter kinds (int, float, two- and three-component vectors, color, text, file):
 * their byte format, clamping, increments, animation keys, labels, undo brackets and ownership.
 * Saving writes a base chunk 0x1000 holding flags, an int and a controller chunk, followed where
 * needed by kind-specific chunks. Loading reads them back and skips unknown versions and ids. A
 * parameter with PARAM_ANIMATED keeps its values as keys in an AnimControllerC and reads them
 * through it; otherwise it uses its stored value. Several tests build stored bytes by hand with
 * the CoreTestUtil helpers.
 */
#include "anim/AnimControllerC.h"
#include "anim/AnimFileKeyC.h"
#include "anim/AnimTcbKeyC.h"
#include "CoreTestUtil.h"
#include "imports/ImportHandleC.h"
#include "params/ColorParameterC.h"
#include "params/FileParameterC.h"
#include "params/FloatParameterC.h"
#include "params/IntParameterC.h"
#include "params/TextParameterC.h"
#include "params/Vector2ParameterC.h"
#include "params/Vector3ParameterC.h"
#include "TestObjects.h"

#include <gtest/gtest.h>

using namespace coretest;

TEST(Parameter, PositionExampleWritesTheStoredBytes)
{
  Vector2ParameterC position(nullptr, "Position", Vec2C(384, 128), 0, PARAM_STYLE_POSITION, true, Vec2C(0, 0),
                             Vec2C(0, 0), 0.1f);
  EXPECT_EQ(position.get_flags(), 0x280u);
  EXPECT_EQ(position.get_aux(), 60);
  EXPECT_EQ(position.get_type(), PARAM_TYPE_VECTOR2);

  // The base payload is the flags word, the aux value as a signed 32-bit int, then the
  // controller's own chunk with the four bytes the saver writes.
  Bytes base;
  put_u32(base, 0x280);
  put_i32(base, 60);
  put_bytes(base, chunk(0x1000, 1, Bytes{2, 3, 1, 1}));
  Bytes value;
  // The Vector2 value chunk 0x4000 holds x and y of the value, the increment, then the minimum and
  // maximum pairs, here all zero.
  for (float f : {384.0f, 128.0f, 0.1f, 0.0f, 0.0f, 0.0f, 0.0f})
    put_f32(value, f);
  Bytes expected = chunk(0x1000, 1, base);
  put_bytes(expected, chunk(0x4000, 1, value));
  EXPECT_EQ(save_payload(&position), expected);

  Vector2ParameterC loaded;
  ASSERT_EQ(load_payload(&loaded, expected), 0);
  EXPECT_EQ(loaded.get_value(0), Vec2C(384, 128));
  EXPECT_EQ(loaded.get_flags(), 0x280u);
  EXPECT_FLOAT_EQ(loaded.get_increment(), 0.1f);
}

TEST(Parameter, EveryKindSurvivesSaveAndLoad)
{
  // Min and max of -1 and -1 give no clamping for this list-style int, and the increment argument
  // 2 is kept as given.
  IntParameterC i(nullptr, "Selection", 3, 4, PARAM_STYLE_LIST, false, -1, -1, 2);
  i.add_label(0, "Off");
  i.add_label(3, "On");
  // aux is changed after construction, so the round trip must carry 12 rather than the
  // constructor's value.
  i.set_aux(12);
  FloatParameterC f(nullptr, "Scale", 0.5f, 1, PARAM_STYLE_SCALE, true, 0.0f, 2.0f, 0.05f);
  // Animated with keys at 0 and 100; the loaded copy must rebuild both keys from the controller
  // chunk.
  f.add_flags(PARAM_ANIMATED);
  f.set_val(0, 0.25f);
  f.set_val(100, 1.75f);
  Vector3ParameterC v(nullptr, "Pivot", Vec3C(1, 2, 3), 2, PARAM_STYLE_PIVOT, true, Vec3C(-5, -5, -5), Vec3C(5, 5, 5),
                      0.5f);
  ColorParameterC c(nullptr, "Color", RgbaC(0.25f, 0.5f, 0.75f, 1.0f), 3, PARAM_STYLE_COLOR, true);
  TextParameterC t(nullptr, "Text", "hello", 5, 0);

  IntParameterC i2;
  ASSERT_EQ(load_payload(&i2, save_payload(&i)), 0);
  EXPECT_EQ(i2.get_value(0), 3);
  EXPECT_EQ(i2.get_label_count(), 2);
  EXPECT_STREQ(i2.get_label_name(1), "On");
  EXPECT_EQ(i2.get_aux(), 12);
  EXPECT_EQ(i2.get_increment(), 2.0f);
  EXPECT_EQ(i2.get_min(), -1);

  FloatParameterC f2;
  ASSERT_EQ(load_payload(&f2, save_payload(&f)), 0);
  EXPECT_EQ(f2.get_controller()->get_key_count(), 2);
  EXPECT_EQ(f2.get_value(100), 1.75f);
  EXPECT_EQ(f2.get_value(0), 0.25f);
  EXPECT_EQ(f2.get_max(), 2.0f);
  // PARAM_CLAMP came from the constructor's range of 0 to 2 and survives saving.
  EXPECT_TRUE(f2.get_flags() & PARAM_CLAMP);

  Vector3ParameterC v2;
  ASSERT_EQ(load_payload(&v2, save_payload(&v)), 0);
  EXPECT_EQ(v2.get_value(0), Vec3C(1, 2, 3));
  EXPECT_EQ(v2.get_min(), Vec3C(-5, -5, -5));

  ColorParameterC c2;
  ASSERT_EQ(load_payload(&c2, save_payload(&c)), 0);
  EXPECT_EQ(c2.get_value(0), RgbaC(0.25f, 0.5f, 0.75f, 1.0f));

  TextParameterC t2;
  ASSERT_EQ(load_payload(&t2, save_payload(&t)), 0);
  EXPECT_STREQ(t2.get_val(0, nullptr, 0), "hello");
}

TEST(Parameter, ClampingFollowsMinAndMax)
{
  // Min and max of 0 and 0 mean an open range: PARAM_CLAMP stays off and 1e6 is kept.
  FloatParameterC open_range(nullptr, "Any", 0.0f, 0, 1, false, 0.0f, 0.0f, 0.01f);
  EXPECT_FALSE(open_range.get_flags() & PARAM_CLAMP);
  open_range.set_val(0, 1e6f);
  EXPECT_EQ(open_range.get_value(0), 1e6f);

  // A range of 0 to 1 sets PARAM_CLAMP, and the constructor's default of 5 is already clamped to
  // 1.
  FloatParameterC unit(nullptr, "Unit", 5.0f, 0, 1, false, 0.0f, 1.0f, 0.01f);
  EXPECT_TRUE(unit.get_flags() & PARAM_CLAMP);
  EXPECT_EQ(unit.get_value(0), 1.0f); // the default is clamped too
  unit.set_val(0, 1.5f);
  EXPECT_EQ(unit.get_value(0), 1.0f);
  unit.set_val(0, -0.5f);
  EXPECT_EQ(unit.get_value(0), 0.0f);
  // Giving equal bounds later switches clamping off again.
  unit.set_min_max(2.0f, 2.0f);
  EXPECT_FALSE(unit.get_flags() & PARAM_CLAMP);

  IntParameterC selection(nullptr, "Selection", 7, 0, PARAM_STYLE_LIST, false, -1, -1, 1);
  EXPECT_FALSE(selection.get_flags() & PARAM_CLAMP);
  selection.set_val(0, 42);
  EXPECT_EQ(selection.get_value(0), 42);
  // The int range 1 to 8 clamps 20 down to 8, and get_min_max reports the bounds as floats.
  IntParameterC steps(nullptr, "Steps", 0, 0, 1, false, 1, 8, 1);
  steps.set_val(0, 20);
  EXPECT_EQ(steps.get_value(0), 8);
  float lo, hi;
  EXPECT_TRUE(steps.get_min_max(&lo, &hi));
  EXPECT_EQ(lo, 1.0f);
  EXPECT_EQ(hi, 8.0f);

  // For vectors, clamping is on when min and max differ in any component. Here x is limited to
  // 0..0 and y to -1..1, so (3, -3) becomes (0, -1).
  Vector2ParameterC v(nullptr, "Shift", Vec2C(), 0, 1, false, Vec2C(0, -1), Vec2C(0, 1), 0.1f);
  EXPECT_TRUE(v.get_flags() & PARAM_CLAMP); // one component differs
  v.set_val(0, Vec2C(3, -3));
  EXPECT_EQ(v.get_value(0), Vec2C(0, -1));

  // Colors clamp each channel to 0..1: (2, -1, 0.5, 1) becomes (1, 0, 0.5, 1), and get_min_max
  // reports 0 and 1 per channel.
  ColorParameterC color(nullptr, "Color", RgbaC(), 0, PARAM_STYLE_COLOR, true);
  color.set_val(0, RgbaC(2, -1, 0.5f, 1));
  EXPECT_EQ(color.get_value(0), RgbaC(1, 0, 0.5f, 1));
  float cmin[4], cmax[4];
  EXPECT_TRUE(color.get_min_max(cmin, cmax));
  EXPECT_EQ(cmin[3], 0.0f);
  EXPECT_EQ(cmax[0], 1.0f);
}

TEST(Parameter, IncrementsPerKind)
{
  IntParameterC i;
  // Int increments are truncated to whole numbers, so 2.9 becomes 2.
  i.set_increment(2.9f);
  EXPECT_EQ(i.get_increment(), 2.0f);
  ColorParameterC c;
  // A color keeps 1/256 (0.00390625) as its increment, whatever value is set.
  c.set_increment(5.0f);
  EXPECT_EQ(c.get_increment(), 0.00390625f);
  TextParameterC t;
  // Text and file parameters report an increment of 1. A file parameter has no range and carries
  // PARAM_FILEREF.
  EXPECT_EQ(t.get_increment(), 1.0f);
  FileParameterC f;
  EXPECT_EQ(f.get_increment(), 1.0f);
  EXPECT_FALSE(f.get_min_max(nullptr, nullptr));
  EXPECT_TRUE(f.get_flags() & PARAM_FILEREF);
  FloatParameterC fl;
  EXPECT_EQ(fl.get_increment(), 0.01f);
  // A negative aux is not kept: -4 reads back as 1.
  fl.set_aux(-4);
  EXPECT_EQ(fl.get_aux(), 1);
}

TEST(Parameter, AnimatedSettingWritesOneKeyPerTime)
{
  TestEffectC effect;
  FloatParameterC* scale = static_cast<FloatParameterC*>(effect.gizmo()->get_parameter_by_id(1));
  scale->add_flags(PARAM_ANIMATED);
  // TestEffectC starts Scale at 1.0, and with no keys an animated parameter returns that stored
  // value at any time.
  EXPECT_EQ(scale->get_value(500), 1.0f); // no keys yet: the stored value
  // set_val forwards the change to the effect and returns its result, 7 from TestEffectC.
  // last_notify records the three arguments it got: 1 matches the parameter id and 1024 is the
  // time.
  EXPECT_EQ(scale->set_val(1024, 3.0f), 7); // the effect's notification result
  EXPECT_EQ(effect.last_notify[0], 0);
  EXPECT_EQ(effect.last_notify[1], 1);
  EXPECT_EQ(effect.last_notify[2], 1024);
  AnimControllerC* controller = scale->get_controller();
  EXPECT_EQ(controller->get_key_count(), 1);
  // A second value at the same time replaces that key instead of adding one.
  scale->set_val(1024, 4.0f);
  EXPECT_EQ(controller->get_key_count(), 1);
  EXPECT_EQ(scale->get_value(1024), 4.0f);
  scale->set_val(0, 20.0f); // clamped to 10 in the key as well
  EXPECT_EQ(controller->get_key_count(), 2);
  EXPECT_EQ(scale->get_value(0), 10.0f);
  EXPECT_EQ(scale->get_value(1024), 4.0f);

  Vector2ParameterC* position = static_cast<Vector2ParameterC*>(effect.gizmo()->get_parameter_by_id(0));
  position->add_flags(PARAM_ANIMATED);
  position->set_val(0, Vec2C(0, 0));
  position->set_val(100, Vec2C(10, 20));
  // With keys at 0 and 100, time 50 gives the midpoint (5, 10), so these two keys interpolate
  // linearly.
  Vec2C mid = position->get_value(50);
  EXPECT_FLOAT_EQ(mid.x, 5.0f);
  EXPECT_FLOAT_EQ(mid.y, 10.0f);

  ColorParameterC color(nullptr, "Color", RgbaC(), 0, PARAM_STYLE_COLOR, true);
  color.add_flags(PARAM_ANIMATED);
  color.set_val(0, RgbaC(0, 0, 0, 1));
  color.set_val(100, RgbaC(1, 1, 1, 1));
  // Values coming out of the controller are clamped as well.
  static_cast<AnimTcbKeyC*>(color.get_controller()->get_key(1))->set_value(std::vector<float>{3, 3, 3, 3}.data());
  // The key is changed directly and prepare is called before reading. The channel value 3 still
  // comes back clamped to 1.
  color.get_controller()->prepare();
  EXPECT_EQ(color.get_value(100), RgbaC(1, 1, 1, 1));
}

TEST(Parameter, EditBracketHandsSnapshotsToTheRecorder)
{
  LoggingRecorder recorder;
  FloatParameterC p(nullptr, "Alpha", 0.0f, 0, 1, true, 0.0f, 0.0f, 0.01f);
  p.add_flags(PARAM_ANIMATED);
  p.set_undo(&recorder);
  // An animated set_val runs inside an edit bracket. The recorder gets snapshots and one
  // UNDO_ADDED record, and the controller's recorder, null before, is put back.
  p.set_val(10, 1.0f);
  EXPECT_FALSE(recorder.snapshots.empty());
  ASSERT_EQ(recorder.records.size(), 1u);
  EXPECT_EQ(recorder.records[0].second, UNDO_ADDED);
  EXPECT_EQ(p.get_controller()->get_undo(), nullptr); // the bracket gave back the controller's recorder
  EXPECT_EQ(p.get_value(10), 1.0f);
}

TEST(Parameter, LabelsStayInValueOrder)
{
  IntParameterC p(nullptr, "Mode", 0, 0, PARAM_STYLE_LIST, false, 0, 0, 1);
  // Labels are kept sorted by value whatever the insertion order, so adding 5 then 2 gives [2 a, 5
  // b].
  p.add_label(5, "b");
  p.add_label(2, std::string("a"));
  ASSERT_EQ(p.get_label_count(), 2);
  EXPECT_EQ(p.get_label_value(0), 2);
  EXPECT_STREQ(p.get_label_name(0), "a");
  EXPECT_STREQ(p.get_label_name(1), "b");
  // Adding an existing value renames that label instead of adding a second one.
  p.add_label(5, "c");
  EXPECT_EQ(p.get_label_count(), 2);
  EXPECT_STREQ(p.get_label_name(1), "c");
  // After adding 9 and -1 the order is -1, 2, 5, 9.
  p.add_label(9, "z");
  p.add_label(-1, "neg");
  EXPECT_EQ(p.get_label_value(0), -1);
  EXPECT_EQ(p.get_label_value(3), 9);
  p.remove_label(2);
  EXPECT_EQ(p.get_label_count(), 3);
  // Once only three labels are left, index 3 is past the end.
  EXPECT_EQ(p.get_label_name(3), nullptr);
  p.clear_labels();
  EXPECT_EQ(p.get_label_count(), 0);
}

TEST(Parameter, LongTextsAreCutWhenSaved)
{
  IntParameterC p;
  // Label names are written with at most 255 characters and text values with at most 1024.
  p.add_label(1, std::string(300, 'x'));
  IntParameterC loaded;
  ASSERT_EQ(load_payload(&loaded, save_payload(&p)), 0);
  EXPECT_EQ(std::string(loaded.get_label_name(0)), std::string(255, 'x'));

  TextParameterC text(nullptr, "Text", std::string(2000, 'y').c_str(), 0, 0);
  TextParameterC loaded_text;
  ASSERT_EQ(load_payload(&loaded_text, save_payload(&text)), 0);
  EXPECT_EQ(std::string(loaded_text.get_val(0, nullptr, 0)), std::string(1024, 'y'));

  // A stored label longer than 255 characters is read into its 256-byte buffer, cut.
  Bytes label;
  put_string(label, std::string(600, 'q'));
  // Label chunk 0x2001 is the name as a length-prefixed string, then the value as a signed 32-bit
  // int.
  put_i32(label, 4);
  IntParameterC long_label;
  ASSERT_EQ(load_payload(&long_label, chunk(0x2001, 1, label)), 0);
  EXPECT_EQ(std::string(long_label.get_label_name(0)), std::string(255, 'q'));
}

TEST(Parameter, TextCopiesLikeStrncpy)
{
  TextParameterC text(nullptr, "Text", "abcdef", 0, 0);
  char buffer[8];
  std::memset(buffer, '#', sizeof(buffer));
  // get_val copies at most the given count, like strncpy. With 4 the buffer gets 'abcd' and no
  // terminator, while the return value is the whole stored text.
  EXPECT_STREQ(text.get_val(0, buffer, 4), "abcdef");
  EXPECT_EQ(std::string(buffer, 8), "abcd####"); // filled: no terminator
  text.add_flags(PARAM_ANIMATED);
  // Text gets no controller even with PARAM_ANIMATED, and the static value becomes 'xy'. Copying
  // into 8 bytes then pads the rest with zeros, as strncpy does.
  text.set_val(5, "xy");
  EXPECT_EQ(text.get_controller(), nullptr);
  text.get_val(0, buffer, 8);
  EXPECT_EQ(std::string(buffer, 8), std::string("xy\0\0\0\0\0\0", 8));
}

TEST(Parameter, FileParameterFiltersAndStoresHandles)
{
  TestImageC image("logo.png");
  TestImageC other_class("scene.kvs", ClassIdentC(0, 78));
  ImportHandleC handle, wrong, empty;
  handle.set_importable(&image);
  handle.set_id(4);
  wrong.set_importable(&other_class);

  // This parameter accepts SC_IMAGE importables of class (0, 77). The tests expect TestImageC's
  // default class to match, while 'scene.kvs' was given class (0, 78).
  FileParameterC p(nullptr, "Source", SC_IMAGE, ClassIdentC(0, 77), 2, 0, true);
  Bytes base;
  put_u32(base, p.get_flags());
  put_i32(base, 60);
  EXPECT_EQ(save_payload(&p), chunk(0x1000, 1, base)); // no handle: only the base chunk
  // With no file, the duration is -1 and the start label is 0.
  EXPECT_EQ(p.get_duration(0, nullptr), -1);
  EXPECT_EQ(p.get_start_label(0, nullptr), 0.0f);

  p.set_file(0, &handle);
  EXPECT_EQ(p.get_file(0), &handle);
  // set_file checks the handle: a class mismatch, or a handle without an importable, clears the
  // file rather than keeping the previous one.
  p.set_file(0, &wrong); // wrong class: cleared
  EXPECT_EQ(p.get_file(0), nullptr);
  p.set_file(0, &empty); // no importable
  EXPECT_EQ(p.get_file(0), nullptr);
  p.set_file(0, &handle);
  p.set_time_offset(0, 10);
  p.set_time_scale(0, 0.5f);
  ImportHandleC* file = nullptr;
  int file_time = 0;
  // File time is (t + offset) x scale, here (90 + 10) x 0.5 = 50.
  p.get_file_and_time(90, &file, &file_time);
  EXPECT_EQ(file, &handle);
  EXPECT_EQ(file_time, 50);
  EXPECT_EQ(p.get_duration(0, nullptr), 2000);
  EXPECT_EQ(p.get_end_label(0, nullptr), 2.5f);

  // With a handle set, the save adds chunk 0x8000 with the handle's id 4, the super class code and
  // both class ident parts. Chunk 0x8001 follows with the time offset and scale.
  Bytes expected = chunk(0x1000, 1, base);
  Bytes h;
  put_u32(h, 4);
  put_u32(h, SC_IMAGE.code);
  put_u32(h, 0);
  put_u32(h, 77);
  put_bytes(expected, chunk(0x8000, 1, h));
  Bytes timing;
  put_i32(timing, 10);
  put_f32(timing, 0.5f);
  put_bytes(expected, chunk(0x8001, 1, timing));
  EXPECT_EQ(save_payload(&p), expected);

  FileParameterC loaded;
  PayloadLoader loader(expected);
  ASSERT_EQ(loader.load(&loaded), 0);
  // Loading does not resolve id 4 to a handle. It registers a file patch carrying index 4 and a
  // slot, and writing the handle into that slot is what makes get_file return it.
  ASSERT_EQ(loader.reader().get_file_patch_count(), 1);
  EXPECT_EQ(loader.reader().get_file_patch_index(0), 4);
  *loader.reader().get_file_patch_slot(0) = &handle;
  EXPECT_EQ(loaded.get_file(0), &handle);
  EXPECT_EQ(loaded.get_time_scale(0), 0.5f);
  EXPECT_EQ(loaded.get_class_filter(), ClassIdentC(0, 77));

  handle.reset_references();
  // count_file_references adds one reference to the handle the parameter points at.
  loaded.count_file_references();
  EXPECT_EQ(handle.get_reference_count(), 1);
}

TEST(Parameter, AnimatedFileParameterUsesItsKeys)
{
  TestImageC a("a.png"), b("b.png");
  ImportHandleC ha, hb;
  ha.set_importable(&a);
  hb.set_importable(&b);
  ha.set_id(0);
  hb.set_id(1);
  TestEffectC effect;
  FileParameterC* p = static_cast<FileParameterC*>(effect.gizmo()->get_parameter_by_id(2));
  p->add_flags(PARAM_ANIMATED);
  // Keys at 100 and 300 each hold a file. Only the key at 300 gets scale 2 and offset 5.
  p->set_file(100, &ha);
  p->set_file(300, &hb);
  p->set_time_scale(300, 2.0f);
  p->set_time_offset(300, 5);
  EXPECT_EQ(p->get_controller()->get_key_count(), 2);
  EXPECT_EQ(p->get_time_scale(0), 1.0f); // the static member stays untouched
  // Before the first key, that key's file is used, and it stays in use until the key at 300.
  EXPECT_EQ(p->get_file(50), &ha);
  EXPECT_EQ(p->get_file(299), &ha);
  ImportHandleC* file = nullptr;
  int file_time = 0;
  // Key time is measured from the key: 310 is 10 past the key at 300, so (10 + 5) x 2 = 30.
  p->get_file_and_time(310, &file, &file_time);
  EXPECT_EQ(file, &hb);
  EXPECT_EQ(file_time, 30);
  EXPECT_EQ(p->get_time_offset(400), 5);
  // At 200 the key at 100 applies, and it kept the default scale of 1.
  EXPECT_EQ(p->get_time_scale(200), 1.0f);
  EXPECT_EQ(p->get_duration(400, nullptr), 500);

  effect.notifications = 0;
  // notify_file_update reports only when the parameter uses the handle. With hb the effect sees
  // 300, the time of the key holding it, and an unused handle gives 0.
  EXPECT_EQ(p->notify_file_update(&hb), 7);
  EXPECT_EQ(effect.last_notify[2], 300);
  ImportHandleC unused;
  EXPECT_EQ(p->notify_file_update(&unused), 0);
  ha.reset_references();
  hb.reset_references();
  // Each handle used by a key counts once.
  p->count_file_references();
  EXPECT_EQ(ha.get_reference_count(), 1);
  EXPECT_EQ(hb.get_reference_count(), 1);

  // Keys are saved in 0x8002 and come back.
  FileParameterC loaded;
  PayloadLoader loader(save_payload(p));
  ASSERT_EQ(loader.load(&loaded), 0);
  EXPECT_EQ(loaded.get_controller()->get_key_count(), 2);
  // One patch per key, and one for the static handle (the last one set).
  ASSERT_EQ(loader.reader().get_file_patch_count(), 3);
  EXPECT_EQ(loader.reader().get_file_patch_index(0), 0);
  EXPECT_EQ(loader.reader().get_file_patch_index(1), 1);
  EXPECT_EQ(loader.reader().get_file_patch_index(2), 1);

  // A duplicate keeps the keys.
  Owned<FileParameterC> dup(static_cast<FileParameterC*>(p->duplicate()));
  EXPECT_EQ(dup->get_controller()->get_key_count(), 2);
  EXPECT_NE(dup->get_controller(), p->get_controller());
  EXPECT_EQ(dup->get_file(310), &hb);
}

TEST(Parameter, DuplicateOwnsItsControllerAndCloneSharesIt)
{
  FloatParameterC* p = new FloatParameterC(nullptr, "Scale", 1.0f, 1, PARAM_STYLE_SCALE, true, 0.0f, 0.0f, 0.01f);
  p->add_flags(PARAM_ANIMATED);
  p->set_val(0, 1.0f);
  p->set_val(100, 3.0f);
  p->set_name("Renamed");

  // duplicate copies the name, the controller and each of its keys.
  FloatParameterC* dup = static_cast<FloatParameterC*>(p->duplicate());
  EXPECT_NE(dup->get_controller(), p->get_controller());
  EXPECT_EQ(dup->get_controller()->get_key_count(), 2);
  EXPECT_NE(dup->get_controller()->get_key(0), p->get_controller()->get_key(0));
  EXPECT_STREQ(dup->get_name(), "Renamed");
  EXPECT_EQ(dup->get_value(50), p->get_value(50));
  dup->release();
  EXPECT_EQ(p->get_value(100), 3.0f);

  // A clone shares the controller and records p as its source. Releasing it leaves the keys in
  // place.
  FloatParameterC* snap = static_cast<FloatParameterC*>(p->clone());
  EXPECT_EQ(snap->get_controller(), p->get_controller());
  EXPECT_EQ(snap->get_source(), p);
  snap->release();
  EXPECT_EQ(p->get_value(100), 3.0f);
  EXPECT_EQ(p->get_controller()->get_key_count(), 2);
  p->release();

  // Restoring a live parameter from its snapshot brings back the values.
  IntParameterC live(nullptr, "N", 1, 0, 1, false, 0, 0, 1);
  live.add_label(1, "one");
  // The clone takes the value and labels as they are now, so restore brings back 1 and the single
  // label after both were changed.
  Owned<IntParameterC> before(static_cast<IntParameterC*>(live.clone()));
  live.set_val(0, 9);
  live.clear_labels();
  live.restore(before.get());
  EXPECT_EQ(live.get_value(0), 1);
  EXPECT_EQ(live.get_label_count(), 1);
}

TEST(Parameter, DamagedValueChunksKeepConstructorValues)
{
  Bytes short_value;
  // The value chunk needs four floats and gets only two, so the load reports READ_SHORT and the
  // constructor's value remains.
  put_f32(short_value, 5.0f);
  put_f32(short_value, 0.5f);
  FloatParameterC p(nullptr, "Scale", 1.0f, 0, 1, false, 0.0f, 0.0f, 0.01f);
  EXPECT_EQ(load_payload(&p, chunk(0x3000, 1, short_value)), READ_SHORT);
  EXPECT_EQ(p.get_value(0), 1.0f);

  Bytes good;
  for (float f : {5.0f, 0.5f, 0.0f, 0.0f})
    put_f32(good, f);
  // The version 2 chunk and the unknown id 0x3333 are skipped without error, and the well-formed
  // chunk after them sets the value to 5.
  Bytes unknown = chunk(0x3000, 2, Bytes(16, 0xff)); // other version: skipped
  put_bytes(unknown, chunk(0x3333, 1, Bytes(3, 1)));
  put_bytes(unknown, chunk(0x3000, 1, good));
  EXPECT_EQ(load_payload(&p, unknown), 0);
  EXPECT_EQ(p.get_value(0), 5.0f);

  // A base chunk whose controller has a key with too many components.
  Bytes key;
  put_u8(key, 2);
  put_u8(key, 3);
  Bytes controller = chunk(0x1000, 1, Bytes{1, 2, 1, 1});
  put_bytes(controller, chunk(0x2000, 1, key));
  Bytes base;
  put_u32(base, 0x380);
  put_i32(base, 60);
  put_bytes(base, controller);
  FloatParameterC q;
  // The bad key fails the whole load with READ_SHORT, and no key is kept.
  EXPECT_EQ(load_payload(&q, chunk(0x1000, 1, base)), READ_SHORT);
  EXPECT_EQ(q.get_controller()->get_key_count(), 0);
}

TEST(Parameter, StoredFlagsDecideClampingAfterLoad)
{
  Bytes base;
  put_u32(base, 0x280); // no clamp flag although the stored range is [0, 1]
  put_i32(base, 60);
  Bytes value;
  for (float f : {5.0f, 0.01f, 0.0f, 1.0f})
    put_f32(value, f);
  Bytes stored = chunk(0x1000, 1, base);
  put_bytes(stored, chunk(0x3000, 1, value));
  FloatParameterC p(nullptr, "Alpha", 0.5f, 0, 1, true, 0.0f, 1.0f, 0.01f);
  ASSERT_EQ(load_payload(&p, stored), 0);
  EXPECT_EQ(p.get_flags(), 0x280u);
  EXPECT_EQ(p.get_max(), 1.0f);
  // Loading replaces the flags with the stored ones, so the constructor's clamp flag is gone and 5
  // stays above the maximum of 1.
  EXPECT_EQ(p.get_value(0), 5.0f);
}

TEST(Parameter, FileTimeFollowsOneRuleForStaticValuesAndKeys)
{
  // The static value and a key with the same offset and scale give the same file time:
  // (t + offset) x scale in single precision, truncated. 0.7 x 10 is 7 there (in double
  // precision the float 0.7 makes it 6.99999...).
  FileParameterC fixed;
  fixed.set_time_scale(0, 0.7f);
  int file_time = -1;
  fixed.get_file_and_time(10, nullptr, &file_time);
  EXPECT_EQ(file_time, 7);

  // A fixed-seed pseudo-random generator, so every run checks the same 2000 cases.
  uint32_t state = 99;
  auto next = [&state]() {
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 0x7FFF);
  };
  int differences = 0;
  for (int i = 0; i < 2000; ++i) {
    // t ranges over -1000..18999, offset over -1000..999, and scale over 0..2.999 in steps of
    // 0.001.
    const int t = next() % 20000 - 1000;
    const int offset = next() % 2000 - 1000;
    const float scale = static_cast<float>(next() % 3000) / 1000.0f;
    FileParameterC p;
    p.set_time_offset(0, offset);
    p.set_time_scale(0, scale);
    int from_static = 0;
    p.get_file_and_time(t, nullptr, &from_static);
    // The same offset and scale go on a single key at time 0. Time relative to the key then equals
    // t, so both paths must give the same truncated result.
    AnimControllerC keyed(CTRL_KIND_FILE);
    AnimFileKeyC* key = static_cast<AnimFileKeyC*>(keyed.add_key(0));
    key->set_time_offset(offset);
    key->set_time_scale(scale);
    int from_key = 0;
    keyed.get_file_value(t, nullptr, &from_key);
    if (from_static != from_key)
      ++differences;
  }
  EXPECT_EQ(differences, 0);
}
