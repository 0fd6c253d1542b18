#pragma once
// DocumentWriterC: stores a document, the inverse of the player's loader. Top-level chunks,
// all of version 0x10001, in this order: 0x3000 the notes (only when there are any), 0x4000 the music file name, one 0x5000 per device
// driver, one 0x1000 per import entry (folders and files; parents and saved file references
// are entry numbers), and 0x2000 the composition.
//
// Ownership: writes what it is given and keeps nothing; it renumbers the import handles
// (set_id) to their entry numbers, which is what saved file references use.
// Failure: answers the writer's error code (WRITE_*), or WRITE_FAILED when an import entry
// that is not a folder has no importable (it could not be stored without shifting every
// later entry number).
#include <cstdint>
#include <string>
#include <vector>

class ChunkWriterC;
class CompositionC;
class DeviceSetC;
class ImportListC;
class ShowDocumentC;

static const uint32_t DOCUMENT_CHUNK_IMPORT = 0x1000;
static const uint32_t DOCUMENT_CHUNK_COMPOSITION = 0x2000;
static const uint32_t DOCUMENT_CHUNK_NOTES = 0x3000;
static const uint32_t DOCUMENT_CHUNK_MUSIC = 0x4000;
static const uint32_t DOCUMENT_CHUNK_DEVICE = 0x5000;
static const uint32_t DOCUMENT_CHUNK_EDITOR = 0x6000;
static const uint32_t DOCUMENT_CHUNK_VERSION = 0x10001;

class DocumentWriterC {
public:
  // Writes the chunks into an open writer (after its signature). Any part may be null.
  static int write(ChunkWriterC* writer, const std::string& music, DeviceSetC* devices, ImportListC* imports,
                   CompositionC* composition);
  static int write(ChunkWriterC* writer, ShowDocumentC& document);
  // The notes chunk alone (at most 65535 bytes are stored).
  static void write_notes(ChunkWriterC* writer, const std::string& notes);
  // The whole document, signature included, into memory.
  static int write_memory(ShowDocumentC& document, std::vector<uint8_t>& out);
  // The whole document into a file (written through a temporary name).
  static int write_file(ShowDocumentC& document, const std::string& file_name);
};
