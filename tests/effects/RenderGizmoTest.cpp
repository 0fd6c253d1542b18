// The Render state gizmo: its parameter table, stored chunk order and round trips, and the
// OpenGL state it sets, read back with glGet from a real context.
#include "FxTestSupport.h"

#include "params/ColorParameterC.h"
#include "params/FloatParameterC.h"
#include "params/IntParameterC.h"
#include "RenderGizmoC.h"
#include "stream/ChunkReaderC.h"
#include "stream/ChunkWriterC.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

namespace {

// Expected description of one gizmo parameter; `type` and `style` are compared as raw integers
// against `get_type()` and `get_style()`, and `min`/`max` against the first component of
// `get_min_max()`.
struct ParamRow {
  int id;
  const char* name;
  int type;
  float value; // first component
  float min;
  float max;
  uint32_t style;
  bool na; // carries the label -1 "N/A"
};

// Every parameter as the gizmo's table gives it (value after the constructor's clamp).
const ParamRow ROWS[] = {
    {0, "Ambient Color", 5, 0.2f, 0, 1, 0x10, false},
    {1, "Lighting", 1, 0, -1, 1, 2, true},
    {2, "Flat Model", 1, 0, -1, 1, 2, true},
    {3, "Blending", 1, 0, -1, 1, 2, true},
    {4, "Src Blend Factor", 1, 5, -1, 8, 2, true},
    {5, "Dst Blend Factor", 1, 5, -1, 7, 2, true},
    {6, "Clear Color Buffer", 1, 0, 0, 1, 2, false},
    {7, "Color Value", 5, 0, 0, 1, 0x10, false},
    {8, "Red Color Mask", 1, 0, -1, 1, 2, true},
    {9, "Green Color Mask", 1, 0, -1, 1, 2, true},
    {10, "Blue Color Mask", 1, 0, -1, 1, 2, true},
    {11, "Alpha Color Mask", 1, 0, -1, 1, 2, true},
    {12, "Clear Depth Buffer", 1, 1, 0, 1, 2, false},
    {13, "Depth Value", 2, 1, 0, 1, 1, false},
    {14, "Depth Mask", 1, 0, -1, 1, 2, true},
    {15, "Depth Test", 1, 1, -1, 1, 2, true},
    {16, "Depth Function", 1, 3, -1, 7, 2, true},
    {17, "Clear Stencil Buffer", 1, 0, 0, 1, 2, false},
    {18, "Stencil Value", 1, 0, 0, 0, 2, false},
    {19, "Stencil Test", 1, 0, -1, 1, 2, true},
    {20, "Stencil Function", 1, 7, -1, 7, 2, true},
    {21, "Stencil Ref", 1, 0, 0, 0, 1, false},
    {22, "Stencil Mask", 1, -1, 0, 0, 1, false},
    {23, "Stencil sfail", 1, -1, -1, 5, 2, true},
    {24, "Stencil dpfail", 1, -1, -1, 5, 2, true},
    {25, "Stencil dppass", 1, -1, -1, 5, 2, true},
    {26, "Alpha Test", 1, -1, -1, 1, 2, true},
    {27, "Alpha Function", 1, -1, -1, 7, 2, true},
    {28, "Alpha Coef", 2, 0, 0, 1, 1, false},
    {29, "LogicOp", 1, 0, -1, 1, 2, true},
    {30, "LogicOpMode", 1, -1, -1, 15, 2, true},
    {31, "Scissor Test", 1, 0, -1, 1, 2, true},
    {32, "Polygon Smooth", 1, -1, -1, 1, 2, true},
    {33, "Polygon Offset Fill", 1, -1, -1, 1, 2, true},
    {34, "Polygon Offset Line", 1, -1, -1, 1, 2, true},
    {35, "Polygon Offset Point", 1, -1, -1, 1, 2, true},
    {36, "Polygon Offset Factor", 2, 1, 0, 0, 1, false},
    {37, "Polygon Offset Units", 2, 1, 0, 0, 1, false},
    {38, "Line Smooth", 1, -1, -1, 1, 2, true},
    {39, "Line Width", 2, 1, 0, 0, 1, false},
    {40, "Line Stipple", 1, -1, -1, 1, 2, true},
    {41, "LS Factor", 1, 1, 1, 255, 1, false},
    {42, "LS Pattern", 1, 0, 0, 65535, 1, false}, // -1 clamped into [0, 65535]
    {43, "Point Smooth", 1, -1, -1, 1, 2, true},
    {44, "Point Size", 2, 1, 0, 0, 1, false},
    {45, "CullFace", 1, 1, -1, 1, 2, true},
    {46, "Culling", 1, 1, -1, 1, 2, true},
    {47, "Normalize", 1, 1, -1, 1, 2, true},
};

// Reduces any parameter to one float so a single table column can check it: the int value
// converted, the float value, or a colour's red. Any other type gives -999, which matches no row,
// so it shows up as a failure instead of a crash.
float first_value(ParameterC* p)
{
  switch (p->get_type()) {
  case PARAM_TYPE_INT: return static_cast<float>(static_cast<IntParameterC*>(p)->get_value(0));
  case PARAM_TYPE_FLOAT: return static_cast<FloatParameterC*>(p)->get_value(0);
  case PARAM_TYPE_COLOR: return static_cast<ColorParameterC*>(p)->get_value(0).r;
  default: return -999.0f;
  }
}

// The -12345 sentinel stays in place if `glGetIntegerv` writes nothing, so a failed query cannot
// pass by leaving 0 behind.
GLint get_int(GLenum name)
{
  GLint value = -12345;
  glGetIntegerv(name, &value);
  return value;
}

bool enabled(GLenum capability)
{
  return glIsEnabled(capability) == GL_TRUE;
}

} // namespace

// Checks every parameter against ROWS, then the label lists of a few int parameters in detail.
TEST(RenderGizmo, ParametersAreThoseOfTheTable)
{
  RenderGizmoC gizmo;
  EXPECT_STREQ(gizmo.get_name(), "Render");
  EXPECT_EQ(gizmo.get_id(), 0);
  ASSERT_EQ(gizmo.get_parameter_count(), 48);
  // Ids are checked at both ends: 48 is one past the 48 parameters and -1 is below them, and both
  // must give null rather than a stray entry.
  EXPECT_EQ(gizmo.get_parameter(48), nullptr);
  EXPECT_EQ(gizmo.get_parameter(-1), nullptr);
  for (const ParamRow& row : ROWS) {
    ParameterC* p = gizmo.get_parameter(row.id);
    ASSERT_NE(p, nullptr) << row.name;
    EXPECT_EQ(p->get_id(), row.id);
    EXPECT_STREQ(p->get_name(), row.name);
    EXPECT_EQ(p->get_type(), row.type) << row.name;
    EXPECT_EQ(p->get_style(), row.style) << row.name;
    EXPECT_TRUE(p->get_flags() & PARAM_ANIMATABLE) << row.name;
    EXPECT_FLOAT_EQ(first_value(p), row.value) << row.name;
    float min[4] = {0, 0, 0, 0}, max[4] = {0, 0, 0, 0};
    p->get_min_max(min, max);
    EXPECT_FLOAT_EQ(min[0], row.min) << row.name;
    EXPECT_FLOAT_EQ(max[0], row.max) << row.name;
    // Only int parameters carry labels. `na` must hold exactly when label 0 has value -1 and the
    // name "N/A", so a row marked false also proves there is no such label.
    if (row.type == PARAM_TYPE_INT) {
      IntParameterC* ip = static_cast<IntParameterC*>(p);
      EXPECT_EQ(ip->get_label_count() > 0 && ip->get_label_value(0) == -1 &&
                    std::string(ip->get_label_name(0)) == "N/A",
                row.na)
          << row.name;
    }
  }
  // Label names are read by index. For the source blend factor, label 5 is GL_SRC_ALPHA_SATURATE,
  // and the GL test below sets value 4 to get that factor: value -1 sits at label 0.
  IntParameterC* src = static_cast<IntParameterC*>(gizmo.get_parameter(RenderGizmoC::SRC_BLEND_FACTOR));
  ASSERT_EQ(src->get_label_count(), 10);
  EXPECT_STREQ(src->get_label_name(5), "GL_SRC_ALPHA_SATURATE");
  IntParameterC* culling = static_cast<IntParameterC*>(gizmo.get_parameter(RenderGizmoC::CULLING));
  ASSERT_EQ(culling->get_label_count(), 3);
  EXPECT_STREQ(culling->get_label_name(1), "GL_FRONT");
  EXPECT_STREQ(culling->get_label_name(2), "GL_BACK");
  IntParameterC* mode = static_cast<IntParameterC*>(gizmo.get_parameter(RenderGizmoC::LOGIC_OP_MODE));
  // 17 labels cover the whole range -1..15 of the logic-op mode.
  ASSERT_EQ(mode->get_label_count(), 17);
  EXPECT_STREQ(mode->get_label_name(16), "GL_SET");
  // This clear switch has range 0..1 and no "N/A", so its two labels are the two states.
  IntParameterC* clear = static_cast<IntParameterC*>(gizmo.get_parameter(RenderGizmoC::CLEAR_DEPTH_BUFFER));
  ASSERT_EQ(clear->get_label_count(), 2);
  EXPECT_STREQ(clear->get_label_name(1), "On");
  // The colour default is checked on all four channels, because ROWS holds only the red component.
  const RgbaC ambient = static_cast<ColorParameterC*>(gizmo.get_parameter(0))->get_value(0);
  EXPECT_TRUE(ambient == RgbaC(0.2f, 0.2f, 0.2f, 1.0f));
}

// A save writes 49 child chunks, the base plus one per parameter, each with version 2. Parameter
// chunk ids do not follow parameter ids: Polygon Smooth (id 32) is stored under 0x8000, and
// Culling (id 46) comes before Line Width (id 39).
TEST(RenderGizmo, SavesBaseThenParametersInTheirChunkOrder)
{
  RenderGizmoC gizmo;
  const auto chunks = one_chunk_children(save_one_chunk(gizmo));
  const uint32_t expected[] = {0x1000, 0x3000, 0x5000, 0x7000, 0x8000, 0x9000, 0x9001, 0x9002, 0x9003, 0x9004,
                               0x9005, 0x9006, 0x9007, 0x9008, 0x9009, 0x9010, 0x9011, 0x9012, 0x9013, 0x9014,
                               0x9015, 0x9016, 0x9017, 0x9018, 0x9043, 0x9019, 0x9020, 0x9021, 0x9022, 0x9023,
                               0x9024, 0x9025, 0x9026, 0x9027, 0x9028, 0x9029, 0x9030, 0x9031, 0x9032, 0x9033,
                               0x9034, 0x9035, 0x9036, 0x9037, 0x9038, 0x9039, 0x9040, 0x9041, 0x9042};
  // 49 = 1 base chunk + 48 parameters; a missing or extra chunk fails here before the order is
  // compared.
  ASSERT_EQ(chunks.size(), sizeof(expected) / sizeof(expected[0]));
  for (size_t i = 0; i < chunks.size(); ++i) {
    EXPECT_EQ(chunks[i].first, expected[i]) << "chunk " << i;
    EXPECT_EQ(chunks[i].second, 2u) << "chunk " << i;
  }
  // "Culling" is stored under 0x9043 and "Line Width" under 0x9019.
  EXPECT_EQ(RenderGizmoC::get_chunk_id(RenderGizmoC::CULLING), 0x9043u);
  EXPECT_EQ(RenderGizmoC::get_chunk_id(RenderGizmoC::LINE_WIDTH), 0x9019u);
  EXPECT_EQ(RenderGizmoC::get_chunk_id(RenderGizmoC::POLYGON_SMOOTH), 0x8000u);
}

TEST(RenderGizmo, RoundTripKeepsChangedValuesInAnyChunkOrder)
{
  RenderGizmoC gizmo;
  gizmo.set_name("Render of the title");
  // Every value changed here is off its default: Culling 1 → 0, LS Pattern 0 → 0xF0F0 (inside [0,
  // 65535]), Logic Op Mode -1 → 6, Line Width 1 → 2.5.
  set_int(&gizmo, RenderGizmoC::CULLING, 0);
  set_int(&gizmo, RenderGizmoC::LS_PATTERN, 0xF0F0);
  set_int(&gizmo, RenderGizmoC::STENCIL_MASK, 0xFF);
  set_int(&gizmo, RenderGizmoC::LOGIC_OP_MODE, 6);
  set_float(&gizmo, RenderGizmoC::LINE_WIDTH, 2.5f);
  set_color(&gizmo, RenderGizmoC::AMBIENT_COLOR, 0.5f, 0.25f, 0.125f, 1.0f);

  RenderGizmoC loaded;
  ASSERT_EQ(load_one_chunk(loaded, save_one_chunk(gizmo)), 0);
  EXPECT_STREQ(loaded.get_name(), "Render of the title");
  for (int id = 0; id < 48; ++id)
    EXPECT_FLOAT_EQ(first_value(loaded.get_parameter(id)), first_value(gizmo.get_parameter(id))) << "id " << id;
  EXPECT_EQ(static_cast<IntParameterC*>(loaded.get_parameter(RenderGizmoC::LS_PATTERN))->get_value(0), 0xF0F0);

  // The same chunks written in reverse order, plus an unknown chunk and one of another
  // version, load to the same values.
  ChunkWriterC writer;
  writer.open_memory(DOCUMENT_SIGNATURE, DOCUMENT_SIGNATURE_LENGTH);
  // One enclosing chunk, closed at 845, holds all the children. No base chunk is written, so the
  // name is not checked for `reversed`; only the parameter values are.
  writer.begin_chunk(0x1000, 1);
  // An id the gizmo does not know; the load must still return 0.
  writer.begin_chunk(0x7777, 2);
  writer.write_u32(99);
  writer.end_chunk();
  writer.begin_chunk(0x9043, 3); // another version: skipped
  writer.write_u32(99);
  writer.end_chunk();
  // Parameters are written from id 47 down to 0, each under its own chunk id with version 2 and
  // the payload its own `save` writes. So loading must find each one by chunk id, not by position.
  for (int id = 47; id >= 0; --id) {
    writer.begin_chunk(RenderGizmoC::get_chunk_id(id), 2);
    gizmo.get_parameter(id)->save(&writer);
    writer.end_chunk();
  }
  writer.end_chunk();
  writer.close();
  RenderGizmoC reversed;
  ASSERT_EQ(load_one_chunk(reversed, writer.get_data()), 0);
  for (int id = 0; id < 48; ++id)
    EXPECT_FLOAT_EQ(first_value(reversed.get_parameter(id)), first_value(gizmo.get_parameter(id))) << "id " << id;
}

// `duplicate` and `clone` behave differently. The duplicate owns new parameter objects with copied
// values and reparented to the copy. The clone points at the source's own parameter objects.
TEST(RenderGizmo, CopyAndSnapshot)
{
  RenderGizmoC source;
  set_int(&source, RenderGizmoC::DEPTH_FUNCTION, 7);
  RenderGizmoC* copy = static_cast<RenderGizmoC*>(source.duplicate());
  ASSERT_NE(copy, nullptr);
  // Different pointers prove a deep copy, not shared parameters.
  EXPECT_NE(copy->get_parameter(RenderGizmoC::DEPTH_FUNCTION), source.get_parameter(RenderGizmoC::DEPTH_FUNCTION));
  EXPECT_EQ(static_cast<IntParameterC*>(copy->get_parameter(RenderGizmoC::DEPTH_FUNCTION))->get_value(0), 7);
  EXPECT_EQ(copy->get_parameter(RenderGizmoC::DEPTH_FUNCTION)->get_parent(), copy);
  copy->release();

  DataObjectC* snapshot = source.clone();
  ASSERT_NE(snapshot, nullptr);
  EXPECT_EQ(static_cast<RenderGizmoC*>(snapshot)->get_parameter(3), source.get_parameter(3));
  snapshot->release(); // shares, releases nothing
  // Releasing the snapshot must leave the source's parameter intact and still 7.
  EXPECT_EQ(static_cast<IntParameterC*>(source.get_parameter(RenderGizmoC::DEPTH_FUNCTION))->get_value(0), 7);
}

// Fixture for tests that read real OpenGL state; a frame is begun only when the scene has a
// device.
class RenderGizmoGL : public GLSceneTest {
protected:
  void SetUp() override
  {
    GLSceneTest::SetUp();
    if (scene.device())
      scene.begin_frame();
  }
};

// Each state is set to the opposite of the gizmo's default first. Only a state the gizmo actually
// writes can then pass, and leftovers from earlier tests cannot hide a missing call.
TEST_F(RenderGizmoGL, DefaultsSetTheDocumentedState)
{
  // Start from the opposite of every default, and switch on what the defaults leave alone.
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glEnable(GL_LIGHTING);
  glEnable(GL_BLEND);
  glEnable(GL_SCISSOR_TEST);
  glEnable(GL_STENCIL_TEST);
  glEnable(GL_COLOR_LOGIC_OP);
  glDisable(GL_DEPTH_TEST);
  glDepthFunc(GL_GREATER);
  glDepthMask(GL_FALSE);
  glShadeModel(GL_FLAT);
  glCullFace(GL_BACK);
  glDisable(GL_CULL_FACE);
  glDisable(GL_NORMALIZE);
  glBlendFunc(GL_ONE, GL_ZERO);
  glStencilFunc(GL_NEVER, 3, 0x0F);
  glEnable(GL_ALPHA_TEST);
  glEnable(GL_POLYGON_SMOOTH);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glEnable(GL_LINE_SMOOTH);
  glEnable(GL_POINT_SMOOTH);
  glEnable(GL_LINE_STIPPLE);

  RenderGizmoC gizmo;
  // Defaults are evaluated at time 0 and then written to GL. No GL error may follow, so every enum
  // the defaults map to must be valid.
  gizmo.evaluate(0);
  gizmo.apply_state();
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

  GLboolean mask[4] = {GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE};
  glGetBooleanv(GL_COLOR_WRITEMASK, mask);
  EXPECT_TRUE(mask[0] && mask[1] && mask[2] && mask[3]);
  EXPECT_FALSE(enabled(GL_LIGHTING));
  EXPECT_FALSE(enabled(GL_BLEND));
  EXPECT_FALSE(enabled(GL_SCISSOR_TEST));
  EXPECT_FALSE(enabled(GL_STENCIL_TEST));
  EXPECT_FALSE(enabled(GL_COLOR_LOGIC_OP));
  EXPECT_TRUE(enabled(GL_DEPTH_TEST));
  // Depth Function default 3 gives GL_LEQUAL: the choices follow GL's comparison order NEVER,
  // LESS, EQUAL, LEQUAL, GREATER, NOTEQUAL, GEQUAL, ALWAYS. Stencil Function default 7 gives
  // ALWAYS in the same way.
  EXPECT_EQ(get_int(GL_DEPTH_FUNC), GL_LEQUAL);
  GLboolean depth_mask = GL_FALSE;
  glGetBooleanv(GL_DEPTH_WRITEMASK, &depth_mask);
  EXPECT_TRUE(depth_mask);
  EXPECT_EQ(get_int(GL_SHADE_MODEL), GL_SMOOTH);
  // Culling default 1 gives GL_FRONT, while value 0 gives GL_BACK in the next test. This choice
  // does not follow the label order.
  EXPECT_EQ(get_int(GL_CULL_FACE_MODE), GL_FRONT);
  EXPECT_TRUE(enabled(GL_CULL_FACE));
  EXPECT_TRUE(enabled(GL_NORMALIZE));
  EXPECT_EQ(get_int(GL_BLEND_SRC), GL_SRC_ALPHA);
  EXPECT_EQ(get_int(GL_BLEND_DST), GL_ONE_MINUS_SRC_ALPHA);
  EXPECT_EQ(get_int(GL_STENCIL_FUNC), GL_ALWAYS);
  EXPECT_EQ(get_int(GL_STENCIL_REF), 0);
  // glGetIntegerv saturates an all-ones mask at the largest integer (it was 0x0F before).
  const GLint stencil_mask = get_int(GL_STENCIL_VALUE_MASK);
  EXPECT_TRUE(stencil_mask == -1 || stencil_mask == 0x7FFFFFFF) << stencil_mask;
  GLfloat ambient[4] = {0, 0, 0, 0};
  glGetFloatv(GL_LIGHT_MODEL_AMBIENT, ambient);
  EXPECT_FLOAT_EQ(ambient[0], 0.2f);
  EXPECT_FLOAT_EQ(ambient[3], 1.0f);
  // "N/A" by default: untouched.
  EXPECT_TRUE(enabled(GL_ALPHA_TEST));
  EXPECT_TRUE(enabled(GL_POLYGON_SMOOTH));
  EXPECT_TRUE(enabled(GL_POLYGON_OFFSET_FILL));
  EXPECT_TRUE(enabled(GL_LINE_SMOOTH));
  EXPECT_TRUE(enabled(GL_POINT_SMOOTH));
  EXPECT_TRUE(enabled(GL_LINE_STIPPLE));
}

// Each case sets one int parameter on a fresh gizmo and reads the GL value it produces. For
// example, Depth Function 6 gives GL_GEQUAL, the seventh comparison.
TEST_F(RenderGizmoGL, ChoicesMapToTheirGLValues)
{
  struct Case {
    int id;
    int value;
    GLenum query;
    GLint expected;
  } cases[] = {
      {RenderGizmoC::CULLING, 0, GL_CULL_FACE_MODE, GL_BACK},
      {RenderGizmoC::DEPTH_FUNCTION, 0, GL_DEPTH_FUNC, GL_NEVER},
      {RenderGizmoC::DEPTH_FUNCTION, 6, GL_DEPTH_FUNC, GL_GEQUAL},
      {RenderGizmoC::SRC_BLEND_FACTOR, 4, GL_BLEND_SRC, GL_SRC_ALPHA_SATURATE},
      {RenderGizmoC::DST_BLEND_FACTOR, 2, GL_BLEND_DST, GL_SRC_COLOR},
      {RenderGizmoC::STENCIL_FUNCTION, 2, GL_STENCIL_FUNC, GL_EQUAL},
      {RenderGizmoC::FLAT_MODEL, 1, GL_SHADE_MODEL, GL_FLAT},
  };
  for (const Case& c : cases) {
    // A new gizmo per case keeps all the other parameters at their defaults, so only the case's
    // parameter changes.
    RenderGizmoC gizmo;
    set_int(&gizmo, c.id, c.value);
    gizmo.evaluate(0);
    gizmo.apply_state();
    EXPECT_EQ(get_int(c.query), c.expected) << "parameter " << c.id << " = " << c.value;
  }

  // Stencil operations are set only when all three are given.
  glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
  RenderGizmoC stencil;
  // Stencil dppass stays at -1 ("N/A"), so `glStencilOp` must not be called and GL_KEEP survives.
  set_int(&stencil, RenderGizmoC::STENCIL_SFAIL, 2);
  set_int(&stencil, RenderGizmoC::STENCIL_DPFAIL, 3);
  stencil.evaluate(0);
  stencil.apply_state();
  EXPECT_EQ(get_int(GL_STENCIL_FAIL), GL_KEEP);
  // With all three given, values 2, 3 and 5 map to REPLACE, INCR and INVERT, which are positions
  // 2, 3 and 5 of KEEP, ZERO, REPLACE, INCR, DECR, INVERT.
  set_int(&stencil, RenderGizmoC::STENCIL_DPPASS, 5);
  stencil.evaluate(0);
  stencil.apply_state();
  EXPECT_EQ(get_int(GL_STENCIL_FAIL), GL_REPLACE);
  EXPECT_EQ(get_int(GL_STENCIL_PASS_DEPTH_FAIL), GL_INCR);
  EXPECT_EQ(get_int(GL_STENCIL_PASS_DEPTH_PASS), GL_INVERT);
}

TEST_F(RenderGizmoGL, ColorMaskNeedsAllFourChannels)
{
  // A mixed mask whose survival can be seen in every channel.
  glColorMask(GL_FALSE, GL_TRUE, GL_FALSE, GL_TRUE);
  RenderGizmoC gizmo;
  set_int(&gizmo, RenderGizmoC::RED_COLOR_MASK, -1);
  set_int(&gizmo, RenderGizmoC::GREEN_COLOR_MASK, 1);
  gizmo.evaluate(0);
  gizmo.apply_state();
  GLboolean mask[4];
  glGetBooleanv(GL_COLOR_WRITEMASK, mask);
  EXPECT_TRUE(!mask[0] && mask[1] && !mask[2] && mask[3]) << "one N/A leaves all four unchanged";

  // Red is now 0, and blue and alpha are 0 by default, so all four are given. Value 0 means write
  // enabled and value 1 means GL_FALSE, which turns the mask into red, blue and alpha on with
  // green off.
  set_int(&gizmo, RenderGizmoC::RED_COLOR_MASK, 0);
  gizmo.evaluate(0);
  gizmo.apply_state();
  glGetBooleanv(GL_COLOR_WRITEMASK, mask);
  EXPECT_TRUE(mask[0] && !mask[1] && mask[2] && mask[3]) << "value 1 (GL_FALSE) blocks green";
  // Restores full colour writes so later tests in this context are not masked.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

// By default the gizmo clears depth only, to Depth Value 1.0; the colour buffer keeps what was
// drawn before.
TEST_F(RenderGizmoGL, DefaultClearTouchesDepthOnly)
{
  // Red colour and depth 0.25 make both outcomes visible: the colour must stay red while the depth
  // must change to 1.0.
  glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
  glClearDepth(0.25);
  // Scissoring off so `glClear` covers pixel (0, 0) whatever an earlier test left enabled.
  glDisable(GL_SCISSOR_TEST);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  RenderGizmoC gizmo;
  gizmo.evaluate(0);
  gizmo.clear_buffers();
  const FxPixel p = scene.pixel_at(0, 0);
  EXPECT_TRUE(near_colour(p, 255, 0, 0)) << describe(p);
  EXPECT_NEAR(scene.depth_at(0, 0), 1.0f, 1e-6);

  // "Clear Color Buffer" on with "Color Value" blue, and "Depth Value" 0.5.
  set_int(&gizmo, RenderGizmoC::CLEAR_COLOR_BUFFER, 1);
  set_color(&gizmo, RenderGizmoC::COLOR_VALUE, 0.0f, 0.0f, 1.0f, 1.0f);
  set_float(&gizmo, RenderGizmoC::DEPTH_VALUE, 0.5f);
  gizmo.evaluate(0);
  gizmo.clear_buffers();
  const FxPixel q = scene.pixel_at(0, 0);
  EXPECT_TRUE(near_colour(q, 0, 0, 255)) << describe(q);
  // A looser tolerance than for 1.0, because 0.5 goes through the depth buffer's fixed-point
  // precision.
  EXPECT_NEAR(scene.depth_at(0, 0), 0.5f, 1e-3);
}
