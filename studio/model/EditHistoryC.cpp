/*
 * Records each edit as a text splice on two stacks: push adds to undo and empties redo, while the
 * caller applies a step's splice with apply and then calls undone or redone to move it across. Ids
 * name states, so is_clean compares the current id with the saved one, and clear starts again from
 * a new base id. rebase carries an outside text change through both stacks, shifting steps that
 * lie apart from it and dropping the one it touches with every step behind it.
 */
#include "model/EditHistoryC.h"

#include <algorithm>

TextSpliceC EditHistoryC::difference(const std::string& before, const std::string& after)
{
  // "a=0.3," to "a=0.35,": the common start is 5 bytes and the common end 1, so the splice at
  // offset 5 replaces "" with "5".
  size_t start = 0;
  const size_t shorter = std::min(before.size(), after.size());
  while (start < shorter && before[start] == after[start])
    ++start;
  size_t tail = 0;
  // The tail is capped at shorter - start so the common end never overlaps the common start;
  // identical texts give an empty splice at their end.
  while (tail < shorter - start && before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
    ++tail;
  TextSpliceC splice;
  splice.m_offset = start;
  splice.m_old = before.substr(start, before.size() - tail - start);
  splice.m_new = after.substr(start, after.size() - tail - start);
  return splice;
}

bool EditHistoryC::apply(std::string& text, const TextSpliceC& splice, bool forwards)
{
  const std::string& expected = forwards ? splice.m_old : splice.m_new;
  const std::string& written = forwards ? splice.m_new : splice.m_old;
  // A splice placed past the end, or whose expected bytes are not there, leaves the text
  // untouched.
  if (splice.m_offset > text.size() || text.compare(splice.m_offset, expected.size(), expected) != 0)
    return false;
  text.replace(splice.m_offset, expected.size(), written);
  return true;
}

void EditHistoryC::push(EditStepC step)
{
  // Ids only grow, so a state once left is never named again by a later step.
  step.m_id = m_next_id++;
  m_position = step.m_id;
  m_undo.push_back(std::move(step));
  m_redo.clear();
}

void EditHistoryC::undone()
{
  m_redo.push_back(std::move(m_undo.back()));
  m_undo.pop_back();
  // Undoing the last step returns to m_base, so opening, editing and undoing again is clean.
  m_position = m_undo.empty() ? m_base : m_undo.back().m_id;
}

void EditHistoryC::redone()
{
  m_undo.push_back(std::move(m_redo.back()));
  m_redo.pop_back();
  m_position = m_undo.back().m_id;
}

void EditHistoryC::clear()
{
  m_undo.clear();
  m_redo.clear();
  // A fresh id rather than 0, so no step from before the clear names the new base.
  m_base = m_next_id++;
  m_position = m_base;
  m_clean = m_base;
}

namespace {

// Where an outside change stands against a step's bytes in the current text.
enum Side { CHANGE_BEFORE, CHANGE_AFTER, CHANGE_OVERLAPS };

// A change that touches the step's bytes counts as overlapping: "0.3" made "0.35" outside
// is no longer the "0.3" the step wrote.
Side side_of(size_t change_offset, size_t change_length, size_t offset, size_t length)
{
  // Touching counts as overlapping: a step at 10 of length 3 overlaps a change at 8 of length 2,
  // which ends exactly at 10.
  if (change_offset + change_length < offset)
    return CHANGE_BEFORE;
  if (change_offset > offset + length)
    return CHANGE_AFTER;
  return CHANGE_OVERLAPS;
}

} // namespace

int EditHistoryC::rebase(const TextSpliceC& change)
{
  const long shift = static_cast<long>(change.m_new.size()) - static_cast<long>(change.m_old.size());
  int dropped = 0;
  // Undo steps, newest first: the change moves back through each step undone.
  size_t offset = change.m_offset;
  for (size_t i = m_undo.size(); i-- > 0;) {
    TextSpliceC& splice = m_undo[i].m_splice;
    Side side = side_of(offset, change.m_old.size(), splice.m_offset, splice.m_new.size());
    if (side == CHANGE_OVERLAPS) {
      // The overlapped step and all older ones (indices 0 to i) are dropped; newer steps already
      // shifted stay.
      dropped += static_cast<int>(i + 1);
      m_undo.erase(m_undo.begin(), m_undo.begin() + static_cast<long>(i + 1));
      break;
    }
    if (side == CHANGE_BEFORE)
      splice.m_offset = static_cast<size_t>(static_cast<long>(splice.m_offset) + shift);
    else
      offset = offset + splice.m_old.size() - splice.m_new.size();
  }
  // Redo steps, next first: the change moves forwards through each step redone.
  offset = change.m_offset;
  for (size_t i = m_redo.size(); i-- > 0;) {
    TextSpliceC& splice = m_redo[i].m_splice;
    // Redo steps are compared on their old bytes, the text they would replace when redone, and a
    // change past a step moves by that step's growth.
    Side side = side_of(offset, change.m_old.size(), splice.m_offset, splice.m_old.size());
    if (side == CHANGE_OVERLAPS) {
      dropped += static_cast<int>(i + 1);
      m_redo.erase(m_redo.begin(), m_redo.begin() + static_cast<long>(i + 1));
      break;
    }
    if (side == CHANGE_BEFORE)
      splice.m_offset = static_cast<size_t>(static_cast<long>(splice.m_offset) + shift);
    else
      offset = offset + splice.m_new.size() - splice.m_old.size();
  }
  // The text on disk is the text now.
  m_clean = m_position;
  return dropped;
}
