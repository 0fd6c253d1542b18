/*
 * Keeps the document's ordered list of import handles and owns each handle and the importable it
 * points to. Add, remove and swap steps are recorded with the undo recorder when one is set;
 * removed handles go back to the caller and are not released. reload and replace_file both go
 * through swap_importable, which builds a fresh importable of the old one's class, loads the file
 * into it and points the same handle at it. copy duplicates handles and importables, while restore
 * shares the source's handles, so the destructor releases only when the list is not a snapshot.
 */
#include "imports/ImportListC.h"

#include "imports/ImportableBaseC.h"
#include "imports/ImportHandleC.h"
#include "persist/UndoRecorderC.h"

#include <cctype>
#include <cstring>
#include <string>

ImportListC::ImportListC() {}

ImportListC::ImportListC(DataObjectC* source) : DataObjectC(source) {}

ImportListC::~ImportListC()
{
  if (!is_snapshot())
    release_handles();
}

void ImportListC::release_handles()
{
  for (ImportHandleC* handle : m_handles) {
    if (!handle)
      continue;
    // The handle does not release its importable, so the list releases it here alongside the
    // handle.
    ImportableBaseC* importable = handle->get_importable();
    handle->set_importable(nullptr);
    release_object(importable);
    handle->release();
  }
  m_handles.clear();
}

ObjectRootC* ImportListC::create()
{
  return new ImportListC();
}

DataObjectC* ImportListC::create(DataObjectC* source)
{
  return new ImportListC(source);
}

int ImportListC::copy(DataObjectC* other)
{
  ImportListC* source = static_cast<ImportListC*>(other);
  if (!source || source == this)
    return 0;
  // A snapshot's handles belong to its source, so they are only cleared, not released.
  if (!is_snapshot())
    release_handles();
  m_handles.clear();
  for (ImportHandleC* handle : source->m_handles) {
    if (!handle)
      continue;
    // Each entry gets a duplicated handle holding a duplicated importable, so this list owns all
    // of its objects.
    ImportHandleC* copy = static_cast<ImportHandleC*>(handle->duplicate());
    ImportableBaseC* importable = handle->get_importable();
    copy->set_importable(importable ? static_cast<ImportableBaseC*>(importable->duplicate()) : nullptr);
    m_handles.push_back(copy);
  }
  return 0;
}

int ImportListC::restore(DataObjectC* other)
{
  ImportListC* source = static_cast<ImportListC*>(other);
  if (!source || source == this)
    return 0;
  // Shares the source's handle pointers; the destructor skips releasing them for a snapshot.
  m_handles = source->m_handles;
  return 0;
}

// The list writes and reads nothing through chunk streams.
int ImportListC::save(ChunkWriterC*)
{
  return 0;
}

int ImportListC::load(ChunkReaderC*)
{
  return 0;
}

// Appends at the end and takes ownership of the importable, which may be null; when recording, the
// importable is recorded as added before the handle.
ImportHandleC* ImportListC::add_importable(ImportableBaseC* importable, int tag)
{
  ImportHandleC* handle = new ImportHandleC();
  handle->set_importable(importable);
  handle->set_tag(tag);
  m_handles.push_back(handle);
  if (m_undo) {
    if (importable)
      m_undo->record_object(importable, UNDO_ADDED);
    m_undo->record_object(handle, UNDO_ADDED);
  }
  return handle;
}

// Folder handles carry no importable.
ImportHandleC* ImportListC::add_folder(const char* name, int tag)
{
  ImportHandleC* handle = new ImportHandleC();
  handle->set_name(name);
  handle->set_flags(IMPORT_FLAG_FOLDER);
  handle->set_tag(tag);
  m_handles.push_back(handle);
  if (m_undo)
    m_undo->record_object(handle, UNDO_ADDED);
  return handle;
}

int ImportListC::get_handle_count()
{
  return static_cast<int>(m_handles.size());
}

bool ImportListC::swap_importable(int index, const char* file_name, ImportContextC* context, bool copy_old)
{
  ImportHandleC* handle = get_handle(index);
  // Needs an undo recorder: without one, or with an invalid index or an entry that has no
  // importable, nothing changes and false is answered.
  if (!handle || !m_undo)
    return false;
  ImportableBaseC* old = handle->get_importable();
  if (!old)
    return false;
  ImportableBaseC* fresh = static_cast<ImportableBaseC*>(old->create());
  if (!fresh)
    return false;
  // Uses the given file name, else the old importable's file name, else an empty string.
  std::string name = file_name ? file_name : (old->get_filename() ? old->get_filename() : "");
  // reload starts from the old importable's settings; replace_file starts from what create gives.
  if (copy_old)
    fresh->copy(old);
  // The swap happens whatever load_file answers: the old importable is recorded as removed, not
  // released, and the handle, which parameters keep referring to, now points at the fresh one. The
  // answer only reports the load.
  bool loaded = fresh->load_file(name.c_str(), context);
  m_undo->record_object(old, UNDO_REMOVED);
  m_undo->record_object(fresh, UNDO_ADDED);
  handle->set_importable(fresh);
  return loaded;
}

bool ImportListC::reload(int index, ImportContextC* context)
{
  return swap_importable(index, nullptr, context, true);
}

bool ImportListC::replace_file(int index, const char* file_name, ImportContextC* context)
{
  // A null name is refused here, since swap_importable would otherwise fall back to the old file
  // name.
  if (!file_name)
    return false;
  return swap_importable(index, file_name, context, false);
}

const char* ImportListC::file_part(const char* path)
{
  if (!path)
    return "";
  const char* part = path;
  // Keeps the part after the last '/', '\\' or ':': "C:\\maps\\wood.png" gives "wood.png", and a
  // path ending in a separator gives "".
  for (const char* p = path; *p; ++p) {
    if (*p == '/' || *p == '\\' || *p == ':')
      part = p + 1;
  }
  return part;
}

static bool equal_ignoring_case(const char* a, const char* b)
{
  for (; *a && *b; ++a, ++b) {
    if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
      return false;
  }
  // Equal only when both strings end together, so "abc" and "ABCD" differ.
  return *a == *b;
}

ImportHandleC* ImportListC::find_by_filename(const char* path)
{
  const char* name = file_part(path);
  // An empty file part matches nothing.
  if (!*name)
    return nullptr;
  for (ImportHandleC* handle : m_handles) {
    ImportableBaseC* importable = handle ? handle->get_importable() : nullptr;
    if (!importable)
      continue;
    // Handles without an importable, folders among them, are skipped; the first match in list
    // order is answered.
    if (equal_ignoring_case(file_part(importable->get_filename()), name))
      return handle;
  }
  return nullptr;
}

ImportHandleC* ImportListC::get_handle(int index)
{
  if (index < 0 || index >= get_handle_count())
    return nullptr;
  return m_handles[index];
}

ImportHandleC* ImportListC::find_by_importable(ImportableBaseC* importable)
{
  if (!importable)
    return nullptr;
  for (ImportHandleC* handle : m_handles) {
    ImportableBaseC* candidate = handle ? handle->get_importable() : nullptr;
    // Compared with the importable's equals, not by pointer.
    if (candidate && candidate->equals(importable))
      return handle;
  }
  return nullptr;
}

ImportHandleC* ImportListC::remove_handle(ImportHandleC* handle)
{
  // Removes the first occurrence only; a handle not in the list gives null.
  for (int i = 0; i < get_handle_count(); ++i) {
    if (m_handles[i] == handle)
      return remove_at(i);
  }
  return nullptr;
}

ImportHandleC* ImportListC::remove_at(int index)
{
  ImportHandleC* handle = get_handle(index);
  if (!handle)
    return nullptr;
  if (m_undo) {
    if (ImportableBaseC* importable = handle->get_importable())
      m_undo->record_object(importable, UNDO_REMOVED);
    m_undo->record_object(handle, UNDO_REMOVED);
  }
  // The handle and its importable go back to the caller unreleased.
  m_handles.erase(m_handles.begin() + index);
  return handle;
}

bool ImportListC::edit_importable_settings(int index, void* editor, void* window, void* data)
{
  ImportHandleC* handle = get_handle(index);
  // Answers true for an invalid index or a missing undo recorder, and false when the entry has no
  // importable.
  if (!handle || !m_undo)
    return true;
  ImportableBaseC* importable = handle->get_importable();
  if (!importable)
    return false;
  return importable->edit_settings(editor, window, data);
}
