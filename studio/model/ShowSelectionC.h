#pragma once
// ShowSelectionC: what the maker has selected in an open show, shared by every view. Indices
// count layers and effects as the description lists them; -1 (and an empty name) is none.
// key_time is the selected key's time in ticks, INT_MIN for none.
#include <climits>
#include <string>

struct ShowSelectionC {
  int layer = -1;
  int effect = -1;
  std::string gizmo;
  std::string parameter;
  int key_time = INT_MIN;
};
