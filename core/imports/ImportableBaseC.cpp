/*
 * Default behaviour for importables: loading and empty creation fail, settings editing reports
 * success without doing anything, and there are no reference files.
 */
#include "imports/ImportableBaseC.h"

#include <cstring>

bool ImportableBaseC::load_file(const char*, ImportContextC*)
{
  return false;
}

bool ImportableBaseC::create_empty(ImportContextC*)
{
  return false;
}

bool ImportableBaseC::edit_settings(void*, void*, void*)
{
  return true;
}

bool ImportableBaseC::can_create_empty()
{
  return false;
}

void ImportableBaseC::editor_notify(void*, void*, void*, int) {}

int ImportableBaseC::get_reference_file_count()
{
  return 0;
}

ImportHandleC* ImportableBaseC::get_reference_file(int)
{
  return nullptr;
}

// One null file name never equals a real one, and two null names count as equal. Otherwise the
// class must match and the names must match exactly, including case.
bool ImportableBaseC::equals(ImportableBaseC* other)
{
  if (!other)
    return false;
  if (get_class_id() != other->get_class_id())
    return false;
  const char* a = get_filename();
  const char* b = other->get_filename();
  if (!a || !b)
    return a == b;
  return std::strcmp(a, b) == 0;
}
