/*
 * A parameter that refers to an imported file through an import handle, limited by family and
 * class filters, with a time offset and scale applied to the file's time. Without animation keys,
 * the static handle and timing fields answer every query; with keys, each query reads the file key
 * in effect at the asked time. On save the handle is written as its id. On load only a patch
 * request is queued, so m_file stays null until the reader resolves it.
 */
#include "params/FileParameterC.h"

#include "anim/AnimControllerC.h"
#include "anim/AnimFileKeyC.h"
#include "contracts/GizmoBaseC.h"
#include "imports/ImportableBaseC.h"
#include "imports/ImportHandleC.h"
#include "math/Saturate.h"
#include "registry/WellKnownIds.h"
#include "stream/ChunkReaderC.h"
#include "stream/ChunkWriterC.h"
#include "stream/ValueStream.h"

#include <cmath>

namespace {

// All three chunks are written and read as version 1.
const uint32_t CHUNK_HANDLE = 0x8000;
const uint32_t CHUNK_TIMING = 0x8001;
const uint32_t CHUNK_CONTROLLER = 0x8002;

} // namespace

FileParameterC::FileParameterC()
    : ParameterC(nullptr, "", 0, 0, false, CTRL_KIND_FILE), m_file(nullptr), m_super_class_filter(SC_NONE),
      m_class_filter(CID_NONE), m_time_offset(0), m_time_scale(1.0f)
{
  m_flags |= PARAM_FILEREF;
}

FileParameterC::FileParameterC(GizmoBaseC* parent, const char* name, SuperClassIdent super_class_filter,
                               ClassIdentC class_filter, int id, uint32_t style, bool animatable)
    : ParameterC(parent, name, id, style, animatable, CTRL_KIND_FILE), m_file(nullptr),
      m_super_class_filter(super_class_filter), m_class_filter(class_filter), m_time_offset(0), m_time_scale(1.0f)
{
  m_flags |= PARAM_FILEREF;
}

FileParameterC::FileParameterC(DataObjectC* source)
    : ParameterC(source), m_file(nullptr), m_super_class_filter(SC_NONE), m_class_filter(CID_NONE), m_time_offset(0),
      m_time_scale(1.0f)
{
  m_flags |= PARAM_FILEREF;
}

ObjectRootC* FileParameterC::create()
{
  return new FileParameterC();
}

DataObjectC* FileParameterC::create(DataObjectC* source)
{
  return new FileParameterC(source);
}

// Shared by copy and restore. The handle pointer is copied, not the importable, so both parameters
// refer to the same entry.
void FileParameterC::copy_file_fields(FileParameterC* source)
{
  copy_common(source);
  m_file = source->m_file;
  m_super_class_filter = source->m_super_class_filter;
  m_class_filter = source->m_class_filter;
  m_time_offset = source->m_time_offset;
  m_time_scale = source->m_time_scale;
}

int FileParameterC::copy(DataObjectC* other)
{
  FileParameterC* source = static_cast<FileParameterC*>(other);
  if (!source || source == this || source->get_type() != get_type())
    return 0;
  copy_file_fields(source);
  // The keys are copied too, so that a duplicate of an animated file parameter keeps them.
  if (m_controller && source->m_controller)
    m_controller->copy(source->m_controller);
  return 0;
}

int FileParameterC::restore(DataObjectC* other)
{
  FileParameterC* source = static_cast<FileParameterC*>(other);
  if (!source || source == this || source->get_type() != get_type())
    return 0;
  // Unlike copy, restore leaves the controller's keys as they are.
  copy_file_fields(source);
  return 0;
}

int FileParameterC::save(ChunkWriterC* writer)
{
  save_base(writer, false);
  // The controller chunk is written only when it holds keys.
  if (m_controller && m_controller->get_key_count() > 0) {
    writer->begin_chunk(CHUNK_CONTROLLER, 1);
    m_controller->save(writer);
    writer->end_chunk();
  }
  // Handle and timing chunks are written only with a static handle. Without one, the static offset
  // and scale are not stored, and a fresh parameter loads with 0 and 1.
  if (m_file) {
    writer->begin_chunk(CHUNK_HANDLE, 1);
    // The handle's id is stored here; load hands it to add_file_patch as the index to resolve.
    writer->write_u32(static_cast<uint32_t>(m_file->get_id()));
    write_value(writer, m_super_class_filter);
    write_value(writer, m_class_filter);
    writer->end_chunk();
    writer->begin_chunk(CHUNK_TIMING, 1);
    writer->write_i32(m_time_offset);
    writer->write_f32(m_time_scale);
    writer->end_chunk();
  }
  return writer->get_error();
}

int FileParameterC::load(ChunkReaderC* reader)
{
  return load_loop(reader, false, [&](uint32_t id, uint32_t version) {
    // Every chunk with a version other than 1 is ignored by answering 0.
    if (version != 1)
      return 0;
    if (id == CHUNK_CONTROLLER)
      return m_controller ? m_controller->load(reader) : 0;
    if (id == CHUNK_HANDLE) {
      uint32_t index = 0;
      SuperClassIdent super_class;
      ClassIdentC class_id;
      reader->read_u32(index);
      read_value(reader, super_class);
      // The filters and the patch are applied only when the class-id read succeeds.
      if (int result = read_value(reader, class_id))
        return result;
      m_super_class_filter = super_class;
      m_class_filter = class_id;
      // The handle is filled in once the whole document (and its import list) is read.
      m_file = nullptr;
      // The reader is given the address of m_file to fill in later, so this parameter must not
      // move before then.
      reader->add_file_patch(&m_file, static_cast<int>(index));
      return 0;
    }
    if (id == CHUNK_TIMING) {
      int32_t offset = 0;
      float scale = 1.0f;
      reader->read_i32(offset);
      // The timing fields change only when the scale read succeeds.
      if (int result = reader->read_f32(scale))
        return result;
      m_time_offset = offset;
      m_time_scale = scale;
    }
    return 0;
  });
}

int FileParameterC::get_type()
{
  return PARAM_TYPE_FILE;
}

void FileParameterC::set_increment(float) {}

float FileParameterC::get_increment()
{
  // The increment is fixed at 1, the setter ignores its argument, and a file value has no min or
  // max range.
  return 1.0f;
}

bool FileParameterC::get_min_max(float*, float*)
{
  return false;
}

// A null handle, or a handle without an importable, is rejected. SC_NONE and CID_NONE accept any
// family or class.
bool FileParameterC::accepts(ImportHandleC* file)
{
  if (!file)
    return false;
  ImportableBaseC* importable = file->get_importable();
  if (!importable)
    return false;
  if (m_class_filter != CID_NONE && m_class_filter != importable->get_class_id())
    return false;
  if (m_super_class_filter != SC_NONE && m_super_class_filter != importable->get_super_class_id())
    return false;
  return true;
}

AnimFileKeyC* FileParameterC::key_at(int time)
{
  // Reuses the key at exactly this time or adds one, and answers null when that key is not a file
  // key. Callers must already have checked that m_controller is not null.
  AnimKeyC* key = m_controller->find_key(time);
  if (!key)
    key = m_controller->add_key(time);
  return key && key->get_key_class() == KEY_CLASS_FILE ? static_cast<AnimFileKeyC*>(key) : nullptr;
}

int FileParameterC::set_file(int time, ImportHandleC* file)
{
  // A rejected handle clears the parameter instead of keeping the old file.
  if (!accepts(file))
    file = nullptr;
  m_file = file;
  // The static field is set even when animated. The key at this time then gets the same handle
  // inside EditBracket scopes for the controller and the key, and prepare runs after the key scope
  // closes.
  if (is_animated() && m_controller) {
    EditBracket controller_bracket(m_controller, m_undo);
    if (AnimFileKeyC* key = key_at(time)) {
      EditBracket key_bracket(key, m_undo);
      key->set_file(file);
    }
    m_controller->prepare();
  }
  return notify(time);
}

void FileParameterC::get_file_and_time(int time, ImportHandleC** file, int* file_time)
{
  // With keys, the controller answers both the handle and the file time. Otherwise the file time
  // is time plus offset, passed through AnimFileKeyC::scaled_time with the static scale.
  if (has_animated_keys()) {
    m_controller->get_file_value(time, file, file_time);
    return;
  }
  if (file)
    *file = m_file;
  if (file_time)
    *file_time = AnimFileKeyC::scaled_time(static_cast<long long>(time) + m_time_offset, m_time_scale);
}

ImportHandleC* FileParameterC::get_file(int time)
{
  if (has_animated_keys()) {
    ImportHandleC* file = nullptr;
    m_controller->get_file_value(time, &file, nullptr);
    return file;
  }
  return m_file;
}

SuperClassIdent FileParameterC::get_super_class_filter()
{
  return m_super_class_filter;
}

ClassIdentC FileParameterC::get_class_filter()
{
  return m_class_filter;
}

void FileParameterC::set_super_class_filter(SuperClassIdent filter)
{
  m_super_class_filter = filter;
}

void FileParameterC::set_class_filter(ClassIdentC filter)
{
  m_class_filter = filter;
}

// Shared by set_time_offset and set_time_scale. When animated, the key at this time (found or
// added) gets the change; otherwise the static field does. Unlike set_file, the static field is
// left unchanged in the animated case.
template <class KeyEdit, class StaticEdit>
int FileParameterC::edit_timing(int time, KeyEdit edit_key, StaticEdit edit_static)
{
  if (is_animated() && m_controller) {
    EditBracket controller_bracket(m_controller, m_undo);
    if (AnimFileKeyC* key = key_at(time)) {
      EditBracket key_bracket(key, m_undo);
      edit_key(key);
    }
    m_controller->prepare();
  } else {
    edit_static();
  }
  return notify(time);
}

int FileParameterC::set_time_offset(int time, int offset)
{
  return edit_timing(
      time, [offset](AnimFileKeyC* key) { key->set_time_offset(offset); }, [&] { m_time_offset = offset; });
}

int FileParameterC::set_time_scale(int time, float scale)
{
  return edit_timing(
      time, [scale](AnimFileKeyC* key) { key->set_time_scale(scale); }, [&] { m_time_scale = scale; });
}

// Finds the key in effect at a time, assuming the keys are in time order. For keys at 0, 10 and
// 20, time 15 gives the key at 10, time -5 gives the key at 0, and time 25 gives the key at 20.
AnimFileKeyC* FileParameterC::lookup_key(int time)
{
  if (!has_animated_keys())
    return nullptr;
  int count = m_controller->get_key_count();
  AnimKeyC* key = nullptr;
  if (m_controller->get_key(0)->get_time() >= time) {
    key = m_controller->get_key(0);
  } else if (time >= m_controller->get_key(count - 1)->get_time()) {
    key = m_controller->get_key(count - 1);
  } else {
    for (int i = 1; i < count; ++i) {
      if (m_controller->get_key(i)->get_time() > time) {
        key = m_controller->get_key(i - 1);
        break;
      }
    }
  }
  return key && key->get_key_class() == KEY_CLASS_FILE ? static_cast<AnimFileKeyC*>(key) : nullptr;
}

int FileParameterC::get_time_offset(int time)
{
  AnimFileKeyC* key = lookup_key(time);
  // The static offset is used only when there are no keys or the chosen key is not a file key.
  return key ? key->get_time_offset() : m_time_offset;
}

float FileParameterC::get_time_scale(int time)
{
  AnimFileKeyC* key = lookup_key(time);
  return key ? key->get_time_scale() : m_time_scale;
}

// Duration in the parameter's time is the file's length divided by the scale. For example, 100
// ticks gives 50 at scale 2 and 200 at scale 0.5.
int FileParameterC::get_duration(int time, TimeBaseC* time_base)
{
  ImportHandleC* file = m_file;
  float scale = m_time_scale;
  if (has_animated_keys()) {
    AnimFileKeyC* key = lookup_key(time);
    if (!key)
      return -1;
    file = key->get_file();
    scale = key->get_time_scale();
  }
  // A missing key, handle or importable gives -1.
  ImportableBaseC* importable = file ? file->get_importable() : nullptr;
  if (!importable)
    return -1;
  // A zero scale freezes the file's time: it never ends.
  return saturate_to_int(static_cast<double>(importable->get_duration(time_base)) / static_cast<double>(scale));
}

float FileParameterC::get_start_label(int time, TimeBaseC* time_base)
{
  // The key is chosen as in lookup_key. With keys but no file key in effect, or with no
  // importable, the label is 0.
  ImportHandleC* file = has_animated_keys() ? (lookup_key(time) ? lookup_key(time)->get_file() : nullptr) : m_file;
  ImportableBaseC* importable = file ? file->get_importable() : nullptr;
  return importable ? importable->get_start_label(time_base) : 0.0f;
}

float FileParameterC::get_end_label(int time, TimeBaseC* time_base)
{
  ImportHandleC* file = has_animated_keys() ? (lookup_key(time) ? lookup_key(time)->get_file() : nullptr) : m_file;
  ImportableBaseC* importable = file ? file->get_importable() : nullptr;
  return importable ? importable->get_end_label(time_base) : 0.0f;
}

int FileParameterC::notify_file_update(ImportHandleC* file)
{
  // With keys, only the first key that uses the handle is reported, through the parent's
  // update_notify at that key's time. Without keys, a matching static handle notifies at time 0,
  // and a null file never matches.
  if (has_animated_keys()) {
    for (int i = 0; i < m_controller->get_key_count(); ++i) {
      AnimKeyC* key = m_controller->get_key(i);
      if (key->get_key_class() == KEY_CLASS_FILE && static_cast<AnimFileKeyC*>(key)->get_file() == file)
        return m_parent ? m_parent->update_notify(m_id, key->get_time()) : 0;
    }
    return 0;
  }
  if (file && file == m_file)
    return notify(0);
  return 0;
}

void FileParameterC::count_file_references()
{
  // Adds one reference per keyed use, so a handle used by three keys gets three. A static handle
  // counts once, and only when there are no keys.
  if (has_animated_keys()) {
    for (int i = 0; i < m_controller->get_key_count(); ++i) {
      AnimKeyC* key = m_controller->get_key(i);
      if (key->get_key_class() != KEY_CLASS_FILE)
        continue;
      if (ImportHandleC* file = static_cast<AnimFileKeyC*>(key)->get_file())
        file->add_reference();
    }
    return;
  }
  if (m_file)
    m_file->add_reference();
}
