#pragma once
// RenderGizmoC ("Render"): the fixed-function OpenGL state an effect draws with, as 48
// animatable parameters (lighting, shading, blending, masks, depth, stencil and alpha
// tests, logic operation, polygon offsets, smoothing, stipple, point size, culling,
// normalisation, buffer clearing). Most switches have the value -1 ("N/A"), which leaves
// that piece of state as the previous effect left it. The owning effect calls evaluate
// early in its render, then clear_buffers and apply_state once its projection is set.
// Nothing restores the previous state afterwards.
//
// Ownership: owns its 48 parameters (see ParamTableGizmoC). Failure: values outside the
// labelled choices pass to OpenGL unchanged, where they raise a GL error and change
// nothing; load answers the stream's result codes.
#include "math/RgbaC.h"
#include "ParamTableGizmoC.h"

#include <cstdint>

class RenderGizmoC : public ParamTableGizmoC {
public:
  static constexpr int PARAMETER_COUNT = 48;

  // Parameter ids.
  enum {
    AMBIENT_COLOR = 0,
    LIGHTING = 1,
    FLAT_MODEL = 2,
    BLENDING = 3,
    SRC_BLEND_FACTOR = 4,
    DST_BLEND_FACTOR = 5,
    CLEAR_COLOR_BUFFER = 6,
    COLOR_VALUE = 7,
    RED_COLOR_MASK = 8,
    GREEN_COLOR_MASK = 9,
    BLUE_COLOR_MASK = 10,
    ALPHA_COLOR_MASK = 11,
    CLEAR_DEPTH_BUFFER = 12,
    DEPTH_VALUE = 13,
    DEPTH_MASK = 14,
    DEPTH_TEST = 15,
    DEPTH_FUNCTION = 16,
    CLEAR_STENCIL_BUFFER = 17,
    STENCIL_VALUE = 18,
    STENCIL_TEST = 19,
    STENCIL_FUNCTION = 20,
    STENCIL_REF = 21,
    STENCIL_MASK = 22,
    STENCIL_SFAIL = 23,
    STENCIL_DPFAIL = 24,
    STENCIL_DPPASS = 25,
    ALPHA_TEST = 26,
    ALPHA_FUNCTION = 27,
    ALPHA_COEF = 28,
    LOGIC_OP = 29,
    LOGIC_OP_MODE = 30,
    SCISSOR_TEST = 31,
    POLYGON_SMOOTH = 32,
    POLYGON_OFFSET_FILL = 33,
    POLYGON_OFFSET_LINE = 34,
    POLYGON_OFFSET_POINT = 35,
    POLYGON_OFFSET_FACTOR = 36,
    POLYGON_OFFSET_UNITS = 37,
    LINE_SMOOTH = 38,
    LINE_WIDTH = 39,
    LINE_STIPPLE = 40,
    LS_FACTOR = 41,
    LS_PATTERN = 42,
    POINT_SMOOTH = 43,
    POINT_SIZE = 44,
    CULL_FACE = 45,
    CULLING = 46,
    NORMALIZE = 47,
  };

  // A switch parameter's value cut to 8 bits; SWITCH_UNCHANGED leaves the state as it is.
  static constexpr uint8_t SWITCH_UNCHANGED = 255;
  static uint8_t switch_byte(int value) { return static_cast<uint8_t>(value); }

  // Creates the 48 parameters with their defaults; gizmo id 0.
  explicit RenderGizmoC(EffectBaseC* parent = nullptr);
  // Snapshot: no parameters of its own.
  explicit RenderGizmoC(DataObjectC* source);

  ObjectRootC* create() override;
  DataObjectC* create(DataObjectC* source) override;

  // Virtual operation order is part of the plug-in module interface; do not reorder.
  // Evaluates all parameters at the time into the cached state.
  virtual void evaluate(int time);
  // Clears the buffers selected by the clear parameters (glClear also with an empty mask).
  virtual void clear_buffers();
  // Sets the cached state in OpenGL.
  virtual void apply_state();

  // The chunk id under which parameter `id` is stored, and the stored order of the ids.
  static uint32_t get_chunk_id(int id);
  static const int* get_save_order();

private:
  // Switch bytes (switch_byte of the parameter values).
  uint8_t m_lighting = SWITCH_UNCHANGED;
  uint8_t m_flat_model = SWITCH_UNCHANGED;
  uint8_t m_blending = SWITCH_UNCHANGED;
  uint8_t m_clear_color = 0;
  uint8_t m_clear_depth = 0;
  uint8_t m_clear_stencil = 0;
  uint8_t m_depth_test = SWITCH_UNCHANGED;
  uint8_t m_stencil_test = SWITCH_UNCHANGED;
  uint8_t m_alpha_test = SWITCH_UNCHANGED;
  uint8_t m_logic_op = SWITCH_UNCHANGED;
  uint8_t m_scissor_test = SWITCH_UNCHANGED;
  uint8_t m_polygon_smooth = SWITCH_UNCHANGED;
  uint8_t m_offset_fill = SWITCH_UNCHANGED;
  uint8_t m_offset_line = SWITCH_UNCHANGED;
  uint8_t m_offset_point = SWITCH_UNCHANGED;
  uint8_t m_line_smooth = SWITCH_UNCHANGED;
  uint8_t m_line_stipple = SWITCH_UNCHANGED;
  uint8_t m_point_smooth = SWITCH_UNCHANGED;
  uint8_t m_cull_face = SWITCH_UNCHANGED;
  uint8_t m_culling = SWITCH_UNCHANGED;
  uint8_t m_normalize = SWITCH_UNCHANGED;
  // GL enums; -1 means leave unchanged.
  int32_t m_src_blend = -1;
  int32_t m_dst_blend = -1;
  int32_t m_depth_function = -1;
  int32_t m_stencil_function = -1;
  int32_t m_alpha_function = -1;
  int32_t m_stencil_sfail = -1;
  int32_t m_stencil_dpfail = -1;
  int32_t m_stencil_dppass = -1;
  int32_t m_logic_op_mode = -1;
  // Colour and depth masks (GL_TRUE / GL_FALSE); -1 means leave unchanged.
  int32_t m_color_mask[4] = {-1, -1, -1, -1};
  int32_t m_depth_mask = -1;
  int32_t m_stencil_ref = 0;
  uint32_t m_stencil_mask = 0xFFFFFFFFu;
  int32_t m_line_stipple_factor = 1;
  uint16_t m_line_stipple_pattern = 0;
  int32_t m_stencil_clear = 0;
  float m_depth_value = 1.0f;
  float m_alpha_ref = 0.0f;
  float m_offset_factor = 1.0f;
  float m_offset_units = 1.0f;
  float m_line_width = 1.0f;
  float m_point_size = 1.0f;
  RgbaC m_ambient;
  RgbaC m_clear_colour;
};
