#pragma once
// ImportHandleC: one entry of the import list: a stable object carrying the entry's name,
// folder and flags and pointing to the importable that holds the file's data. Parameters and
// keys refer to handles, so an importable can be replaced without touching its users.
//
// Ownership: the importable is not owned by the handle; the import list releases it. Not
// saved through save/load (both answer 0 without touching the stream).
#include "persist/DataObjectC.h"

#include <string>

class ImportableBaseC;

// Handle flag bit 0: the entry is a folder (other bits are editor state).
static const int IMPORT_FLAG_FOLDER = 1;

class ImportHandleC : public DataObjectC {
public:
  ImportHandleC();
  explicit ImportHandleC(DataObjectC* source);

  ObjectRootC* create() override;
  DataObjectC* create(DataObjectC* source) override;
  // Copies every member, the importable pointer included (it is shared, not duplicated).
  int copy(DataObjectC* other) override;
  int restore(DataObjectC* other) override;
  int save(ChunkWriterC* writer) override;
  int load(ChunkReaderC* reader) override;

  // Virtual operation order is part of the plug-in module interface; do not reorder.
  virtual ImportableBaseC* get_importable();
  // Replaces the pointer; the previous importable is not released.
  virtual void set_importable(ImportableBaseC* importable);
  virtual int get_id();
  virtual void set_id(int id);
  virtual void add_reference();
  virtual void reset_references();
  virtual int get_reference_count();
  virtual int get_tag();
  virtual void set_tag(int tag);
  virtual int get_parent();
  virtual void set_parent(int parent);
  virtual const char* get_name();
  virtual void set_name(const char* name);
  virtual void set_flags(int flags) { m_flags = flags; }
  virtual void add_flags(int flags) { m_flags |= flags; }
  virtual void del_flags(int flags) { m_flags &= ~flags; }
  virtual void toggle_flags(int flags) { m_flags ^= flags; }
  virtual int get_flags() { return m_flags; }

private:
  int m_reference_count;
  ImportableBaseC* m_importable;
  int m_id;
  int m_tag;
  int m_parent;
  int m_flags;
  std::string m_name;
};
