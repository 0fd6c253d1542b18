#pragma once
// ImportableBaseC: the data of an imported file (an image, a nested scene, a 3D scene),
// shared by effects through import handles and file parameters. Every importer defines and
// stores its own members.
//
// Ownership: owns nothing at this level; importables are owned by the import list.
// Failure: load_file and create_empty answer false by default.
#include "persist/DataObjectC.h"
#include "persist/InitializeReason.h"
#include "registry/ClassIdentC.h"

class DeviceSetC;
class ImportContextC;
class ImportHandleC;
class TimeBaseC;

class ImportableBaseC : public DataObjectC {
public:
  // Virtual operation order is part of the plug-in module interface; do not reorder.
  // The file name (or a name for items without a file).
  virtual const char* get_filename() = 0;
  virtual bool load_file(const char* file_name, ImportContextC* context);
  virtual bool create_empty(ImportContextC* context);
  virtual bool edit_settings(void* editor, void* window, void* data);
  virtual bool can_create_empty();
  // Called for every importable of the import list with an InitializeReason (see
  // InitializeReason.h), after the composition's effects; the graphics device's context
  // is current. Unknown reasons are ignored.
  virtual int initialize(int reason, DeviceSetC* device_set, TimeBaseC* time_base) = 0;
  // Editor hook; does nothing.
  virtual void editor_notify(void* editor, void* window, void* data, int code);
  virtual int get_reference_file_count();
  virtual ImportHandleC* get_reference_file(int index);
  virtual SuperClassIdent get_super_class_id() = 0;
  virtual ClassIdentC get_class_id() = 0;
  virtual const char* get_class_name() = 0;
  virtual const char* get_info() = 0;
  // Brings time-dependent content up to date; called by the effects that use the item,
  // from inside their own eval_state, so the same assumptions hold (current context, a
  // render target that may be an offscreen buffer). An item that renders into a buffer of
  // its own restores the previous render target and the viewport's boxes before it returns.
  virtual int eval_state(int time, DeviceSetC* device_set, TimeBaseC* time_base) = 0;
  // Length in ticks, or a negative number for items without duration.
  virtual int get_duration(TimeBaseC* time_base) = 0;
  virtual float get_start_label(TimeBaseC* time_base) = 0;
  virtual float get_end_label(TimeBaseC* time_base) = 0;
  virtual ClassIdentC get_default_effect() = 0;
  // Same class identifier and byte-for-byte equal file names.
  virtual bool equals(ImportableBaseC* other);

protected:
  ImportableBaseC() {}
  explicit ImportableBaseC(DataObjectC* source) : DataObjectC(source) {}
};
