#pragma once
// SceneImportC ("Scene"): an import entry that holds a whole composition, shown inside the
// document by "Scene Effect" (drawn in place) or "Scene to Image" (drawn into a texture).
//
// Ownership: owns its composition; a restore snapshot owns a clone of its source's.
// Failure: load answers the stream's result codes; a composition that fails part-way keeps
// what it read.
#include "imports/ImportableBaseC.h"

class CompositionC;

namespace PluginClass {
class ClassDescC;
}

class SceneImportC : public ImportableBaseC {
public:
  SceneImportC();
  explicit SceneImportC(DataObjectC* source);
  ~SceneImportC() override;

  ObjectRootC* create() override;
  DataObjectC* create(DataObjectC* source) override;
  int copy(DataObjectC* other) override;
  int restore(DataObjectC* other) override;
  // Chunk 0x1000 (version 1) holding the composition's chunks.
  int save(ChunkWriterC* writer) override;
  int load(ChunkReaderC* reader) override;

  // The composition's name.
  const char* get_filename() override;
  // Names the composition "Scene".
  bool create_empty(ImportContextC* context) override;
  bool can_create_empty() override;
  // Forwards to the composition's effects.
  int initialize(int reason, DeviceSetC* device_set, TimeBaseC* time_base) override;
  // The file parameters of every layer, effect, gizmo and parameter in index order: the
  // files of an animated parameter's keys in key order, else its static file.
  int get_reference_file_count() override;
  ImportHandleC* get_reference_file(int index) override;
  SuperClassIdent get_super_class_id() override;
  ClassIdentC get_class_id() override;
  const char* get_class_name() override;
  // "W x H, N layers".
  const char* get_info() override;
  int eval_state(int time, DeviceSetC* device_set, TimeBaseC* time_base) override;
  int get_duration(TimeBaseC* time_base) override;
  float get_start_label(TimeBaseC* time_base) override;
  float get_end_label(TimeBaseC* time_base) override;
  ClassIdentC get_default_effect() override;
  // Never equal: every nested scene is its own.
  bool equals(ImportableBaseC* other) override;

  // Virtual operation order is part of the plug-in module interface; do not reorder.
  // Appended after the importable's operations.
  virtual CompositionC* get_composition();

private:
  void collect_reference_files(int stop_at, int& count, ImportHandleC*& found);

  CompositionC* m_composition;
};

// The class descriptor "Scene" (a static object; never deleted).
PluginClass::ClassDescC* get_scene_import_desc();
