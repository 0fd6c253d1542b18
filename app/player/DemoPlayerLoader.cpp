// The document loader of DemoPlayerC: reads a document's top-level chunks into the import
// list, the device set, the music file name and the composition, then resolves the file
// references saved as entry numbers.
#include "player/DemoPlayerC.h"

#include "composition/CompositionC.h"
#include "DeviceSetC.h"
#include "GraphicsDriverC.h"
#include "imports/ImportableBaseC.h"
#include "imports/ImportHandleC.h"
#include "imports/ImportListC.h"
#include "MessageBox.h"
#include "registry/ClassDescC.h"
#include "registry/WellKnownIds.h"
#include "stream/ChunkLoop.h"
#include "stream/ValueStream.h"

#include <cstdio>
#include <vector>

namespace {

// Top-level chunk ids that the document loop dispatches on; chunks with any other id are answered
// READ_OK without being read here.
const uint32_t DOC_IMPORT = 0x1000;
const uint32_t DOC_COMPOSITION = 0x2000;
const uint32_t DOC_MUSIC = 0x4000;
const uint32_t DOC_DEVICE = 0x5000;
const uint32_t DOC_VERSION = 0x10001;
// Import entries at this version or below carry no flags or parent fields.
const uint32_t IMPORT_VERSION_OLD = 0x10000;

// Gives at most 25 characters, so the 40-byte buffer always holds them with the terminator.
std::string class_words(const ClassIdentC& id)
{
  char text[40];
  std::snprintf(text, sizeof(text), " (0x%08x, 0x%08x)", id.a, id.b);
  return text;
}

// Creates an object of the class if the class exists and belongs to the expected family.
// `wrong_family` tells a caller that the class exists but is of another kind.
ObjectRootC* create_checked(ChunkReaderC* reader, const ClassIdentC& id, bool (*family)(int), bool& wrong_family)
{
  wrong_family = false;
  ClassRegistryC* registry = reader->get_registry();
  // A reader without a registry finds no class, so the caller reports "cannot be created" rather
  // than a wrong family.
  PluginClass::ClassDescC* descriptor = registry ? registry->find_class(id) : nullptr;
  if (!descriptor)
    return nullptr;
  if (!family(descriptor->get_class_type())) {
    wrong_family = true;
    return nullptr;
  }
  return descriptor->create_instance();
}

bool is_device_type(int type)
{
  return type == CLASS_TYPE_DEVICE_DRIVER;
}

// One import entry: a folder, or an importable created by its class and loaded. The entry's
// handle (null when it could not be made) is appended to `handles`, whose indices are the
// numbers that file references are saved as.
int load_import_entry(ChunkReaderC* reader, uint32_t version, ImportListC* import_list,
                      std::vector<ImportHandleC*>& handles)
{
  // For old-version entries, flags stay 0 and parent stays -1, so they are always read as
  // importables with no parent. Only the parent read's result is kept.
  int32_t flags = 0;
  int32_t parent = -1;
  int result = READ_OK;
  if (version > IMPORT_VERSION_OLD) {
    reader->read_i32(flags);
    result = reader->read_i32(parent);
  }
  ImportHandleC* handle = nullptr;
  // Bit 0 of the flags marks a folder, which stores only its name.
  if (result == READ_OK && version > IMPORT_VERSION_OLD && (flags & 1)) {
    std::string name;
    result = reader->read_string(name);
    if (result == READ_OK) {
      handle = import_list->add_folder(name.c_str(), 0);
      handle->set_parent(parent);
    }
  } else if (result == READ_OK) {
    ClassIdentC class_id;
    std::string class_name;
    read_value(reader, class_id);
    result = reader->read_string(class_name);
    if (result == READ_OK) {
      bool wrong_family = false;
      ObjectRootC* object = create_checked(reader, class_id, class_type_is_importable, wrong_family);
      if (object) {
        ImportableBaseC* importable = static_cast<ImportableBaseC*>(object);
        // The importable joins the list whatever its own load returns, and that return becomes the
        // entry's result.
        result = importable->load(reader);
        handle = import_list->add_importable(importable, 0);
        handle->set_parent(parent);
      } else {
        reader->add_error(("- Load File: Importable " + class_name + class_words(class_id) +
                           (wrong_family ? " is not an importer." : " cannot be created. Propably missing DLL."))
                              .c_str());
        // The class's stored data is not read; the entry's handle stays null.
        result = READ_SHORT;
      }
    }
  }
  // Pushed on every path, null included, so that each entry's index in handles equals its position
  // among the import chunks. Example: a folder, a failed importable and an image give [folder,
  // null, image], and a reference saved as 2 finds the image.
  handles.push_back(handle);
  return result;
}

// One device entry: the driver created by its class, its settings loaded, added to the set.
int load_device_entry(ChunkReaderC* reader, DeviceSetC* device_set)
{
  ClassIdentC class_id;
  std::string name;
  read_value(reader, class_id);
  // Any non-zero result from the name read ends the entry before a driver is created.
  if (int result = reader->read_string(name))
    return result;
  bool wrong_family = false;
  ObjectRootC* object = create_checked(reader, class_id, is_device_type, wrong_family);
  if (!object) {
    reader->add_error(("- Device driver: Device driver " + name + class_words(class_id) +
                       (wrong_family ? " is not a device driver." : " cannot be created. Propably missing DLL."))
                          .c_str());
    return READ_SHORT;
  }
  GraphicsDriverC* driver = static_cast<GraphicsDriverC*>(object);
  const int result = driver->load(reader);
  // The driver is added even when its settings fail to load; that result is returned.
  device_set->add_device(driver);
  return result;
}

} // namespace

int DemoPlayerC::load_from_memory(const void* data, int size)
{
  // Both are released before the arguments are checked, so a call with null data or a non-positive
  // size still drops the previous document. The device set is kept.
  release_object(m_import_list);
  release_object(m_composition);
  if (!data || size <= 0)
    return READ_NOT_OPEN;

  m_composition = new CompositionC();
  m_import_list = new ImportListC();

  ChunkReaderC reader(&m_registry);
  int opened = reader.open_memory(data, size, DOCUMENT_SIGNATURE, DOCUMENT_SIGNATURE_LENGTH);
  if (opened != READ_OK) {
    // The reader's own error, when set, wins over open_memory's return. Only READ_WRONG_SIGNATURE
    // picks the wrong-format text.
    int error = reader.get_error() ? reader.get_error() : opened;
    show_message_box("Load Error", error == READ_WRONG_SIGNATURE ? "File is in wrong format." : "Cannot open file for input.",
                     MESSAGE_BOX_ERROR);
    return error;
  }

  int result = load_document(&reader);
  // READ_NO_CHUNK from the document load counts as success, like READ_OK.
  if (result == READ_OK || result == READ_NO_CHUNK)
    return READ_OK;

  std::string text = "Loading file failed.\n\n";
  // Lists every error the reader collected, including those added by the entry loaders and by the
  // patching below.
  if (reader.get_error_count() > 0) {
    text += "Following error occured:\n";
    for (int i = 0; i < reader.get_error_count(); ++i) {
      text += reader.get_error_text(i);
      text += "\n";
    }
  }
  show_message_box("Load Error", text.c_str(), MESSAGE_BOX_ERROR);
  return result;
}

int DemoPlayerC::load_document(ChunkReaderC* reader)
{
  m_default_device_name = "OpenGL Device Driver";
  m_default_device_class = CID_OPENGL_DEVICE;
  // Progress starts at 0 and is then reported after each chunk as position over size. For example,
  // 3,000 of 12,000 bytes gives 0.25, and a size of 0 gives 0.
  if (m_progress_callback)
    m_progress_callback(m_progress_user, 0.0f);
  if (!m_composition)
    m_composition = new CompositionC();
  if (!m_import_list)
    m_import_list = new ImportListC();

  // This set is not released by load_from_memory. Devices from an earlier load remain, and new
  // device chunks add to them.
  if (!m_device_set)
    m_device_set = new DeviceSetC();

  std::vector<ImportHandleC*> handles;
  const int result = for_each_chunk(
      reader,
      [&](uint32_t id, uint32_t version) -> int {
        // Chunks newer than DOC_VERSION are answered READ_OK without being read by this loader.
        if (version > DOC_VERSION)
          return READ_OK;
        switch (id) {
        case DOC_IMPORT:
          return load_import_entry(reader, version, m_import_list, handles);
        case DOC_COMPOSITION:
          return m_composition->load(reader);
        case DOC_MUSIC:
          return reader->read_string(m_music_file);
        case DOC_DEVICE:
          return load_device_entry(reader, m_device_set);
        default:
          return READ_OK;
        }
      },
      [&]() {
        if (m_progress_callback) {
          const int size = reader->get_size();
          const float read = size > 0 ? static_cast<float>(reader->get_position()) / static_cast<float>(size) : 0.0f;
          m_progress_callback(m_progress_user, read);
        }
      });
  if (result != READ_OK)
    return result;

  // Saved file references are resolved only after every import entry is in handles. A negative or
  // too large index, a null slot, or a failed entry's null handle leaves the slot as it was. Each
  // of these adds an error but does not change the returned result.
  for (int i = 0; i < reader->get_file_patch_count(); ++i) {
    int index = reader->get_file_patch_index(i);
    ImportHandleC** slot = reader->get_file_patch_slot(i);
    if (slot && index >= 0 && index < static_cast<int>(handles.size()) && handles[index])
      *slot = handles[index];
    else
      reader->add_error("Load Doc: FileHandle patching failed.");
  }

  // If the set has no graphics device, an OpenGL device is created and added so that the player
  // still has one. The load still returns READ_NOT_OPEN, which makes load_from_memory show the
  // collected errors.
  if (m_device_set->get_device(SC_GRAPHICS_DEVICE))
    return READ_OK;

  ObjectRootC* object = m_registry.create_object(CID_OPENGL_DEVICE);
  show_message_box("Load Error", "No default device driver.", MESSAGE_BOX_ERROR);
  if (object)
    m_device_set->add_device(static_cast<GraphicsDriverC*>(object));
  else
    reader->add_error("Load Doc: Could not initialise graphics device.");
  return READ_NOT_OPEN;
}
