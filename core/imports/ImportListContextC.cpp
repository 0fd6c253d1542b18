/*
 * Answers an import context's questions from one import list and two values fixed at construction.
 * get_file_handle walks the list's entries in order and returns the first handle that passes the
 * optional family and class filters and whose importable's file-name part matches the path's. The
 * message-box permission and the reload answer are returned exactly as stored.
 */
#include "imports/ImportListContextC.h"

#include "imports/ImportableBaseC.h"
#include "imports/ImportHandleC.h"
#include "imports/ImportListC.h"
#include "registry/WellKnownIds.h"

#include <strings.h>

ImportListContextC::ImportListContextC(ImportListC* list, bool message_boxes, int reload_answer)
    : m_list(list), m_message_boxes(message_boxes), m_reload_answer(reload_answer)
{
}

ImportHandleC* ImportListContextC::get_file_handle(const char* path, SuperClassIdent super_class_filter,
                                                   ClassIdentC class_filter)
{
  if (!m_list || !path)
    return nullptr;
  const char* name = ImportListC::file_part(path);
  // A path that ends in a separator has an empty name part, so nothing is matched rather than
  // comparing empty names.
  if (!*name)
    return nullptr;
  const int count = m_list->get_handle_count();
  for (int i = 0; i < count; ++i) {
    ImportHandleC* handle = m_list->get_handle(i);
    // Entries without an importable, such as entries whose handle has no importable, are skipped.
    ImportableBaseC* importable = handle ? handle->get_importable() : nullptr;
    if (!importable)
      continue;
    // SC_NONE and CID_NONE switch a filter off; otherwise the importable's identifier must be
    // equal.
    if (!(super_class_filter == SC_NONE) && !(importable->get_super_class_id() == super_class_filter))
      continue;
    if (!(class_filter == CID_NONE) && !(importable->get_class_id() == class_filter))
      continue;
    const char* file_name = importable->get_filename();
    // Only the name parts are compared, without regard to case, so "C:\img\Logo.PNG" finds an
    // entry whose file is "/data/logo.png".
    if (file_name && strcasecmp(ImportListC::file_part(file_name), name) == 0)
      return handle;
  }
  return nullptr;
}

bool ImportListContextC::can_show_message_boxes()
{
  return m_message_boxes;
}

int ImportListContextC::ask_reload_attributes(bool* remember)
{
  // The answer is never meant to be remembered, so the caller's flag is cleared whenever one is
  // passed.
  if (remember)
    *remember = false;
  return m_reload_answer;
}
