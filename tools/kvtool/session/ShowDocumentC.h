#pragma once
// ShowDocumentC: a document held in memory by kvtool: the composition, the import list,
// the device drivers, the music file name and the notes, as the loader reads them and the
// writer stores them.
//
// Ownership: owns all three objects; clear() and the destructor release the composition
// and the import list first, then the device set (which releases its drivers).
#include <string>

class CompositionC;
class DeviceSetC;
class ImportListC;

class ShowDocumentC {
public:
  ShowDocumentC();
  ~ShowDocumentC();
  ShowDocumentC(const ShowDocumentC&) = delete;
  ShowDocumentC& operator=(const ShowDocumentC&) = delete;

  void clear();

  CompositionC* m_composition;
  ImportListC* m_imports;
  DeviceSetC* m_devices;
  std::string m_music;
  // Notes about the show (chunk 0x3000; the player skips them).
  std::string m_notes;
};
