/*
 * Builds the Blur gizmo's 42 parameters, reads them at a given time into six cached groups, and
 * turns a copy index into one drawn copy. evaluate must run before get_copy_count and get_copy,
 * which read only the cached m_enabled and m_groups. get_copy splits the index into one step per
 * group and shifts the time back by the Time group's step. It then sets the rotation, multiplies
 * on the translation and scale, and lowers alpha by each enabled group's loss. Parameter ids come
 * from switch_id, so the constructor and evaluate must walk each group's parameters in the same
 * order.
 */
#include "BlurGizmoC.h"

#include "EffectHelpers.h"
#include "params/FloatParameterC.h"
#include "params/IntParameterC.h"
#include "SharedRandomC.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Filled by fill_tables during this file's initialisation; both constructors pass them by pointer
// to ParamTableGizmoC.
uint32_t g_chunk_ids[BlurGizmoC::PARAMETER_COUNT];
int g_save_order[BlurGizmoC::PARAMETER_COUNT];

// Chunk 0x2000 + id for every parameter, stored in id order.
bool fill_tables()
{
  for (int id = 0; id < BlurGizmoC::PARAMETER_COUNT; ++id) {
    g_chunk_ids[id] = 0x2000u + static_cast<uint32_t>(id);
    g_save_order[id] = id;
  }
  return true;
}

// Runs fill_tables during dynamic initialisation; the default constructor names this flag so it
// stays referenced.
const bool g_tables_filled = fill_tables();

// Indexed by the STEP_ values 0 to 4, so the label order must match that enum.
const char* const STEP_LABELS[] = {"RANDOM", "LINEAR", "QUADRATIC", "KUBIC", "EXPONENTIAL"};

struct GroupSetup {
  const char* name;
  const char* start_label;
  const char* end_label;
  float start;
  float end;
  float increment;
  uint32_t style;
};

// One row per group in GROUP_ order; the Time row's labels and values go unused because that group
// gets a Step parameter instead of a start and an end.
const GroupSetup GROUP_SETUPS[BlurGizmoC::GROUP_COUNT] = {
    {"Time", nullptr, nullptr, 0.0f, 0.0f, 0.0f, 0},
    {"Rotation", "  Start Angle", "  End Angle", -30.0f, 30.0f, 5.0f, PARAM_STYLE_ANGLE},
    {"Move X", "  Start Range", "  End Range", -50.0f, 50.0f, 5.0f, PARAM_STYLE_NUMBER},
    {"Move Y", "  Start Range", "  End Range", -50.0f, 50.0f, 5.0f, PARAM_STYLE_NUMBER},
    {"Scale X", "  Start Scale", "  End Scale", 1.0f, 1.2f, 0.01f, PARAM_STYLE_SCALE},
    {"Scale Y", "  Start Scale", "  End Scale", 1.0f, 1.2f, 5.0f, PARAM_STYLE_SCALE},
};

} // namespace

BlurGizmoC::BlurGizmoC(EffectBaseC* parent)
    : ParamTableGizmoC(parent, "Blur", 0, PARAMETER_COUNT, g_chunk_ids, g_save_order)
{
  (void)g_tables_filled;
  // Each switch and step type is a list-style IntParameterC with increment 1, registered as soon
  // as it is made.
  auto list = [this](int id, const char* name, int value, int min, int max) {
    IntParameterC* parameter = new IntParameterC(this, name, value, id, PARAM_STYLE_LIST, true, min, max, 1);
    set_parameter(parameter);
    return parameter;
  };
  // All five labels are added whatever max is.
  auto step_type = [&list](int id, const char* name, int max) {
    IntParameterC* parameter = list(id, name, 0, 0, max);
    for (int i = 0; i < 5; ++i)
      parameter->add_label(i, STEP_LABELS[i]);
  };
  auto alpha_step = [this](int id) {
    set_parameter(new FloatParameterC(this, "  Alpha Step", 0.1f, id, PARAM_STYLE_NUMBER, true, 0.0f, 1.0f, 0.01f));
  };

  IntParameterC* enabled = list(ENABLED, "Enabled", 0, 0, 1);
  enabled->add_label(0, "False");
  enabled->add_label(1, "True");
  // Ids advance by one per parameter from switch_id: the Time group uses six (1 to 6) and every
  // other group seven, so Rotation starts at 7 and Scale Y ends at 41, which with Enabled makes
  // 42.
  for (int group = 0; group < GROUP_COUNT; ++group) {
    const GroupSetup& setup = GROUP_SETUPS[group];
    int id = switch_id(group);
    IntParameterC* on = list(id++, setup.name, 0, 0, 1);
    on->add_label(0, "Disabled");
    on->add_label(1, "Enabled");
    set_parameter(new IntParameterC(this, "  Frames", 2, id++, PARAM_STYLE_NUMBER, true, 0, 0, 1));
    if (group == GROUP_TIME) {
      set_parameter(new IntParameterC(this, "  Step", 160, id++, PARAM_STYLE_NUMBER, true, 0, 0, 1));
      step_type(id++, "  Step Type", 4);
      alpha_step(id++);
      // The Time group's alpha step type ends at 2 although it carries all five labels.
      step_type(id++, "  AlphaStep Type", 2);
    } else {
      set_parameter(new FloatParameterC(this, setup.start_label, setup.start, id++, setup.style, true, 0.0f, 0.0f,
                                        setup.increment));
      set_parameter(
          new FloatParameterC(this, setup.end_label, setup.end, id++, setup.style, true, 0.0f, 0.0f, setup.increment));
      step_type(id++, "  Step Type", 4);
      alpha_step(id++);
      step_type(id++, "  AlphaStep Type", 4);
    }
  }
}

BlurGizmoC::BlurGizmoC(DataObjectC* source) : ParamTableGizmoC(source, PARAMETER_COUNT, g_chunk_ids, g_save_order) {}

ObjectRootC* BlurGizmoC::create()
{
  return new BlurGizmoC(static_cast<EffectBaseC*>(nullptr));
}

DataObjectC* BlurGizmoC::create(DataObjectC* source)
{
  return new BlurGizmoC(source);
}

void BlurGizmoC::evaluate(int time)
{
  // Reads follow the same id order as the constructor, so adding a parameter to a group means
  // shifting both.
  m_enabled = int_param(this, ENABLED, time, 0) != 0;
  for (int g = 0; g < GROUP_COUNT; ++g) {
    Group& group = m_groups[g];
    int id = switch_id(g);
    group.on = int_param(this, id++, time, 0) != 0;
    const int frames = int_param(this, id++, time, 1);
    // A disabled group counts as one frame, so it changes neither the copy count nor the index
    // split.
    group.frames = group.on ? static_cast<int16_t>(frames) : static_cast<int16_t>(1);
    if (g == GROUP_TIME) {
      // The Time group's Step is kept in start, cut to int16.
      group.start = static_cast<int16_t>(int_param(this, id++, time, 0));
      group.end = 0.0;
    } else {
      group.start = float_param(this, id++, time, 0.0f);
      group.end = float_param(this, id++, time, 0.0f);
    }
    group.step_type = int_param(this, id++, time, 0);
    group.alpha_step = float_param(this, id++, time, 0.0f);
    group.alpha_type = int_param(this, id++, time, 0);
  }
}

int BlurGizmoC::get_copy_count()
{
  if (!m_enabled)
    return 1;
  // The product is taken in 64 bits over six int16 counts; example: Time 2 frames, Rotation 3, the
  // rest off gives 2*3*1*1*1*1 = 6 copies.
  int64_t count = 1;
  for (const Group& group : m_groups) {
    count *= group.frames;
    // Past the addressable range the product can only grow in magnitude; stop early so
    // it cannot overflow.
    if (count > MAX_COPIES || count < -MAX_COPIES)
      break;
  }
  if (count < 0)
    return 0;
  return count > MAX_COPIES ? MAX_COPIES : static_cast<int>(count);
}

double BlurGizmoC::group_value(const Group& group, int step)
{
  // Steps run from 0 to frames - 1, so LINEAR with Rotation's defaults (-30 to 30, 2 frames) gives
  // -30, then (60 / 2) * 1 - 30 = 0, and never reaches end.
  const double s = group.start;
  const double e = group.end;
  const double n = group.frames;
  const double i = step;
  switch (group.step_type) {
  case STEP_RANDOM:
    return s + static_cast<double>(SharedRandomC::draw_unit()) * (e - s);
  case STEP_LINEAR:
    return (e - s) / n * i + s;
  case STEP_QUADRATIC:
    return i * ((e - s) / (n * n) * i) + s;
  case STEP_KUBIC:
    return i * (i * ((e - s) / (n * n * n)) * i) + s;
  case STEP_EXPONENTIAL:
    return std::pow(2.0, i) * ((e - s) / std::pow(2.0, n)) + s;
  default:
    return s;
  }
}

double BlurGizmoC::alpha_loss(const Group& group, int step)
{
  // The loss grows with the step index: LINEAR with an alpha step of 0.1 takes 0.2 at step 2,
  // while RANDOM takes a drawn fraction of the alpha step.
  const double alpha = group.alpha_step;
  const double i = step;
  switch (group.alpha_type) {
  case STEP_RANDOM:
    return static_cast<double>(SharedRandomC::draw_unit()) * alpha;
  case STEP_LINEAR:
    return i * alpha;
  case STEP_QUADRATIC:
    return i * i * alpha;
  case STEP_KUBIC:
    return i * i * i * alpha;
  case STEP_EXPONENTIAL:
    return std::pow(2.0, i) * alpha;
  default:
    return 0.0;
  }
}

bool BlurGizmoC::get_copy(int k, Affine2C& matrix, RgbaC& colour, int& time)
{
  // The matrix is reset even when the gizmo is disabled, so a disabled gizmo yields one
  // untransformed copy with its colour untouched.
  matrix.set_identity();
  if (!m_enabled)
    return true;

  // Split the copy index into one step per group, Scale Y least significant.
  int steps[GROUP_COUNT] = {0, 0, 0, 0, 0, 0};
  // k is cut to int16, matching MAX_COPIES. Example with Time 2 and Rotation 3 frames: the
  // one-frame groups leave 4, Rotation takes 4 % 3 = 1, and Time gets the quotient 1. Time's own
  // frame count is never used as a divisor.
  int rest = static_cast<int16_t>(k);
  for (int g = GROUP_COUNT - 1; g > 0; --g) {
    const int n = m_groups[g].frames;
    if (n == 0)
      return false; // a group without frames has no copies
    steps[g] = rest % n;
    rest /= n;
  }
  steps[GROUP_TIME] = rest;

  float alpha = 1.0f;
  const Group& time_group = m_groups[GROUP_TIME];
  if (time_group.on) {
    // A step of s ticks moves the time back by s times i, i squared or i cubed; with the default
    // 160 and LINEAR, step 2 moves it back 320 ticks. RANDOM shifts by a drawn amount scaled by s.
    const int64_t step = static_cast<int64_t>(time_group.start);
    const int64_t i = steps[GROUP_TIME];
    int64_t shifted = time;
    switch (time_group.step_type) {
    case STEP_RANDOM:
      shifted += static_cast<int64_t>(SharedRandomC::draw()) * step / -32767;
      break;
    case STEP_LINEAR:
      shifted -= step * i;
      break;
    case STEP_QUADRATIC:
      shifted -= step * i * i;
      break;
    case STEP_KUBIC:
      shifted -= step * i * i * i;
      break;
    case STEP_EXPONENTIAL: {
      // Far steps reach past any time; keep the shift within the range of ticks.
      const double back = std::trunc(std::pow(2.0, static_cast<double>(i)) * static_cast<double>(step));
      shifted -= static_cast<int64_t>(std::max(-4.0e9, std::min(4.0e9, back)));
      break;
    }
    default:
      break;
    }
    // The shift is worked out in 64 bits and clamped to the int range, so large steps cannot wrap
    // the time.
    time = static_cast<int>(std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, shifted)));
    // Alpha starts at 1 minus the Time loss; each later enabled group subtracts its own loss.
    alpha = static_cast<float>(1.0 - alpha_loss(time_group, steps[GROUP_TIME]));
  }

  const Group& rotation = m_groups[GROUP_ROTATION];
  if (rotation.on) {
    const float angle = static_cast<float>(group_value(rotation, steps[GROUP_ROTATION]));
    alpha = static_cast<float>(alpha - alpha_loss(rotation, steps[GROUP_ROTATION]));
    // 0.0055555557 is 1/180, so this turns the angle parameter from degrees into radians.
    matrix.set_rot(angle * 0.0055555557f * 3.1415926536f);
  }

  float move[2] = {0.0f, 0.0f};
  for (int axis = 0; axis < 2; ++axis) {
    const Group& group = m_groups[GROUP_MOVE_X + axis];
    if (group.on) {
      move[axis] = static_cast<float>(group_value(group, steps[GROUP_MOVE_X + axis]));
      alpha = static_cast<float>(alpha - alpha_loss(group, steps[GROUP_MOVE_X + axis]));
    }
  }
  // The translation, then the scale, are multiplied onto the rotation from the right; reordering
  // these products changes the combined matrix.
  if (m_groups[GROUP_MOVE_X].on || m_groups[GROUP_MOVE_Y].on) {
    Affine2C translate;
    translate.set_trans(Vec2C(move[0], move[1]));
    matrix = matrix * translate;
  }

  float scale[2] = {1.0f, 1.0f};
  for (int axis = 0; axis < 2; ++axis) {
    const Group& group = m_groups[GROUP_SCALE_X + axis];
    if (group.on) {
      scale[axis] = static_cast<float>(group_value(group, steps[GROUP_SCALE_X + axis]));
      alpha = static_cast<float>(alpha - alpha_loss(group, steps[GROUP_SCALE_X + axis]));
    }
  }
  if (m_groups[GROUP_SCALE_X].on || m_groups[GROUP_SCALE_Y].on) {
    Affine2C scaling;
    scaling.set_scale(Vec2C(scale[0], scale[1]));
    matrix = matrix * scaling;
  }

  // colour.a is replaced, not scaled; a copy whose losses add up to 1 or more is reported as not
  // drawn.
  colour.a = alpha;
  return alpha > 0.0f;
}
