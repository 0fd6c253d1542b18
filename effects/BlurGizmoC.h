#pragma once
// BlurGizmoC ("Blur"): turns one drawing of an image into a grid of copies. Six groups
// (Time, Rotation, Move X, Move Y, Scale X, Scale Y) each contribute a number of steps; a
// copy is one combination of steps, shifted back in time, rotated, moved and scaled, and
// more transparent the further its steps are from the first. The gizmo only computes; the
// image effect draws. RANDOM steps draw from SharedRandomC, which the effect seeds.
//
// Ownership: owns its 42 parameters (see ParamTableGizmoC). Failure: load answers the
// stream's result codes; a copy count that would be negative is 0, and one larger than the
// copy indices can address (32767) is cut there, so a damaged document cannot make a frame
// draw without end.
#include "math/Affine2C.h"
#include "math/RgbaC.h"
#include "ParamTableGizmoC.h"

#include <cstdint>

class BlurGizmoC : public ParamTableGizmoC {
public:
  static constexpr int PARAMETER_COUNT = 42;
  static constexpr int MAX_COPIES = 32767;

  // Step types and alpha step types.
  enum { STEP_RANDOM = 0, STEP_LINEAR = 1, STEP_QUADRATIC = 2, STEP_KUBIC = 3, STEP_EXPONENTIAL = 4 };
  // Groups, in the order their steps split a copy index (Time most significant).
  enum { GROUP_TIME = 0, GROUP_ROTATION, GROUP_MOVE_X, GROUP_MOVE_Y, GROUP_SCALE_X, GROUP_SCALE_Y, GROUP_COUNT };
  // Parameter ids: "Enabled" is 0; group g has its switch at 1 + 7 g, then frames, start
  // (the Time group: step), end (not in the Time group), step type, alpha step, alpha type.
  enum { ENABLED = 0 };
  static int switch_id(int group) { return 1 + 7 * group - (group > 0 ? 1 : 0); }

  // Creates the 42 parameters with their defaults; gizmo id 0.
  explicit BlurGizmoC(EffectBaseC* parent = nullptr);
  // Snapshot: no parameters of its own.
  explicit BlurGizmoC(DataObjectC* source);

  ObjectRootC* create() override;
  DataObjectC* create(DataObjectC* source) override;

  // Virtual operation order is part of the plug-in module interface; do not reorder.
  // Evaluates all parameters at the time into the cached state.
  virtual void evaluate(int time);
  // 1 when "Enabled" is 0; else the product of the six frame counts (0 if negative, at
  // most MAX_COPIES).
  virtual int get_copy_count();
  // For copy k: sets the matrix, may change the colour's alpha and the time; answers
  // whether the copy is drawn (its alpha is above 0).
  virtual bool get_copy(int k, Affine2C& matrix, RgbaC& colour, int& time);

private:
  struct Group {
    bool on = false;
    int16_t frames = 1;
    double start = 0.0; // the Time group: its step in ticks
    double end = 0.0;
    int step_type = 0;
    double alpha_step = 0.0;
    int alpha_type = 0;
  };

  double group_value(const Group& group, int step);
  double alpha_loss(const Group& group, int step);

  bool m_enabled = false;
  Group m_groups[GROUP_COUNT];
};
