/*
 * Helpers over a vector of key pointers whose entries the list's owner releases. Each removal
 * either releases the key or hands it to an undo recorder.
 */
#include "anim/KeyList.h"

#include "anim/AnimKeyC.h"
#include "persist/UndoRecorderC.h"

#include <algorithm>

void release_key_list(KeyList& keys)
{
  for (AnimKeyC* key : keys) {
    if (key)
      key->release();
  }
  keys.clear();
}

void append_key_copies(KeyList& keys, const KeyList& source)
{
  for (AnimKeyC* key : source) {
    if (key)
      keys.push_back(static_cast<AnimKeyC*>(key->duplicate()));
  }
}

AnimKeyC* key_list_at(const KeyList& keys, int index)
{
  if (index < 0 || index >= static_cast<int>(keys.size()))
    return nullptr;
  return keys[index];
}

bool delete_key_at(KeyList& keys, int index, UndoRecorderC* undo)
{
  if (index < 0 || index >= static_cast<int>(keys.size()))
    return false;
  AnimKeyC* key = keys[index];
  // The entry is erased before the key is handed on, so the list never keeps a key the recorder
  // now owns.
  keys.erase(keys.begin() + index);
  if (undo)
    undo->record_object(key, UNDO_REMOVED);
  else if (key)
    key->release();
  return true;
}

void sort_key_list(KeyList& keys)
{
  // Nulls are removed first because the comparison calls get_time on both keys.
  keys.erase(std::remove(keys.begin(), keys.end(), nullptr), keys.end());
  std::stable_sort(keys.begin(), keys.end(), [](AnimKeyC* a, AnimKeyC* b) { return a->get_time() < b->get_time(); });
}
