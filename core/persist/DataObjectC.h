#pragma once
// DataObjectC: the persistent, copyable document object. Parameters, keys, controllers,
// gizmos, effects, importables, layers and compositions derive from it and share its
// sixteen operations.
//
// Ownership: an object whose source is null owns its sub-objects and releases them when
// destroyed. A restore snapshot (made by `clone`, source non-null) shares its source's
// sub-objects and releases none of them.
// Failure: save and load answer 0 or the stream's result code.
#include "persist/ObjectRootC.h"

class ChunkReaderC;
class ChunkWriterC;
class UndoRecorderC;

class DataObjectC : public ObjectRootC {
public:
  DataObjectC() : m_source(nullptr), m_undo(nullptr) {}
  explicit DataObjectC(DataObjectC* source) : m_source(source), m_undo(nullptr) {}

  // Virtual operation order is part of the plug-in module interface; do not reorder.
  // The first five are ObjectRootC's: create, release, set_alive, get_alive, destructor.
  using ObjectRootC::create;
  virtual DataObjectC* create(DataObjectC* source) = 0;
  virtual int copy(DataObjectC* other) = 0;
  virtual int restore(DataObjectC* other) = 0;
  virtual DataObjectC* duplicate();
  virtual DataObjectC* clone();
  virtual DataObjectC* get_source();
  virtual UndoRecorderC* begin_editing(UndoRecorderC* recorder);
  virtual void set_undo(UndoRecorderC* recorder);
  virtual UndoRecorderC* get_undo();
  virtual int save(ChunkWriterC* writer) = 0;
  virtual int load(ChunkReaderC* reader) = 0;

  bool is_snapshot() const { return m_source != nullptr; }

protected:
  DataObjectC* m_source;
  UndoRecorderC* m_undo;
};

// The edit bracket: takes a snapshot for the editor's recorder (if any) before `target`
// changes, and gives the target back its own recorder afterwards.
class EditBracket {
public:
  EditBracket(DataObjectC* target, UndoRecorderC* recorder);
  ~EditBracket();
  EditBracket(const EditBracket&) = delete;
  EditBracket& operator=(const EditBracket&) = delete;

private:
  DataObjectC* m_target;
  UndoRecorderC* m_previous;
};
