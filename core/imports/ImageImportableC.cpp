/*
 * Gives image importables the SC_IMAGE super-class id.
 */
#include "imports/ImageImportableC.h"

#include "registry/WellKnownIds.h"

SuperClassIdent ImageImportableC::get_super_class_id()
{
  return SC_IMAGE;
}
