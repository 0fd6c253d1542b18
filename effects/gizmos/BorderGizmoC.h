#pragma once
// BorderGizmoC ("Border"): the settings of the solid border an image effect draws under its
// image: on/off, colour, size and one shift per corner. The gizmo only holds and evaluates
// them; the effect draws.
//
// Ownership: owns its 7 parameters (see ParamTableGizmoC). Failure: load answers the
// stream's result codes; the cached values are only read after evaluate.
#include "math/RgbaC.h"
#include "math/Vec2C.h"
#include "ParamTableGizmoC.h"

class BorderGizmoC : public ParamTableGizmoC {
public:
  static constexpr int PARAMETER_COUNT = 7;

  // Parameter ids.
  enum {
    BORDER = 0,
    COLOR = 1,
    SIZE = 2,
    UL_SHIFT = 3,
    UR_SHIFT = 4,
    BR_SHIFT = 5,
    BL_SHIFT = 6,
  };

  // Creates the 7 parameters with their defaults; gizmo id 0.
  explicit BorderGizmoC(EffectBaseC* parent = nullptr);
  // Snapshot: no parameters of its own.
  explicit BorderGizmoC(DataObjectC* source);

  ObjectRootC* create() override;
  DataObjectC* create(DataObjectC* source) override;

  // Virtual operation order is part of the plug-in module interface; do not reorder.
  // Evaluates "Border" at the time; only when it is on, also the colour, size and shifts
  // (otherwise they keep what an earlier evaluation left).
  virtual void evaluate(int time);

  bool is_enabled() const { return m_enabled; }
  const RgbaC& get_color() const { return m_color; }
  int get_size() const { return m_size; }
  // Shift of corner 0 ... 3 in the order bottom-left, bottom-right, top-right, top-left.
  const Vec2C& get_shift(int corner) const { return m_shift[corner & 3]; }

  static uint32_t get_chunk_id(int id);

private:
  bool m_enabled = false;
  RgbaC m_color;
  int m_size = 2;
  Vec2C m_shift[4];
};
