/*
 * Keeps one shared state that every draw advances.
 */
#include "objects/CRandomC.h"

static uint32_t g_state = 1;

void CRandomC::seed(uint32_t state)
{
  g_state = state;
}

int CRandomC::draw()
{
  g_state = g_state * 214013u + 2531011u;
  return static_cast<int>((g_state >> 16) & 0x7FFF);
}
