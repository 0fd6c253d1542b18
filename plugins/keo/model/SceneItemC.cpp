/*
 * Base scene item: names, parent name, kind code, lazily created custom-attribute gizmo, released
 * helper objects and an unowned child list. save writes the names chunk first, then the attributes
 * (when present), then the child ids, and load reads them back. The child ids are kept for later
 * resolution instead of pointers. get_world_position walks parents by name through the given
 * roots.
 */
#include "model/SceneItemC.h"

#include "format/KeoChunks.h"
#include "gizmos/CAGizmoC.h"
#include "params/ParameterC.h"
#include "persist/ObjectRootC.h"
#include "stream/ChunkReaderC.h"
#include "stream/ChunkWriterC.h"

#include <strings.h>

static const uint32_t CHUNK_NAMES = 0x1000;
static const uint32_t CHUNK_ATTRIBUTES = 0x2000;
static const uint32_t CHUNK_CHILDREN = 0x3000;
// Names are cut to this length when written.
static const size_t MAX_NAME_LENGTH = 255;
// Parent chains longer than this come only from damaged files (a name naming itself).
static const int MAX_PARENT_CHAIN = 1024;

SceneItemC::SceneItemC() {}

// Children are not deleted here; only the helper objects and the gizmo are released.
SceneItemC::~SceneItemC()
{
  for (ObjectRootC*& object : m_owned)
    release_object(object);
  release_object(m_ca_gizmo);
}

void SceneItemC::add_owned_object(ObjectRootC* object)
{
  if (object)
    m_owned.push_back(object);
}

int SceneItemC::get_owned_object_count()
{
  return static_cast<int>(m_owned.size());
}

ObjectRootC* SceneItemC::get_owned_object(int index)
{
  return index >= 0 && index < get_owned_object_count() ? m_owned[static_cast<size_t>(index)] : nullptr;
}

void SceneItemC::remove_owned_object(int index)
{
  if (index < 0 || index >= get_owned_object_count())
    return;
  // Released before erasing, while the pointer is still in the list.
  release_object(m_owned[static_cast<size_t>(index)]);
  m_owned.erase(m_owned.begin() + index);
}

void SceneItemC::add_custom_attribute(ParameterC* parameter)
{
  if (!parameter)
    return;
  // The gizmo takes the item's name as it is now; a later set_name does not rename it.
  if (!m_ca_gizmo)
    m_ca_gizmo = new CAGizmoC(m_name.c_str());
  m_ca_gizmo->add_parameter(parameter);
}

int SceneItemC::get_custom_attribute_count()
{
  return m_ca_gizmo ? m_ca_gizmo->get_parameter_count() : 0;
}

ParameterC* SceneItemC::get_custom_attribute(int index)
{
  return m_ca_gizmo ? m_ca_gizmo->get_parameter(index) : nullptr;
}

void SceneItemC::remove_custom_attribute(int index)
{
  // Null covers both a missing gizmo and an out-of-range index.
  ParameterC* parameter = get_custom_attribute(index);
  if (!parameter)
    return;
  m_ca_gizmo->remove_parameter(index);
  // The parameter is released only after the gizmo has let go of it.
  parameter->release();
}

int SceneItemC::find_custom_attribute(const char* name)
{
  if (!name)
    return -1;
  // With duplicate names, the first match wins.
  for (int i = 0; i < get_custom_attribute_count(); ++i) {
    ParameterC* parameter = get_custom_attribute(i);
    if (parameter && strcasecmp(parameter->get_name(), name) == 0)
      return i;
  }
  return -1;
}

void SceneItemC::add_child(SceneItemC* child)
{
  // Null is ignored; the same child may be added twice.
  if (child)
    m_children.push_back(child);
}

int SceneItemC::get_child_count()
{
  // The count is truncated to 16 bits, matching the stored count; for example, 65,537 children
  // answer 1.
  return static_cast<int>(static_cast<uint16_t>(m_children.size()));
}

SceneItemC* SceneItemC::get_child(int index)
{
  // Bounds-checked against the full list, not the truncated count.
  return index >= 0 && index < static_cast<int>(m_children.size()) ? m_children[static_cast<size_t>(index)] : nullptr;
}

void SceneItemC::remove_child(int index)
{
  if (index >= 0 && index < static_cast<int>(m_children.size()))
    m_children.erase(m_children.begin() + index);
}

CAGizmoC* SceneItemC::get_ca_gizmo()
{
  return m_ca_gizmo;
}

void SceneItemC::set_ca_gizmo(CAGizmoC* gizmo)
{
  m_ca_gizmo = gizmo;
}

void SceneItemC::set_name(const char* name)
{
  // Null is stored as an empty name.
  m_name = name ? name : "";
}

const char* SceneItemC::get_name()
{
  return m_name.c_str();
}

void SceneItemC::set_parent_name(const char* name)
{
  m_parent_name = name ? name : "";
}

const char* SceneItemC::get_parent_name()
{
  return m_parent_name.c_str();
}

void SceneItemC::set_matrix(const Affine3C& matrix)
{
  m_matrix = matrix;
}

const Affine3C& SceneItemC::get_matrix()
{
  return m_matrix;
}

SceneItemC* SceneItemC::find_by_name(SceneItemC* root, const char* name)
{
  if (!root || !name)
    return nullptr;
  // Exact, case-sensitive comparison, unlike find_custom_attribute.
  if (root->m_name == name)
    return root;
  for (SceneItemC* child : root->m_children) {
    if (SceneItemC* found = find_by_name(child, name))
      return found;
  }
  return nullptr;
}

Vec3C SceneItemC::get_world_position(int time, const std::vector<SceneItemC*>& roots)
{
  Vec3C position = get_own_position(time);
  SceneItemC* item = this;
  // The walk stops at an empty parent name, at a name that no root holds, or after
  // MAX_PARENT_CHAIN steps. For example, A with own position (1,0,0) under root B with (0,2,0)
  // gives (1,2,0).
  for (int step = 0; step < MAX_PARENT_CHAIN && !item->m_parent_name.empty(); ++step) {
    SceneItemC* parent = nullptr;
    for (SceneItemC* root : roots) {
      // The first root whose subtree holds the name wins.
      if ((parent = find_by_name(root, item->m_parent_name.c_str())))
        break;
    }
    if (!parent)
      break;
    position = position + parent->get_own_position(time);
    item = parent;
  }
  return position;
}

// The base answers zero; subclasses override this to give a real position.
Vec3C SceneItemC::get_own_position(int)
{
  return Vec3C();
}

uint8_t SceneItemC::get_object_kind()
{
  return m_object_kind;
}

void SceneItemC::set_object_kind(uint8_t kind)
{
  m_object_kind = kind;
}

void SceneItemC::set_id(int32_t id)
{
  m_id = id;
}

int32_t SceneItemC::get_id()
{
  return m_id;
}

int SceneItemC::save(ChunkWriterC* writer)
{
  writer->begin_chunk(CHUNK_NAMES, 2);
  writer->write_string(m_name, MAX_NAME_LENGTH);
  writer->write_string(m_parent_name, MAX_NAME_LENGTH);
  writer->write_u8(m_object_kind);
  writer->end_chunk();
  if (m_ca_gizmo) {
    writer->begin_chunk(CHUNK_ATTRIBUTES, 2);
    m_ca_gizmo->save(writer);
    writer->end_chunk();
  }
  writer->begin_chunk(CHUNK_CHILDREN, 2);
  // Only the first 65,535 children are written, matching get_child_count.
  const uint16_t count = static_cast<uint16_t>(m_children.size());
  writer->write_u16(count);
  for (uint16_t i = 0; i < count; ++i)
    writer->write_i32(m_children[i] ? m_children[i]->get_id() : -1);
  writer->end_chunk();
  return writer->get_error();
}

int SceneItemC::load(ChunkReaderC* reader)
{
  return for_each_chunk(reader, [&](uint32_t id, uint32_t version) -> int {
    if (id == CHUNK_NAMES && (version == 1 || version == 2)) {
      std::string name, parent;
      int result = reader->read_string(name);
      if (result == 0)
        result = reader->read_string(parent);
      // A version 1 record has no kind byte, so the current kind stays.
      uint8_t kind = m_object_kind;
      if (result == 0 && version == 2)
        result = reader->read_u8(kind);
      if (result)
        return result;
      // The names are committed only after every read has succeeded.
      m_name = name;
      m_parent_name = parent;
      m_object_kind = kind;
      return 0;
    }
    if (id == CHUNK_ATTRIBUTES && version == 2) {
      if (!m_ca_gizmo)
        m_ca_gizmo = new CAGizmoC(m_name.c_str());
      return m_ca_gizmo->load(reader);
    }
    if (id == CHUNK_CHILDREN && version == 2) {
      uint16_t count = 0;
      int result = reader->read_u16(count);
      if (result)
        return result;
      // Each children chunk replaces the ids from any earlier one; the ids are turned into
      // pointers elsewhere.
      m_loaded_child_ids.clear();
      for (uint16_t i = 0; i < count; ++i) {
        int32_t child = -1;
        if ((result = reader->read_i32(child)))
          return result;
        m_loaded_child_ids.push_back(child);
      }
      return 0;
    }
    // Unknown chunks and unknown versions are skipped.
    return 0;
  });
}

void SceneItemC::finish_loading() {}

int SceneItemC::get_reserved()
{
  return 0;
}
