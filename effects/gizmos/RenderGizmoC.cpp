/*
 * Holds the fixed-function OpenGL state of one effect as table parameters. The constructor creates
 * each parameter with its range, default and labels. evaluate reads every parameter at a given
 * time and turns list indices into GL enums, masks and switch bytes, which it caches in members.
 * clear_buffers and apply_state read only that cache, so they show the state from the most recent
 * evaluate. A cached -1 or SWITCH_UNCHANGED skips the matching GL call, so the state is left as it
 * was found.
 */
#include "RenderGizmoC.h"

#include "params/ColorParameterC.h"
#include "params/FloatParameterC.h"
#include "params/IntParameterC.h"

#include <GL/gl.h>

namespace {

// Indexed by parameter id; for example, CHUNK_IDS[LIGHTING] is the chunk that stores the Lighting
// parameter.
const uint32_t CHUNK_IDS[RenderGizmoC::PARAMETER_COUNT] = {
    0x3000, 0x5000, 0x7000, 0x9000, 0x9001, 0x9002, 0x9024, 0x9025, 0x9026, 0x9027, 0x9028, 0x9029,
    0x9030, 0x9031, 0x9032, 0x9006, 0x9007, 0x9033, 0x9034, 0x9009, 0x9010, 0x9011, 0x9012, 0x9013,
    0x9014, 0x9015, 0x9003, 0x9004, 0x9005, 0x9016, 0x9017, 0x9008, 0x8000, 0x9020, 0x9035, 0x9036,
    0x9021, 0x9022, 0x9037, 0x9019, 0x9039, 0x9041, 0x9042, 0x9038, 0x9040, 0x9018, 0x9043, 0x9023,
};

// Stored order: 0x3000, 0x5000, 0x7000, 0x8000, 0x9000 ... 0x9009, 0x9010 ... 0x9018, 0x9043,
// 0x9019 ... 0x9042 (the numbers after 0x9000 count like decimals).
const int SAVE_ORDER[RenderGizmoC::PARAMETER_COUNT] = {
    0,  1,  2,  32, 3,  4,  5,  26, 27, 28, 15, 16, 31, 19, 20, 21, 22, 23, 24, 25, 29, 30, 45, 46,
    39, 33, 36, 37, 47, 6,  7,  8,  9,  10, 11, 12, 13, 14, 17, 18, 34, 35, 38, 43, 40, 44, 41, 42,
};

// The position of each label is the parameter value it names; -1 gets "N/A" separately in the
// constructor.
const char* const SWITCH_LABELS[] = {"Disabled", "Enabled"};
const char* const MASK_LABELS[] = {"GL_TRUE", "GL_FALSE"};
const char* const CLEAR_LABELS[] = {"Off", "On"};
const char* const CULLING_LABELS[] = {"GL_FRONT", "GL_BACK"};
// These labels must stay in the same order as SRC_BLEND_ENUMS, because the shown label and the
// applied enum are picked by the same index.
const char* const SRC_BLEND_LABELS[] = {"GL_ZERO",      "GL_ONE",                 "GL_DST_COLOR",
                                        "GL_ONE_MINUS_DST_COLOR", "GL_SRC_ALPHA_SATURATE", "GL_SRC_ALPHA",
                                        "GL_ONE_MINUS_SRC_ALPHA", "GL_DST_ALPHA",  "GL_ONE_MINUS_DST_ALPHA"};
const char* const DST_BLEND_LABELS[] = {"GL_ZERO",      "GL_ONE",                 "GL_SRC_COLOR",
                                        "GL_ONE_MINUS_SRC_COLOR", "GL_SRC_ALPHA",  "GL_ONE_MINUS_SRC_ALPHA",
                                        "GL_DST_ALPHA", "GL_ONE_MINUS_DST_ALPHA"};
const char* const FUNCTION_LABELS[] = {"GL_NEVER",   "GL_LESS",     "GL_EQUAL",  "GL_LEQUAL",
                                       "GL_GREATER", "GL_NOTEQUAL", "GL_GEQUAL", "GL_ALWAYS"};
const char* const STENCIL_OP_LABELS[] = {"GL_ZERO", "GL_KEEP", "GL_REPLACE", "GL_INCR", "GL_DECR", "GL_INVERT"};
const char* const LOGIC_OP_LABELS[] = {"GL_CLEAR", "GL_AND",   "GL_AND_REVERSE", "GL_COPY",
                                       "GL_AND_INVERTED", "GL_NOOP", "GL_XOR", "GL_OR",
                                       "GL_NOR",   "GL_EQUIV", "GL_INVERT", "GL_OR_REVERSE",
                                       "GL_COPY_INVERTED", "GL_OR_INVERTED", "GL_NAND", "GL_SET"};

// Parallel to the label lists above, index for index: value 5 is labelled GL_SRC_ALPHA and maps to
// GL_SRC_ALPHA.
const GLenum SRC_BLEND_ENUMS[] = {GL_ZERO,      GL_ONE,           GL_DST_COLOR,
                                  GL_ONE_MINUS_DST_COLOR, GL_SRC_ALPHA_SATURATE, GL_SRC_ALPHA,
                                  GL_ONE_MINUS_SRC_ALPHA, GL_DST_ALPHA,  GL_ONE_MINUS_DST_ALPHA};
const GLenum DST_BLEND_ENUMS[] = {GL_ZERO,      GL_ONE,           GL_SRC_COLOR,
                                  GL_ONE_MINUS_SRC_COLOR, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA,
                                  GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA};
const GLenum FUNCTION_ENUMS[] = {GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
const GLenum STENCIL_OP_ENUMS[] = {GL_ZERO, GL_KEEP, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT};
const GLenum LOGIC_OP_ENUMS[] = {GL_CLEAR, GL_AND,   GL_AND_REVERSE, GL_COPY,   GL_AND_INVERTED, GL_NOOP,
                                 GL_XOR,   GL_OR,    GL_NOR,         GL_EQUIV,  GL_INVERT,       GL_OR_REVERSE,
                                 GL_COPY_INVERTED, GL_OR_INVERTED, GL_NAND, GL_SET};

// Example: value 3 in FUNCTION_ENUMS gives GL_LEQUAL. Value -1 stays -1, which apply_state reads
// as "leave unchanged", and a value past the table, such as 9, passes through as the raw number.
template <size_t N>
int32_t to_enum(int value, const GLenum (&table)[N])
{
  if (value >= 0 && static_cast<size_t>(value) < N)
    return static_cast<int32_t>(table[value]);
  return value;
}

// Colour and depth masks: 0 is GL_TRUE, 1 is GL_FALSE; other values pass unchanged.
int32_t to_mask(int value)
{
  if (value == 0)
    return GL_TRUE;
  if (value == 1)
    return GL_FALSE;
  return value;
}

// value is a switch byte: 255 (from -1) skips the call, and any other non-zero byte enables the
// capability.
void set_capability(GLenum capability, uint8_t value)
{
  if (value == RenderGizmoC::SWITCH_UNCHANGED)
    return;
  if (value)
    glEnable(capability);
  else
    glDisable(capability);
}

// A missing parameter reads as 0, so a missing switch disables its capability instead of leaving
// it alone. The cast assumes the slot really holds the requested parameter type.
int int_value(ParameterC* parameter, int time)
{
  return parameter ? static_cast<IntParameterC*>(parameter)->get_value(time) : 0;
}

float float_value(ParameterC* parameter, int time)
{
  return parameter ? static_cast<FloatParameterC*>(parameter)->get_value(time) : 0.0f;
}

RgbaC color_value(ParameterC* parameter, int time)
{
  return parameter ? static_cast<ColorParameterC*>(parameter)->get_value(time) : RgbaC();
}

} // namespace

// Each helper lambda builds one parameter type and stores it under its id through set_parameter.
// Every id from 0 to 47 is set exactly once below.
RenderGizmoC::RenderGizmoC(EffectBaseC* parent)
    : ParamTableGizmoC(parent, "Render", 0, PARAMETER_COUNT, CHUNK_IDS, SAVE_ORDER)
{
  auto color = [this](int id, const char* name, const RgbaC& value) {
    set_parameter(new ColorParameterC(this, name, value, id, PARAM_STYLE_COLOR, true));
  };
  auto real = [this](int id, const char* name, float value, float min, float max) {
    set_parameter(new FloatParameterC(this, name, value, id, PARAM_STYLE_NUMBER, true, min, max, 0.01f));
  };
  auto number = [this](int id, const char* name, int value, int min, int max, uint32_t style) {
    set_parameter(new IntParameterC(this, name, value, id, style, true, min, max, 1));
  };
  // A choice list; with_na adds the label "N/A" for -1.
  auto choice = [this](int id, const char* name, int value, int min, int max, const char* const* labels,
                       int label_count, bool with_na) {
    IntParameterC* parameter = new IntParameterC(this, name, value, id, PARAM_STYLE_LIST, true, min, max, 1);
    if (with_na)
      parameter->add_label(-1, "N/A");
    for (int i = 0; i < label_count; ++i)
      parameter->add_label(i, labels[i]);
    set_parameter(parameter);
  };
  // A three-way switch: -1 leaves the capability alone, 0 disables it, 1 enables it.
  auto on_off = [&choice](int id, const char* name, int value) { choice(id, name, value, -1, 1, SWITCH_LABELS, 2, true); };
  // Masks default to 0, which to_mask turns into GL_TRUE.
  auto mask = [&choice](int id, const char* name) { choice(id, name, 0, -1, 1, MASK_LABELS, 2, true); };

  color(AMBIENT_COLOR, "Ambient Color", RgbaC(0.2f, 0.2f, 0.2f, 1.0f));
  on_off(LIGHTING, "Lighting", 0);
  on_off(FLAT_MODEL, "Flat Model", 0);
  on_off(BLENDING, "Blending", 0);
  // Default 5 selects GL_SRC_ALPHA here and GL_ONE_MINUS_SRC_ALPHA on the next line.
  choice(SRC_BLEND_FACTOR, "Src Blend Factor", 5, -1, 8, SRC_BLEND_LABELS, 9, true);
  choice(DST_BLEND_FACTOR, "Dst Blend Factor", 5, -1, 7, DST_BLEND_LABELS, 8, true);
  // The clear switches have no "N/A": a clear is either done or not done.
  choice(CLEAR_COLOR_BUFFER, "Clear Color Buffer", 0, 0, 1, CLEAR_LABELS, 2, false);
  color(COLOR_VALUE, "Color Value", RgbaC(0.0f, 0.0f, 0.0f, 1.0f));
  mask(RED_COLOR_MASK, "Red Color Mask");
  mask(GREEN_COLOR_MASK, "Green Color Mask");
  mask(BLUE_COLOR_MASK, "Blue Color Mask");
  mask(ALPHA_COLOR_MASK, "Alpha Color Mask");
  choice(CLEAR_DEPTH_BUFFER, "Clear Depth Buffer", 1, 0, 1, CLEAR_LABELS, 2, false);
  real(DEPTH_VALUE, "Depth Value", 1.0f, 0.0f, 1.0f);
  mask(DEPTH_MASK, "Depth Mask");
  on_off(DEPTH_TEST, "Depth Test", 1);
  // Default 3 is GL_LEQUAL; the stencil function's default 7 is GL_ALWAYS.
  choice(DEPTH_FUNCTION, "Depth Function", 3, -1, 7, FUNCTION_LABELS, 8, true);
  choice(CLEAR_STENCIL_BUFFER, "Clear Stencil Buffer", 0, 0, 1, CLEAR_LABELS, 2, false);
  number(STENCIL_VALUE, "Stencil Value", 0, 0, 0, PARAM_STYLE_LIST);
  on_off(STENCIL_TEST, "Stencil Test", 0);
  choice(STENCIL_FUNCTION, "Stencil Function", 7, -1, 7, FUNCTION_LABELS, 8, true);
  number(STENCIL_REF, "Stencil Ref", 0, 0, 0, PARAM_STYLE_NUMBER);
  // Default -1 becomes the all-ones stencil mask in evaluate.
  number(STENCIL_MASK, "Stencil Mask", -1, 0, 0, PARAM_STYLE_NUMBER);
  choice(STENCIL_SFAIL, "Stencil sfail", -1, -1, 5, STENCIL_OP_LABELS, 6, true);
  choice(STENCIL_DPFAIL, "Stencil dpfail", -1, -1, 5, STENCIL_OP_LABELS, 6, true);
  choice(STENCIL_DPPASS, "Stencil dppass", -1, -1, 5, STENCIL_OP_LABELS, 6, true);
  on_off(ALPHA_TEST, "Alpha Test", -1);
  choice(ALPHA_FUNCTION, "Alpha Function", -1, -1, 7, FUNCTION_LABELS, 8, true);
  real(ALPHA_COEF, "Alpha Coef", 0.0f, 0.0f, 1.0f);
  on_off(LOGIC_OP, "LogicOp", 0);
  choice(LOGIC_OP_MODE, "LogicOpMode", -1, -1, 15, LOGIC_OP_LABELS, 16, true);
  on_off(SCISSOR_TEST, "Scissor Test", 0);
  on_off(POLYGON_SMOOTH, "Polygon Smooth", -1);
  on_off(POLYGON_OFFSET_FILL, "Polygon Offset Fill", -1);
  on_off(POLYGON_OFFSET_LINE, "Polygon Offset Line", -1);
  on_off(POLYGON_OFFSET_POINT, "Polygon Offset Point", -1);
  real(POLYGON_OFFSET_FACTOR, "Polygon Offset Factor", 1.0f, 0.0f, 0.0f);
  real(POLYGON_OFFSET_UNITS, "Polygon Offset Units", 1.0f, 0.0f, 0.0f);
  on_off(LINE_SMOOTH, "Line Smooth", -1);
  real(LINE_WIDTH, "Line Width", 1.0f, 0.0f, 0.0f);
  on_off(LINE_STIPPLE, "Line Stipple", -1);
  number(LS_FACTOR, "LS Factor", 1, 1, 255, PARAM_STYLE_NUMBER);
  // Default -1 becomes the pattern 0xFFFF once evaluate truncates it to 16 bits.
  number(LS_PATTERN, "LS Pattern", -1, 0, 65535, PARAM_STYLE_NUMBER);
  on_off(POINT_SMOOTH, "Point Smooth", -1);
  real(POINT_SIZE, "Point Size", 1.0f, 0.0f, 0.0f);
  on_off(CULL_FACE, "CullFace", 1);
  // Default 1 is labelled GL_BACK but apply_state culls front faces for it.
  choice(CULLING, "Culling", 1, -1, 1, CULLING_LABELS, 2, true);
  on_off(NORMALIZE, "Normalize", 1);
}

// Passes the same tables to the base as the full constructor, so a snapshot stores and loads the
// same chunk layout.
RenderGizmoC::RenderGizmoC(DataObjectC* source) : ParamTableGizmoC(source, PARAMETER_COUNT, CHUNK_IDS, SAVE_ORDER) {}

ObjectRootC* RenderGizmoC::create()
{
  // The cast picks the parent constructor; a bare nullptr would be ambiguous between the
  // EffectBaseC* and DataObjectC* overloads.
  return new RenderGizmoC(static_cast<EffectBaseC*>(nullptr));
}

DataObjectC* RenderGizmoC::create(DataObjectC* source)
{
  return new RenderGizmoC(source);
}

uint32_t RenderGizmoC::get_chunk_id(int id)
{
  // Ids outside 0 to 47 answer 0 instead of reading past the table.
  return id >= 0 && id < PARAMETER_COUNT ? CHUNK_IDS[id] : 0;
}

const int* RenderGizmoC::get_save_order()
{
  return SAVE_ORDER;
}

// Each member is overwritten from its parameter on every call, so apply_state sees only values
// from this time. Before the first call, the member defaults leave all optional state unchanged.
void RenderGizmoC::evaluate(int time)
{
  // Example: -1 truncates to 255, which is SWITCH_UNCHANGED; 0 and 1 stay as they are.
  auto flag = [this, time](int id) { return switch_byte(int_value(get_parameter(id), time)); };
  auto integer = [this, time](int id) { return int_value(get_parameter(id), time); };
  auto real = [this, time](int id) { return float_value(get_parameter(id), time); };

  m_ambient = color_value(get_parameter(AMBIENT_COLOR), time);
  m_lighting = flag(LIGHTING);
  m_flat_model = flag(FLAT_MODEL);
  m_blending = flag(BLENDING);
  m_src_blend = to_enum(integer(SRC_BLEND_FACTOR), SRC_BLEND_ENUMS);
  m_dst_blend = to_enum(integer(DST_BLEND_FACTOR), DST_BLEND_ENUMS);
  m_clear_color = flag(CLEAR_COLOR_BUFFER);
  m_clear_colour = color_value(get_parameter(COLOR_VALUE), time);
  // A -1 mask survives to_mask as -1, and apply_state then skips glColorMask.
  m_color_mask[0] = to_mask(integer(RED_COLOR_MASK));
  m_color_mask[1] = to_mask(integer(GREEN_COLOR_MASK));
  m_color_mask[2] = to_mask(integer(BLUE_COLOR_MASK));
  m_color_mask[3] = to_mask(integer(ALPHA_COLOR_MASK));
  m_clear_depth = flag(CLEAR_DEPTH_BUFFER);
  m_depth_value = real(DEPTH_VALUE);
  m_depth_mask = to_mask(integer(DEPTH_MASK));
  m_depth_test = flag(DEPTH_TEST);
  m_depth_function = to_enum(integer(DEPTH_FUNCTION), FUNCTION_ENUMS);
  m_clear_stencil = flag(CLEAR_STENCIL_BUFFER);
  m_stencil_clear = integer(STENCIL_VALUE);
  m_stencil_test = flag(STENCIL_TEST);
  m_stencil_function = to_enum(integer(STENCIL_FUNCTION), FUNCTION_ENUMS);
  m_stencil_ref = integer(STENCIL_REF);
  // -1 is the all-ones mask.
  m_stencil_mask = static_cast<uint32_t>(integer(STENCIL_MASK));
  m_stencil_sfail = to_enum(integer(STENCIL_SFAIL), STENCIL_OP_ENUMS);
  m_stencil_dpfail = to_enum(integer(STENCIL_DPFAIL), STENCIL_OP_ENUMS);
  m_stencil_dppass = to_enum(integer(STENCIL_DPPASS), STENCIL_OP_ENUMS);
  m_alpha_test = flag(ALPHA_TEST);
  m_alpha_function = to_enum(integer(ALPHA_FUNCTION), FUNCTION_ENUMS);
  m_alpha_ref = real(ALPHA_COEF);
  m_logic_op = flag(LOGIC_OP);
  m_logic_op_mode = to_enum(integer(LOGIC_OP_MODE), LOGIC_OP_ENUMS);
  m_scissor_test = flag(SCISSOR_TEST);
  m_polygon_smooth = flag(POLYGON_SMOOTH);
  m_offset_fill = flag(POLYGON_OFFSET_FILL);
  m_offset_line = flag(POLYGON_OFFSET_LINE);
  m_offset_point = flag(POLYGON_OFFSET_POINT);
  m_offset_factor = real(POLYGON_OFFSET_FACTOR);
  m_offset_units = real(POLYGON_OFFSET_UNITS);
  m_line_smooth = flag(LINE_SMOOTH);
  m_line_width = real(LINE_WIDTH);
  m_line_stipple = flag(LINE_STIPPLE);
  m_line_stipple_factor = integer(LS_FACTOR);
  // The cast keeps the low 16 bits, so -1 becomes 0xFFFF.
  m_line_stipple_pattern = static_cast<uint16_t>(integer(LS_PATTERN));
  m_point_smooth = flag(POINT_SMOOTH);
  m_point_size = real(POINT_SIZE);
  m_cull_face = flag(CULL_FACE);
  // Culling is read as a switch byte, so -1 becomes 255 and 0 or 1 pick the face.
  m_culling = flag(CULLING);
  m_normalize = flag(NORMALIZE);
}

void RenderGizmoC::clear_buffers()
{
  // Example: with colour and depth clearing on, mask is GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT,
  // and each clear value is set just before its bit is added.
  GLbitfield mask = 0;
  if (m_clear_color) {
    glClearColor(m_clear_colour.r, m_clear_colour.g, m_clear_colour.b, m_clear_colour.a);
    mask |= GL_COLOR_BUFFER_BIT;
  }
  if (m_clear_depth) {
    glClearDepth(m_depth_value);
    mask |= GL_DEPTH_BUFFER_BIT;
  }
  if (m_clear_stencil) {
    glClearStencil(m_stencil_clear);
    mask |= GL_STENCIL_BUFFER_BIT;
  }
  glClear(mask);
}

void RenderGizmoC::apply_state()
{
  // All-or-nothing: one "N/A" channel skips the whole call, because glColorMask sets all four
  // channels together.
  if (m_color_mask[0] != -1 && m_color_mask[1] != -1 && m_color_mask[2] != -1 && m_color_mask[3] != -1)
    glColorMask(static_cast<GLboolean>(m_color_mask[0] != 0), static_cast<GLboolean>(m_color_mask[1] != 0),
                static_cast<GLboolean>(m_color_mask[2] != 0), static_cast<GLboolean>(m_color_mask[3] != 0));
  set_capability(GL_SCISSOR_TEST, m_scissor_test);
  // 1 selects flat shading; 0 and any other value except 255 select smooth shading.
  if (m_flat_model != SWITCH_UNCHANGED)
    glShadeModel(m_flat_model == 1 ? GL_FLAT : GL_SMOOTH);

  set_capability(GL_BLEND, m_blending);
  // glBlendFunc takes both factors at once, so one "N/A" factor leaves both unchanged.
  if (m_src_blend != -1 && m_dst_blend != -1)
    glBlendFunc(static_cast<GLenum>(m_src_blend), static_cast<GLenum>(m_dst_blend));

  set_capability(GL_ALPHA_TEST, m_alpha_test);
  // The reference value goes out only together with a chosen alpha function.
  if (m_alpha_function != -1)
    glAlphaFunc(static_cast<GLenum>(m_alpha_function), m_alpha_ref);

  set_capability(GL_DEPTH_TEST, m_depth_test);
  if (m_depth_function != -1)
    glDepthFunc(static_cast<GLenum>(m_depth_function));
  if (m_depth_mask != -1)
    glDepthMask(static_cast<GLboolean>(m_depth_mask != 0));

  set_capability(GL_STENCIL_TEST, m_stencil_test);
  if (m_stencil_function != -1)
    glStencilFunc(static_cast<GLenum>(m_stencil_function), m_stencil_ref, m_stencil_mask);
  // glStencilOp sets all three actions together, so one "N/A" leaves all three unchanged.
  if (m_stencil_sfail != -1 && m_stencil_dpfail != -1 && m_stencil_dppass != -1)
    glStencilOp(static_cast<GLenum>(m_stencil_sfail), static_cast<GLenum>(m_stencil_dpfail),
                static_cast<GLenum>(m_stencil_dppass));

  set_capability(GL_COLOR_LOGIC_OP, m_logic_op);
  if (m_logic_op_mode != -1)
    glLogicOp(static_cast<GLenum>(m_logic_op_mode));

  // "Culling" 1 (labelled GL_BACK) culls front faces, 0 (labelled GL_FRONT) back faces.
  if (m_culling != SWITCH_UNCHANGED)
    glCullFace(m_culling ? GL_FRONT : GL_BACK);
  set_capability(GL_CULL_FACE, m_cull_face);

  set_capability(GL_POLYGON_SMOOTH, m_polygon_smooth);
  set_capability(GL_POLYGON_OFFSET_FILL, m_offset_fill);
  set_capability(GL_POLYGON_OFFSET_LINE, m_offset_line);
  set_capability(GL_POLYGON_OFFSET_POINT, m_offset_point);
  // Offsets, line width, point size and stipple have no "unchanged" value and are sent on every
  // call.
  glPolygonOffset(m_offset_factor, m_offset_units);

  set_capability(GL_LINE_SMOOTH, m_line_smooth);
  glLineWidth(m_line_width);

  set_capability(GL_POINT_SMOOTH, m_point_smooth);
  glPointSize(m_point_size);

  set_capability(GL_LINE_STIPPLE, m_line_stipple);
  glLineStipple(m_line_stipple_factor, m_line_stipple_pattern);

  set_capability(GL_NORMALIZE, m_normalize);

  // The ambient colour is copied into a float array because glLightModelfv takes a pointer.
  const GLfloat ambient[4] = {m_ambient.r, m_ambient.g, m_ambient.b, m_ambient.a};
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);

  // Lighting is switched last, after the light model ambient has been set.
  set_capability(GL_LIGHTING, m_lighting);
}
