#pragma once
// StudioContextC: what every view of the studio works with: the edit model (which holds the
// selection), the play head, the class registry of the drawing session, and the status
// line where an edit that cannot apply says why.
//
// Ownership: borrows everything; the shell owns it and the objects it names.
#include <string>

class ClassRegistryC;
class PlayHeadC;
class ShowModelC;

struct StudioContextC {
  ShowModelC* model = nullptr;
  PlayHeadC* play_head = nullptr;
  ClassRegistryC* registry = nullptr;
  std::string status;
  bool status_is_error = false;

  void report(const std::string& text, bool error = true)
  {
    status = text;
    status_is_error = error;
  }
};
