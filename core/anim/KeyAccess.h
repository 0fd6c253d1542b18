#pragma once
// Reading the keys of a controller whatever their class: the controller's storage and its
// evaluation share these. Keys of other classes answer null, zero or false.
#include "anim/AnimControllerC.h"
#include "anim/AnimFileKeyC.h"
#include "anim/AnimTcbKeyC.h"

namespace key_access {

inline AnimTcbKeyC* as_tcb(AnimKeyC* key)
{
  return key && key->get_key_class() == KEY_CLASS_TCB ? static_cast<AnimTcbKeyC*>(key) : nullptr;
}

inline AnimFileKeyC* as_file(AnimKeyC* key)
{
  return key && key->get_key_class() == KEY_CLASS_FILE ? static_cast<AnimFileKeyC*>(key) : nullptr;
}

inline bool wraps(int range)
{
  return range == RANGE_REPEAT || range == RANGE_LOOP;
}

// Component c of a key's value; keys without values answer 0.
inline float value_of(AnimKeyC* key, int c)
{
  AnimTcbKeyC* tcb = as_tcb(key);
  return tcb ? tcb->value_at(c) : 0.0f;
}

inline void copy_values(AnimKeyC* key, float* out, int n)
{
  for (int c = 0; c < n; ++c)
    out[c] = value_of(key, c);
}

inline bool is_smooth(AnimKeyC* key)
{
  return (key->get_flags() & KEY_FLAG_SMOOTH) != 0;
}

inline float tension_of(AnimKeyC* key)
{
  AnimTcbKeyC* tcb = as_tcb(key);
  return tcb ? tcb->get_tension() : 0.0f;
}

} // namespace key_access
