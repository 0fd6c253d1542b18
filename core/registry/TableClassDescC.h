#pragma once
// TableClassDescC<T>: a class descriptor whose answers are data. The table holds what
// every operation of PluginClass::ClassDescC answers; create_instance makes a new T (owned
// by the caller). The program's built-in descriptors are static objects of this kind.
#include "registry/ClassDescC.h"

// What a descriptor answers. Unused entries of the two lists are left out of the counts.
struct ClassDescTable {
  static const int MAX_EXTENSIONS = 4;
  static const int MAX_REQUIRED_DEVICES = 2;

  int class_type;
  ClassIdentC class_id;
  SuperClassIdent super_class;
  const char* name;
  const char* description;
  const char* author;
  const char* notice;
  const char* url;
  const char* help_filename;
  int extension_count;
  const char* extensions[MAX_EXTENSIONS];
  int required_device_count;
  ClassIdentC required_devices[MAX_REQUIRED_DEVICES];
};

template <class T>
class TableClassDescC : public PluginClass::ClassDescC {
public:
  explicit TableClassDescC(const ClassDescTable& table) : m_table(table) {}

  ObjectRootC* create_instance() override { return new T(); }
  int get_class_type() override { return m_table.class_type; }
  ClassIdentC get_class_id() override { return m_table.class_id; }
  SuperClassIdent get_super_class_id() override { return m_table.super_class; }
  const char* get_name() override { return m_table.name; }
  const char* get_description() override { return m_table.description; }
  const char* get_author() override { return m_table.author; }
  const char* get_notice() override { return m_table.notice; }
  const char* get_url() override { return m_table.url; }
  const char* get_help_filename() override { return m_table.help_filename; }
  int get_extension_count() override { return m_table.extension_count; }
  // Null for an index out of range.
  const char* get_extension(int index) override
  {
    return index >= 0 && index < m_table.extension_count ? m_table.extensions[index] : nullptr;
  }
  int get_required_device_count() override { return m_table.required_device_count; }
  // The no-class identifier (0, 0) for an index out of range.
  const ClassIdentC& get_required_device(int index) override
  {
    return index >= 0 && index < m_table.required_device_count ? m_table.required_devices[index] : m_none;
  }

private:
  ClassDescTable m_table;
  ClassIdentC m_none;
};
