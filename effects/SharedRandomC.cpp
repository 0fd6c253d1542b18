/*
 * Keeps one 32-bit state per module; draw advances it by the header's linear congruence and
 * answers bits 16 to 30.
 */
#include "SharedRandomC.h"

namespace {
uint32_t g_state = 0;
}

void SharedRandomC::seed(uint32_t state)
{
  g_state = state;
}

int SharedRandomC::draw()
{
  g_state = g_state * 214013u + 2531011u;
  return static_cast<int>((g_state >> 16) & 0x7FFFu);
}

float SharedRandomC::draw_unit()
{
  return static_cast<float>(draw()) * 3.0518509e-05f;
}

uint32_t SharedRandomC::get_state()
{
  return g_state;
}
