/*
 * Default facet behaviour: no settings, no interfaces, save and load that store nothing, and a
 * plainly stored state word.
 */
#include "DeviceFacetC.h"

bool DeviceFacetC::has_settings()
{
  return false;
}

int DeviceFacetC::get_state()
{
  return m_state;
}

void DeviceFacetC::set_state(int state)
{
  m_state = state;
}

DeviceFacetC* DeviceFacetC::get_interface(SuperClassIdent)
{
  return nullptr;
}

int DeviceFacetC::save(ChunkWriterC*)
{
  return 0;
}

int DeviceFacetC::load(ChunkReaderC*)
{
  return 0;
}
