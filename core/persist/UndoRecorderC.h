#pragma once
// UndoRecorderC: the undo facility of an editing environment. The document core uses two
// of its operations; the player never attaches one.

class DataObjectC;

enum UndoCode {
  UNDO_REMOVED = 1,
  UNDO_ADDED = 2,
};

class UndoRecorderC {
public:
  // Virtual operation order is part of the plug-in module interface; do not reorder.
  virtual ~UndoRecorderC() {}
  virtual void begin_step() {}
  virtual void end_step() {}
  // Takes ownership of a restore snapshot (from DataObjectC::begin_editing).
  virtual void add_snapshot(DataObjectC* snapshot) = 0;
  // Records that an object was removed (UNDO_REMOVED) or added (UNDO_ADDED).
  virtual void record_object(DataObjectC* object, int code) = 0;
};
