/*
 * Serialises a document into a ChunkWriterC as a flat sequence of top-level chunks: notes, music
 * name, one per device driver, one per import entry, then the composition. The document overload
 * adds the notes chunk and delegates to the part-wise write(). write_memory and write_file open
 * the writer with the document signature, run write() and hand back its result. The import handles
 * are renumbered before any chunk that saves file references, so those references are stored as
 * entry numbers.
 */
#include "session/DocumentWriterC.h"

#include "composition/CompositionC.h"
#include "DeviceSetC.h"
#include "GraphicsDriverC.h"
#include "imports/ImportableBaseC.h"
#include "imports/ImportHandleC.h"
#include "imports/ImportListC.h"
#include "session/ShowDocumentC.h"
#include "stream/ChunkReaderC.h"
#include "stream/ChunkWriterC.h"
#include "stream/ValueStream.h"

namespace {
// The length cap passed to write_string for music, class and folder names.
const size_t MAX_STORED_NAME = 255;
// A stored string's length is 16 bits.
const size_t MAX_STORED_NOTES = 65535;
}

int DocumentWriterC::write(ChunkWriterC* writer, ShowDocumentC& document)
{
  // An empty notes string writes no chunk at all.
  if (!document.m_notes.empty())
    write_notes(writer, document.m_notes);
  return write(writer, document.m_music, document.m_devices, document.m_imports, document.m_composition);
}

int DocumentWriterC::write(ChunkWriterC* writer, const std::string& music, DeviceSetC* devices, ImportListC* imports,
                           CompositionC* composition)
{
  // The music chunk is always written, even when the name is empty.
  writer->begin_chunk(DOCUMENT_CHUNK_MUSIC, DOCUMENT_CHUNK_VERSION);
  writer->write_string(music, MAX_STORED_NAME);
  writer->end_chunk();

  if (devices) {
    for (int i = 0; i < devices->get_device_count(); ++i) {
      GraphicsDriverC* device = devices->get_device_at(i);
      if (!device)
        continue;
      // Each device chunk holds its class id and class name, followed by whatever the device's own
      // save() writes.
      writer->begin_chunk(DOCUMENT_CHUNK_DEVICE, DOCUMENT_CHUNK_VERSION);
      write_value(writer, device->get_class_id());
      const char* name = device->get_class_name();
      writer->write_string(std::string(name ? name : ""), MAX_STORED_NAME);
      device->save(writer);
      writer->end_chunk();
    }
  }

  if (imports) {
    // Saved file references are handle ids: make them the entry numbers first.
    for (int i = 0; i < imports->get_handle_count(); ++i)
      imports->get_handle(i)->set_id(i);
    for (int i = 0; i < imports->get_handle_count(); ++i) {
      ImportHandleC* handle = imports->get_handle(i);
      const bool folder = (handle->get_flags() & IMPORT_FLAG_FOLDER) != 0;
      ImportableBaseC* importable = handle->get_importable();
      // An entry that is neither a folder nor loaded stops the write with WRITE_FAILED before its
      // chunk begins.
      if (!folder && !importable)
        return WRITE_FAILED;
      writer->begin_chunk(DOCUMENT_CHUNK_IMPORT, DOCUMENT_CHUNK_VERSION);
      // Of the handle's flags, only the folder bit is stored.
      writer->write_i32(folder ? IMPORT_FLAG_FOLDER : 0);
      writer->write_i32(handle->get_parent());
      if (folder) {
        writer->write_string(std::string(handle->get_name() ? handle->get_name() : ""), MAX_STORED_NAME);
      } else {
        write_value(writer, importable->get_class_id());
        const char* class_name = importable->get_class_name();
        writer->write_string(std::string(class_name ? class_name : ""), MAX_STORED_NAME);
        importable->save(writer);
      }
      writer->end_chunk();
    }
  }

  if (composition) {
    // The composition comes after the renumbering loop, so the file references it saves are entry
    // numbers.
    writer->begin_chunk(DOCUMENT_CHUNK_COMPOSITION, DOCUMENT_CHUNK_VERSION);
    composition->save(writer);
    writer->end_chunk();
  }
  // Errors from the individual chunk writes surface only here, through the writer's error code.
  return writer->get_error();
}

void DocumentWriterC::write_notes(ChunkWriterC* writer, const std::string& notes)
{
  writer->begin_chunk(DOCUMENT_CHUNK_NOTES, DOCUMENT_CHUNK_VERSION);
  writer->write_string(notes, MAX_STORED_NOTES);
  writer->end_chunk();
}

int DocumentWriterC::write_memory(ShowDocumentC& document, std::vector<uint8_t>& out)
{
  ChunkWriterC writer;
  writer.open_memory(DOCUMENT_SIGNATURE, DOCUMENT_SIGNATURE_LENGTH);
  int result = write(&writer, document);
  // `out` is replaced only on success; otherwise it keeps its earlier contents.
  if (result == WRITE_OK)
    out = writer.get_data();
  writer.close();
  return result;
}

int DocumentWriterC::write_file(ShowDocumentC& document, const std::string& file_name)
{
  ChunkWriterC writer;
  int result = writer.open_file(file_name.c_str(), DOCUMENT_SIGNATURE, DOCUMENT_SIGNATURE_LENGTH);
  // When the file cannot be opened, nothing is written.
  if (result != WRITE_OK)
    return result;
  result = write(&writer, document);
  if (result != WRITE_OK)
    return result;   // close() is what writes the file: a failed document never lands
  return writer.close();
}
