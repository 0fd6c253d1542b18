#pragma once
// FileParameterC: a reference to an imported file (an import handle) with a super-class and
// class filter, a time offset and a time scale. Type code 7; animated through a
// CTRL_KIND_FILE controller, whose keys select the file per time segment.
//
// Ownership: owns its controller as ParameterC; the handle is not owned. Failure: as
// ParameterC; a handle that does not pass the filters is stored as null. A stored handle
// number is resolved after the whole document is read (the reader's file patch list).
#include "params/ParameterC.h"
#include "registry/ClassIdentC.h"

class AnimFileKeyC;
class ImportHandleC;
class TimeBaseC;

class FileParameterC : public ParameterC {
public:
  FileParameterC();
  FileParameterC(GizmoBaseC* parent, const char* name, SuperClassIdent super_class_filter, ClassIdentC class_filter,
                 int id, uint32_t style, bool animatable);
  explicit FileParameterC(DataObjectC* source);

  ObjectRootC* create() override;
  DataObjectC* create(DataObjectC* source) override;
  int copy(DataObjectC* other) override;
  int restore(DataObjectC* other) override;
  int save(ChunkWriterC* writer) override;
  int load(ChunkReaderC* reader) override;
  int get_type() override;
  void set_increment(float increment) override;
  float get_increment() override;
  bool get_min_max(float* min, float* max) override;

  // Virtual operation order is part of the plug-in module interface; do not reorder.
  virtual int set_file(int time, ImportHandleC* file);
  // Either output pointer may be null.
  virtual void get_file_and_time(int time, ImportHandleC** file, int* file_time);
  virtual ImportHandleC* get_file(int time);
  virtual SuperClassIdent get_super_class_filter();
  virtual ClassIdentC get_class_filter();
  virtual void set_super_class_filter(SuperClassIdent filter);
  virtual void set_class_filter(ClassIdentC filter);
  virtual int set_time_offset(int time, int offset);
  virtual int set_time_scale(int time, float scale);
  virtual int get_time_offset(int time);
  virtual float get_time_scale(int time);
  // Length in ticks of the file in effect at the time, divided by its scale; -1 without one.
  virtual int get_duration(int time, TimeBaseC* time_base);
  virtual float get_start_label(int time, TimeBaseC* time_base);
  virtual float get_end_label(int time, TimeBaseC* time_base);
  virtual int notify_file_update(ImportHandleC* file);
  virtual void count_file_references();

private:
  bool accepts(ImportHandleC* file);
  // The key in effect at the time for offset, scale and duration (no interpolation); null
  // when not animated, without keys or without a match.
  AnimFileKeyC* lookup_key(int time);
  // Finds or adds the key of the time inside the controller's edit bracket.
  AnimFileKeyC* key_at(int time);
  // Sets the timing value through `edit_key` on the key of the time (inside the edit
  // brackets) when animated, else through `edit_static`; answers the update's result.
  template <class KeyEdit, class StaticEdit>
  int edit_timing(int time, KeyEdit edit_key, StaticEdit edit_static);
  // Everything copy and restore take over from the other file parameter.
  void copy_file_fields(FileParameterC* source);

  ImportHandleC* m_file;
  SuperClassIdent m_super_class_filter;
  ClassIdentC m_class_filter;
  int m_time_offset;
  float m_time_scale;
};
