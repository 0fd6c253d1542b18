/*
 * Gives image importables the SC_IMAGE super class identifier.
 */
#include "ImageImportableC.h"

#include "WellKnownIds.h"

SuperClassIdent ImageImportableC::get_super_class_id()
{
  return SC_IMAGE;
}
