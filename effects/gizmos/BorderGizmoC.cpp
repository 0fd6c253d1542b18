/*
 * Holds and evaluates the Border gizmo's seven parameters, which ParamTableGizmoC stores through a
 * chunk-id table and a save-order table. evaluate reads the on/off switch at a time and, only when
 * it is on, caches the colour, size and the four corner shifts. The image effect reads this cache
 * while building and drawing its border quads. The cache must therefore be read only after
 * evaluate, and it keeps older values while the border is off.
 */
#include "BorderGizmoC.h"

#include "params/ColorParameterC.h"
#include "params/IntParameterC.h"
#include "params/Vector2ParameterC.h"

namespace {

// "BR Shift" (id 5) is stored under 0x8003 and "BL Shift" (id 6) under 0x8002.
const uint32_t CHUNK_IDS[BorderGizmoC::PARAMETER_COUNT] = {0x5000, 0x3000, 0x7000, 0x8000, 0x8001, 0x8003, 0x8002};
// Ids 0 ... 4 are saved in order, then BL Shift (chunk 0x8002) before BR Shift (chunk 0x8003).
const int SAVE_ORDER[BorderGizmoC::PARAMETER_COUNT] = {0, 1, 2, 3, 4, 6, 5};

} // namespace

BorderGizmoC::BorderGizmoC(EffectBaseC* parent)
    : ParamTableGizmoC(parent, "Border", 0, PARAMETER_COUNT, CHUNK_IDS, SAVE_ORDER)
{
  // The border is off by default, as a two-entry list with range 0 ... 1.
  IntParameterC* border = new IntParameterC(this, "Border", 0, BORDER, PARAM_STYLE_LIST, true, 0, 1, 1);
  border->add_label(0, "Disabled");
  border->add_label(1, "Enabled");
  set_parameter(border);
  set_parameter(new ColorParameterC(this, "Color", RgbaC(0.0f, 0.0f, 0.0f, 1.0f), COLOR, PARAM_STYLE_COLOR, true));
  // The default size of 2 matches the initial m_size, and the range is 0 ... 10000.
  set_parameter(new IntParameterC(this, "Size", 2, SIZE, PARAM_STYLE_NUMBER, true, 0, 10000, 1));
  const Vec2C zero(0.0f, 0.0f);
  set_parameter(new Vector2ParameterC(this, "UL Shift", zero, UL_SHIFT, PARAM_STYLE_NUMBER, true, zero, zero, 1.0f));
  set_parameter(new Vector2ParameterC(this, "UR Shift", zero, UR_SHIFT, PARAM_STYLE_NUMBER, true, zero, zero, 1.0f));
  set_parameter(new Vector2ParameterC(this, "BR Shift", zero, BR_SHIFT, PARAM_STYLE_NUMBER, true, zero, zero, 1.0f));
  set_parameter(new Vector2ParameterC(this, "BL Shift", zero, BL_SHIFT, PARAM_STYLE_NUMBER, true, zero, zero, 1.0f));
}

BorderGizmoC::BorderGizmoC(DataObjectC* source) : ParamTableGizmoC(source, PARAMETER_COUNT, CHUNK_IDS, SAVE_ORDER) {}

ObjectRootC* BorderGizmoC::create()
{
  // The cast picks the parent-taking constructor, with no parent.
  return new BorderGizmoC(static_cast<EffectBaseC*>(nullptr));
}

DataObjectC* BorderGizmoC::create(DataObjectC* source)
{
  return new BorderGizmoC(source);
}

uint32_t BorderGizmoC::get_chunk_id(int id)
{
  // An id outside 0 ... 6 answers chunk 0.
  return id >= 0 && id < PARAMETER_COUNT ? CHUNK_IDS[id] : 0;
}

void BorderGizmoC::evaluate(int time)
{
  ParameterC* border = get_parameter(BORDER);
  // A missing "Border" parameter counts as off.
  m_enabled = border && static_cast<IntParameterC*>(border)->get_value(time) != 0;
  // When off, the early return leaves colour, size and shifts as the last enabled evaluation left
  // them.
  if (!m_enabled)
    return;
  if (ParameterC* color = get_parameter(COLOR))
    m_color = static_cast<ColorParameterC*>(color)->get_value(time);
  if (ParameterC* size = get_parameter(SIZE))
    m_size = static_cast<IntParameterC*>(size)->get_value(time);
  // Corner order of the image effect: bottom-left, bottom-right, top-right, top-left.
  const int corner_ids[4] = {BL_SHIFT, BR_SHIFT, UR_SHIFT, UL_SHIFT};
  // A missing shift parameter leaves that corner's cached shift unchanged.
  for (int i = 0; i < 4; ++i) {
    if (ParameterC* shift = get_parameter(corner_ids[i]))
      m_shift[i] = static_cast<Vector2ParameterC*>(shift)->get_value(time);
  }
}
