#pragma once
// StudioContextC: what every view of the studio works with: the edit model (which holds the
// selection), the play head, the class registry of the drawing session, and the status
// line where an edit that cannot apply says why.
//
// Edits are deferred: a view asks for them while it draws (when the model's composition
// and import list are in use all over the frame) and the shell applies them after the
// frame, since an edit rebuilds the show and replaces those objects.
//
// Ownership: borrows everything; the shell owns it and the objects it names.
#include <functional>
#include <string>
#include <utility>
#include <vector>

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

  // An edit that answers false with a reason when it cannot apply.
  typedef std::function<bool(std::string& error)> Edit;
  void defer(Edit edit) { edits.push_back(std::move(edit)); }
  // Applies the edits asked for during the frame, reporting the first that fails.
  void apply_edits()
  {
    std::vector<Edit> pending;
    pending.swap(edits);
    for (Edit& edit : pending) {
      std::string error;
      if (!edit(error)) {
        report(error);
        break;
      }
    }
  }

  std::vector<Edit> edits;
};
