#pragma once
// ImportListC: the document-wide list of imported files, organised in folders. The position
// of a handle is its entry number.
//
// Ownership: owns its handles and their importables and releases both (importable first),
// unless it is a restore snapshot, which shares its source's and releases nothing. A handle
// removed from the list is no longer owned by it. Not saved through save/load (the document
// loader and saver write the entries); both answer 0.
#include "persist/DataObjectC.h"

#include <vector>

class ImportContextC;
class ImportHandleC;
class ImportableBaseC;

class ImportListC : public DataObjectC {
public:
  ImportListC();
  explicit ImportListC(DataObjectC* source);
  ~ImportListC() override;

  ObjectRootC* create() override;
  DataObjectC* create(DataObjectC* source) override;
  // Replaces the entries with duplicates of the other's handles and importables.
  int copy(DataObjectC* other) override;
  // Takes over the other's handle pointers.
  int restore(DataObjectC* other) override;
  int save(ChunkWriterC* writer) override;
  int load(ChunkReaderC* reader) override;

  // Virtual operation order is part of the plug-in module interface; do not reorder.
  virtual ImportHandleC* add_importable(ImportableBaseC* importable, int tag);
  virtual ImportHandleC* add_folder(const char* name, int tag);
  virtual int get_handle_count();
  // Editing environments only (needs an undo recorder); answers success.
  virtual bool reload(int index, ImportContextC* context);
  virtual bool replace_file(int index, const char* file_name, ImportContextC* context);
  // First file entry whose file-name-and-extension equals the path's, ignoring case and
  // directories (either separator); null when none or the name part is empty.
  virtual ImportHandleC* find_by_filename(const char* path);
  // Null when out of range.
  virtual ImportHandleC* get_handle(int index);
  virtual ImportHandleC* find_by_importable(ImportableBaseC* importable);
  // Remove the handle from the list and answer it (null when not found); the caller owns
  // the handle and its importable from then on.
  virtual ImportHandleC* remove_handle(ImportHandleC* handle);
  virtual ImportHandleC* remove_at(int index);
  virtual bool edit_importable_settings(int index, void* editor, void* window, void* data);

  // The file-name-and-extension part of a path (after the last '/', '\\' or ':').
  static const char* file_part(const char* path);

private:
  void release_handles();
  bool swap_importable(int index, const char* file_name, ImportContextC* context, bool copy_old);

  std::vector<ImportHandleC*> m_handles;
};
