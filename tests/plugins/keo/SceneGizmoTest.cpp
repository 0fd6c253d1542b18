// The fog, light and custom-attribute gizmos: parameters and defaults, values at a time,
// and their stored form.
#include "gizmos/CAGizmoC.h"
#include "gizmos/FogGizmoC.h"
#include "gizmos/LightGizmoC.h"
#include "KeoTestSupport.h"
#include "params/ColorParameterC.h"
#include "params/FileParameterC.h"
#include "params/FloatParameterC.h"
#include "params/IntParameterC.h"
#include "params/TextParameterC.h"
#include "params/Vector3ParameterC.h"
#include "registry/WellKnownIds.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

namespace {

// Pairs of chunk identifier and version, in stored order, as one_chunk_children answers them.
typedef std::vector<std::pair<uint32_t, uint32_t>> ChunkList;

TEST(FogGizmo, ModeMapsToTheOpenGLFogModes)
{
  FogGizmoC fog;
  EXPECT_STREQ(fog.get_name(), "Fog");
  // The cast assumes the mode parameter is an IntParameterC with four labels.
  IntParameterC* mode = static_cast<IntParameterC*>(fog.get_parameter(FogGizmoC::MODE));
  ASSERT_NE(mode, nullptr);
  ASSERT_EQ(mode->get_label_count(), 4);
  EXPECT_STREQ(mode->get_label_name(2), "GL_EXP");
  // Value 0 maps to 0, and 1 to 3 map to the three OpenGL modes; for example, setting 2 makes
  // get_FogMode answer GL_EXP.
  const int expected[4] = {0, GL_LINEAR, GL_EXP, GL_EXP2};
  for (int value = 0; value < 4; ++value) {
    mode->set_val(0, value);
    EXPECT_EQ(fog.get_FogMode(0), expected[value]) << value;
  }
  // These are the defaults of parameters left untouched.
  EXPECT_FLOAT_EQ(fog.get_FogDensity(0), 0.05f);
  EXPECT_FLOAT_EQ(fog.get_FogStart(0), 100.0f);
  EXPECT_FLOAT_EQ(fog.get_FogEnd(0), 1000.0f);
  EXPECT_EQ(fog.get_FogColor(0), RgbaC(1, 1, 1, 1));
}

TEST(FogGizmo, StoresItsParametersInVersionOneChunks)
{
  FogGizmoC fog;
  static_cast<FloatParameterC*>(fog.get_parameter(FogGizmoC::END))->set_val(0, 250.0f);
  static_cast<IntParameterC*>(fog.get_parameter(FogGizmoC::MODE))->set_val(0, 3);
  // Each of the six parameters goes into its own child chunk, 0x1000 to 0x6000, all of version 1.
  const KeoBytes bytes = save_one_chunk(fog);
  EXPECT_EQ(one_chunk_children(bytes),
            (ChunkList{{0x1000, 1}, {0x2000, 1}, {0x3000, 1}, {0x4000, 1}, {0x5000, 1}, {0x6000, 1}}));
  FogGizmoC loaded;
  // load_one_chunk answers 0 on success; the loaded gizmo gives back the end of 250 and mode 3 as
  // GL_EXP2.
  ASSERT_EQ(load_one_chunk(loaded, bytes), 0);
  EXPECT_FLOAT_EQ(loaded.get_FogEnd(0), 250.0f);
  EXPECT_EQ(loaded.get_FogMode(0), GL_EXP2);
}

TEST(LightGizmo, EvaluatesColoursOnlyWhileEnabledAndStoresInItsChunkOrder)
{
  LightGizmoC light;
  EXPECT_STREQ(light.get_name(), "Light");
  // The seven parameter names are listed in index order.
  const char* labels[7] = {"Enabled", "Diffuse", "Specular", "Intensity", "Constant Attenuation", "Linear Attenuation",
                           "Quadratic Attenuation"};
  for (int i = 0; i < 7; ++i)
    EXPECT_STREQ(light.get_parameter(i)->get_name(), labels[i]);
  float min = 0, max = 0;
  // Intensity may range from -10000 to 10000.
  light.get_parameter(LightGizmoC::INTENSITY)->get_min_max(&min, &max);
  EXPECT_EQ(min, -10000.0f);
  EXPECT_EQ(max, 10000.0f);

  static_cast<ColorParameterC*>(light.get_parameter(LightGizmoC::DIFFUSE))->set_val(0, RgbaC(1, 0, 0, 1));
  static_cast<FloatParameterC*>(light.get_parameter(LightGizmoC::INTENSITY))->set_val(0, 2.5f);
  // evaluate copies the parameter values at time 0 into the state that the getters read.
  light.evaluate(0);
  EXPECT_TRUE(light.is_enabled());
  EXPECT_EQ(light.get_diffuse(), RgbaC(1, 0, 0, 1));
  EXPECT_FLOAT_EQ(light.get_intensity(), 2.5f);
  // Switched off, the last evaluated values stay.
  static_cast<IntParameterC*>(light.get_parameter(LightGizmoC::ENABLED))->set_val(0, 0);
  static_cast<ColorParameterC*>(light.get_parameter(LightGizmoC::DIFFUSE))->set_val(0, RgbaC(0, 1, 0, 1));
  // While disabled, evaluate leaves the diffuse red even though the parameter now holds green.
  light.evaluate(0);
  EXPECT_FALSE(light.is_enabled());
  EXPECT_EQ(light.get_diffuse(), RgbaC(1, 0, 0, 1));

  const KeoBytes bytes = save_one_chunk(light);
  // The stored order differs from the parameter order: 0x3000 comes before 0x2001 and 0x2002,
  // making eight children in all.
  EXPECT_EQ(one_chunk_children(bytes), (ChunkList{{0x1000, 1},
                                             {0x3000, 1},
                                             {0x2001, 1},
                                             {0x2002, 1},
                                             {0x4000, 1},
                                             {0x5000, 1},
                                             {0x6000, 1},
                                             {0x7000, 1}}));
  LightGizmoC loaded;
  ASSERT_EQ(load_one_chunk(loaded, bytes), 0);
  loaded.evaluate(0);
  // The loaded light is still off; once it is enabled and evaluated again it shows green, so the
  // stored diffuse was the parameter's value and not the last evaluated red.
  EXPECT_FALSE(loaded.is_enabled());
  static_cast<IntParameterC*>(loaded.get_parameter(LightGizmoC::ENABLED))->set_val(0, 1);
  loaded.evaluate(0);
  EXPECT_EQ(loaded.get_diffuse(), RgbaC(0, 1, 0, 1));
  EXPECT_FLOAT_EQ(loaded.get_intensity(), 2.5f);
}

TEST(CAGizmo, NumbersParametersAsAddedAndAnswersNoneOutOfRange)
{
  // The gizmo takes its name from the constructor and starts with no parameters.
  CAGizmoC gizmo("Box01");
  EXPECT_STREQ(gizmo.get_name(), "Box01");
  EXPECT_EQ(gizmo.get_parameter(-1), nullptr);
  EXPECT_EQ(gizmo.get_parameter(0), nullptr);
  // A null parameter is ignored, so the count stays 0.
  gizmo.add_parameter(nullptr);
  EXPECT_EQ(gizmo.get_parameter_count(), 0);
  // The id 77 that is passed in is replaced: parameters are numbered 0, 1 in the order added, and
  // the gizmo becomes their parent.
  gizmo.add_parameter(new FloatParameterC(nullptr, "speed", 1.0f, 77, 1, true, 0, 0, 0.01f));
  gizmo.add_parameter(new IntParameterC(nullptr, "count", 3, 77, 1, true, 0, 0, 1));
  ASSERT_EQ(gizmo.get_parameter_count(), 2);
  EXPECT_EQ(gizmo.get_parameter(0)->get_id(), 0);
  EXPECT_EQ(gizmo.get_parameter(1)->get_id(), 1);
  EXPECT_EQ(gizmo.get_parameter(1)->get_parent(), &gizmo);
  EXPECT_EQ(gizmo.get_parameter(2), nullptr);
}

TEST(CAGizmo, StoresKindNameAndStyleAndRecreatesEveryKindOnLoad)
{
  CAGizmoC gizmo("Item");
  // The int parameter has style 2 and a range of 1 to 3, so its value of 7 is held as 3.
  gizmo.add_parameter(new IntParameterC(nullptr, "count", 7, 0, 2, true, 1, 3, 1));
  FloatParameterC* speed = new FloatParameterC(nullptr, "speed", 0.5f, 0, 1, true, 0, 0, 0.01f);
  gizmo.add_parameter(speed);
  gizmo.add_parameter(new Vector3ParameterC(nullptr, "offset", Vec3C(1, 2, 3), 0, 1, true, Vec3C(), Vec3C(), 0.1f));
  gizmo.add_parameter(new ColorParameterC(nullptr, "color_", RgbaC(0.5f, 0.25f, 1, 1), 0, 16, true));
  gizmo.add_parameter(new TextParameterC(nullptr, "note", "hello", 0, 0));
  gizmo.add_parameter(new FileParameterC(nullptr, "texture", SC_IMAGE, CID_NONE, 0, 8, true));
  // Keys of an animated attribute go with it.
  speed->add_flags(PARAM_ANIMATED);
  speed->set_val(0, 1.0f);
  speed->set_val(100, 3.0f);

  const KeoBytes bytes = save_one_chunk(gizmo);
  // Each parameter gets a child chunk numbered 0x2000 plus its position, in order, and the 0x1000
  // chunk comes last.
  EXPECT_EQ(one_chunk_children(bytes), (ChunkList{{0x2000, 1},
                                             {0x2001, 1},
                                             {0x2002, 1},
                                             {0x2003, 1},
                                             {0x2004, 1},
                                             {0x2005, 1},
                                             {0x1000, 1}}));
  CAGizmoC loaded;
  ASSERT_EQ(load_one_chunk(loaded, bytes), 0);
  EXPECT_STREQ(loaded.get_name(), "Item");
  ASSERT_EQ(loaded.get_parameter_count(), 6);
  // Every kind is recreated with its name, an id equal to its position, and the loaded gizmo as
  // parent.
  const int types[6] = {PARAM_TYPE_INT,   PARAM_TYPE_FLOAT, PARAM_TYPE_VECTOR3,
                        PARAM_TYPE_COLOR, PARAM_TYPE_TEXT,  PARAM_TYPE_FILE};
  const char* names[6] = {"count", "speed", "offset", "color_", "note", "texture"};
  for (int i = 0; i < 6; ++i) {
    ParameterC* p = loaded.get_parameter(i);
    EXPECT_EQ(p->get_type(), types[i]) << i;
    EXPECT_STREQ(p->get_name(), names[i]);
    EXPECT_EQ(p->get_id(), i);
    EXPECT_EQ(p->get_parent(), &loaded);
  }
  EXPECT_EQ(loaded.get_parameter(0)->get_style(), 2u);
  EXPECT_EQ(static_cast<IntParameterC*>(loaded.get_parameter(0))->get_value(0), 3); // clamped to 1 ... 3 when set
  // At time 50, between the two keys, the loaded value matches the original, so the keys were
  // stored with it.
  EXPECT_FLOAT_EQ(static_cast<FloatParameterC*>(loaded.get_parameter(1))->get_value(50), speed->get_value(50));
  EXPECT_TRUE(loaded.get_parameter(1)->is_animated());
  EXPECT_EQ(static_cast<Vector3ParameterC*>(loaded.get_parameter(2))->get_value(0), Vec3C(1, 2, 3));
  EXPECT_EQ(static_cast<ColorParameterC*>(loaded.get_parameter(3))->get_value(0), RgbaC(0.5f, 0.25f, 1, 1));
  EXPECT_STREQ(static_cast<TextParameterC*>(loaded.get_parameter(4))->get_val(0, nullptr, 0), "hello");
  EXPECT_EQ(loaded.get_parameter(5)->get_style(), 8u);
}

TEST(CAGizmo, SkipsParametersOfUnknownKindsAndStopsAtDamage)
{
  ChunkWriterC writer;
  writer.open_memory(DOCUMENT_SIGNATURE, DOCUMENT_SIGNATURE_LENGTH);
  writer.begin_chunk(0x100, 1);
  // A parameter chunk of unknown kind 99 is skipped, whatever its version.
  writer.begin_chunk(0x2003, 4); // any version
  writer.write_u32(99);
  writer.write_string("strange");
  writer.write_u32(0);
  writer.end_chunk();
  writer.begin_chunk(0x2005, 3);
  writer.write_u32(PARAM_TYPE_FLOAT);
  writer.write_string("kept");
  writer.write_u32(1);
  writer.end_chunk();
  writer.end_chunk();
  writer.close();
  CAGizmoC gizmo;
  ASSERT_EQ(load_one_chunk(gizmo, writer.get_data()), 0);
  ASSERT_EQ(gizmo.get_parameter_count(), 1);
  EXPECT_STREQ(gizmo.get_parameter(0)->get_name(), "kept");
  // The kept parameter's id of 5 follows its chunk identifier 0x2005, not its position 0.
  EXPECT_EQ(gizmo.get_parameter(0)->get_id(), 5);

  CAGizmoC full("x");
  full.add_parameter(new IntParameterC(nullptr, "a", 1, 0, 1, true, 0, 0, 1));
  full.add_parameter(new ColorParameterC(nullptr, "b", RgbaC(), 0, 16, true));
  const KeoBytes bytes = save_one_chunk(full);
  // Every shortened length, from 0 up to one byte short, must make the load fail with a nonzero
  // answer.
  for (size_t size = 0; size < bytes.size(); ++size) {
    CAGizmoC cut;
    EXPECT_NE(load_one_chunk(cut, bytes, size), 0) << size;
  }
}

TEST(CAGizmo, CopyTakesValuesIndexByIndex)
{
  CAGizmoC a("a"), b("b");
  a.add_parameter(new FloatParameterC(nullptr, "f", 1.0f, 0, 1, true, 0, 0, 0.01f));
  b.add_parameter(new FloatParameterC(nullptr, "f", 4.0f, 0, 1, true, 0, 0, 0.01f));
  ParameterC* before = a.get_parameter(0);
  // copy keeps a's own parameter objects and their parent and takes only the values, matched index
  // by index, from b.
  a.copy(&b);
  EXPECT_EQ(a.get_parameter(0), before);
  EXPECT_FLOAT_EQ(static_cast<FloatParameterC*>(a.get_parameter(0))->get_value(0), 4.0f);
  EXPECT_EQ(a.get_parameter(0)->get_parent(), &a);
}

} // namespace
