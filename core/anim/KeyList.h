#pragma once
// The owned key list of ActiveSpanC and AnimControllerC: keys sorted by time, released by
// the list's owner unless the owner is a restore snapshot.
#include <vector>

class AnimKeyC;
class UndoRecorderC;

typedef std::vector<AnimKeyC*> KeyList;

// Releases every key and empties the list.
void release_key_list(KeyList& keys);
// Appends a duplicate of every key of `source` (null entries skipped).
void append_key_copies(KeyList& keys, const KeyList& source);
// The key at the index, or null out of range.
AnimKeyC* key_list_at(const KeyList& keys, int index);
// Removes the key at the index; an attached undo recorder receives it as removed (and owns
// it), otherwise it is released. False out of range.
bool delete_key_at(KeyList& keys, int index, UndoRecorderC* undo);
// Drops null entries and sorts by time, keys of equal time keeping their order.
void sort_key_list(KeyList& keys);
