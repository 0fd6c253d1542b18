/*
 * Starts a document with null pointers; clear(), which the destructor also runs, hands the
 * composition and import list to release_object, deletes the device set and empties both texts.
 */
#include "session/ShowDocumentC.h"

#include "composition/CompositionC.h"
#include "DeviceSetC.h"
#include "imports/ImportListC.h"

ShowDocumentC::ShowDocumentC() : m_composition(nullptr), m_imports(nullptr), m_devices(nullptr) {}

ShowDocumentC::~ShowDocumentC()
{
  clear();
}

void ShowDocumentC::clear()
{
  release_object(m_composition);
  release_object(m_imports);
  delete m_devices;
  m_devices = nullptr;
  m_music.clear();
  m_notes.clear();
}
