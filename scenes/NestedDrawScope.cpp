/*
 * Tracks the compositions being drawn inside each other on a process-wide stack and counts the
 * nested draws of each frame; a scope pushes in its constructor only when allowed and pops in its
 * destructor.
 */
#include "NestedDrawScope.h"

#include <algorithm>
#include <vector>

namespace {

std::vector<const CompositionC*>& drawing()
{
  static std::vector<const CompositionC*> stack;
  return stack;
}

int g_frame_draws = 0;

} // namespace

NestedDrawScope::NestedDrawScope(const CompositionC* composition) : m_entered(false)
{
  std::vector<const CompositionC*>& stack = drawing();
  if (!composition || static_cast<int>(stack.size()) >= MAX_NESTED_SCENE_DEPTH)
    return;
  // A refusal for depth, budget or a cycle uses up none of the budget.
  if (g_frame_draws >= MAX_NESTED_DRAWS_PER_FRAME)
    return;
  if (std::find(stack.begin(), stack.end(), composition) != stack.end())
    return;
  stack.push_back(composition);
  ++g_frame_draws;
  m_entered = true;
}

NestedDrawScope::~NestedDrawScope()
{
  if (m_entered)
    drawing().pop_back();
}

int NestedDrawScope::depth()
{
  return static_cast<int>(drawing().size());
}

void NestedDrawScope::begin_frame()
{
  // Ignored while any scope is open, so a nested draw cannot reset the outer frame's count.
  if (drawing().empty())
    g_frame_draws = 0;
}

int NestedDrawScope::frame_draw_count()
{
  return g_frame_draws;
}
