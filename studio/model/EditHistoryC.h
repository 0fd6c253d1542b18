#pragma once
// EditHistoryC: the undo and redo history of an open description. Each step is one edit
// as the text changed: where, the bytes it replaced and the bytes it wrote, with the JSON
// pointer it aimed at and a label for the menu ("Set Position"). Steps hold only the text
// they changed, never a copy of the show.
//
// An outside change of the text (the file edited elsewhere) is carried through the history
// with rebase(): steps that lie apart from it move with it; the step it overlaps and every
// older one are dropped, since undoing them would no longer give what the maker saw.
#include <cstddef>
#include <string>
#include <vector>

struct TextSpliceC {
  size_t m_offset = 0;
  std::string m_old;
  std::string m_new;
};

struct EditStepC {
  std::string m_label;
  std::string m_pointer;
  TextSpliceC m_splice;
  // Names the state after the step (given by push).
  long m_id = 0;
};

class EditHistoryC {
public:
  // The one splice that turns `before` into `after` (their common start and end kept).
  static TextSpliceC difference(const std::string& before, const std::string& after);
  // Applies a splice forwards (old -> new) or backwards; false when the text does not hold
  // the expected bytes at the place.
  static bool apply(std::string& text, const TextSpliceC& splice, bool forwards);

  void push(EditStepC step);
  bool can_undo() const { return !m_undo.empty(); }
  bool can_redo() const { return !m_redo.empty(); }
  const EditStepC& next_undo() const { return m_undo.back(); }
  const EditStepC& next_redo() const { return m_redo.back(); }
  // Moves the step between the stacks after the caller applied it.
  void undone();
  void redone();
  // Saving marks the current state clean.
  void mark_clean() { m_clean = m_position; }
  bool is_clean() const { return m_clean == m_position; }
  void clear();

  // Carries an outside change (`change`, on the current text) through the history; answers
  // how many steps were dropped.
  int rebase(const TextSpliceC& change);

private:
  std::vector<EditStepC> m_undo;
  std::vector<EditStepC> m_redo;
  // The state the text is in (the id of the last step applied, m_base for the opened text) and
  // the state last saved, so that undoing back to the saved text is clean again.
  long m_base = 0;
  long m_position = 0;
  long m_clean = 0;
  long m_next_id = 1;
};
