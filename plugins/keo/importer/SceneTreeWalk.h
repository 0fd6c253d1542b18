#pragma once
// Every item of a scene subtree in pre-order, children in their order, with an explicit
// stack however deep the graph is. Null items are passed over.
#include "model/SceneItemC.h"

#include <vector>

template <class F>
void for_each_in_tree(SceneItemC* root, F visit)
{
  std::vector<SceneItemC*> stack(1, root);
  while (!stack.empty()) {
    SceneItemC* item = stack.back();
    stack.pop_back();
    if (!item)
      continue;
    visit(item);
    for (int i = item->get_child_count() - 1; i >= 0; --i)
      stack.push_back(item->get_child(i));
  }
}
