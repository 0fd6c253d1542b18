/*
 * Provides an effect class and an importer class for loader and player tests, with a descriptor
 * for each. TestEffectC carries one gizmo with a float parameter and a file parameter, saved and
 * loaded as gizmo chunk 0x2000; it counts initialize calls and appends each eval_state call's name
 * and time to g_eval_log. TestImportC stores only its name, in chunk 0x1000, returns it as its
 * file name and names the test effect as its default, so loading an import can lead to the effect.
 * The descriptors are function-local statics, so every call returns the same object.
 */
#pragma once
// An effect and an importer class for the loader and player tests: small but real document
// objects with a float parameter, a file parameter and a stored name.
#include "anim/ActiveSpanC.h"
#include "contracts/EffectBaseC.h"
#include "EffectHelpers.h"
#include "imports/ImportableBaseC.h"
#include "OneGizmoTestEffectC.h"
#include "params/FileParameterC.h"
#include "params/FloatParameterC.h"
#include "params/ParamGizmoC.h"
#include "registry/TableClassDescC.h"
#include "registry/WellKnownIds.h"
#include "stream/ChunkLoop.h"
#include "stream/ChunkWriterC.h"

#include <string>
#include <vector>

// These identifiers are what get_class_id returns and what the descriptors register, so saved
// objects find these classes again.
static const ClassIdentC CID_TEST_EFFECT(0x7e570001, 0x1);
static const ClassIdentC CID_TEST_IMPORT(0x7e570002, 0x2);

// Records the effect-local times and names of eval_state calls, in call order.
struct EvalRecord {
  std::string name;
  int time;
};
// One log shared by every translation unit that includes this header; nothing here clears it
// between tests.
inline std::vector<EvalRecord> g_eval_log;

class TestEffectC : public OneGizmoTestEffectC<TestEffectC> {
public:
  TestEffectC() : OneGizmoTestEffectC("Attributes")
  {
    // Added first, so value_parameter's index 0 depends on this order.
    m_gizmo->add_parameter(new FloatParameterC(m_gizmo, "Value", 0.0f, 0, 1, true, 0.0f, 0.0f, 0.1f));
    // Added second, so it is the index 1 that file_parameter reads.
    m_gizmo->add_parameter(new FileParameterC(m_gizmo, "File", SC_NONE, CID_NONE, 1, 8, true));
  }
  explicit TestEffectC(DataObjectC* source) : OneGizmoTestEffectC(source) {}
  int save(ChunkWriterC* w) override
  {
    // save and load use the same chunk id and gizmo, so a saved effect reloads into the same
    // gizmo.
    const StoredGizmo gizmos[] = {{0x2000, m_gizmo}};
    return save_effect_chunks(this, w, gizmos, 1);
  }
  int load(ChunkReaderC* r) override
  {
    const StoredGizmo gizmos[] = {{0x2000, m_gizmo}};
    return load_effect_chunks(this, r, gizmos, 1);
  }
  ClassIdentC get_class_id() override { return CID_TEST_EFFECT; }
  const char* get_class_name() override { return "Test Effect"; }
  // The file goes to the File parameter at the given time.
  int set_default_file(int time, ImportHandleC* file) override { return file_parameter()->set_file(time, file); }
  ParameterC* get_default_param(int) override { return nullptr; }
  bool hit_test(const Vec2C&) override { return false; }
  int initialize(int, DeviceSetC*, TimeBaseC*) override
  {
    ++initialized;
    return 0;
  }
  int eval_state(int time, DeviceSetC*, TimeBaseC*) override
  {
    // Records the effect's current name at each call, so the log shows both the call order and the
    // time each effect was given.
    g_eval_log.push_back(EvalRecord{get_name(), time});
    return 0;
  }
  void get_bbox(Box2C& box) override { box = Box2C(); }
  Affine2C get_transform_matrix() override { return Affine2C(); }

  FloatParameterC* value_parameter() { return static_cast<FloatParameterC*>(m_gizmo->get_parameter(0)); }
  FileParameterC* file_parameter() { return static_cast<FileParameterC*>(m_gizmo->get_parameter(1)); }
  int initialized = 0;
};

class TestImportC : public ImportableBaseC {
public:
  TestImportC() {}
  explicit TestImportC(DataObjectC* source) : ImportableBaseC(source) {}
  ObjectRootC* create() override { return new TestImportC(); }
  DataObjectC* create(DataObjectC* source) override { return new TestImportC(source); }
  // Assumes other is a TestImportC; only the name is taken over, and restore does the same.
  int copy(DataObjectC* other) override
  {
    name = static_cast<TestImportC*>(other)->name;
    return 0;
  }
  int restore(DataObjectC* other) override { return copy(other); }
  int save(ChunkWriterC* w) override
  {
    w->begin_chunk(0x1000, 1);
    w->write_string(name);
    w->end_chunk();
    return w->get_error();
  }
  int load(ChunkReaderC* r) override
  {
    // Only chunk 0x1000 is read into name; every other id answers READ_OK without being read.
    return for_each_chunk(r, [&](uint32_t id, uint32_t) -> int { return id == 0x1000 ? r->read_string(name) : READ_OK; });
  }
  // The pointer stays valid only while name is not changed.
  const char* get_filename() override { return name.c_str(); }
  int initialize(int, DeviceSetC*, TimeBaseC*) override
  {
    ++initialized;
    return 0;
  }
  SuperClassIdent get_super_class_id() override { return SC_IMPORT; }
  ClassIdentC get_class_id() override { return CID_TEST_IMPORT; }
  const char* get_class_name() override { return "Test Import"; }
  const char* get_info() override { return "test"; }
  int eval_state(int, DeviceSetC*, TimeBaseC*) override { return 0; }
  int get_duration(TimeBaseC*) override { return -1; }
  float get_start_label(TimeBaseC*) override { return 0.0f; }
  float get_end_label(TimeBaseC*) override { return 0.0f; }
  // Links the importer to the test effect through the effect's class id.
  ClassIdentC get_default_effect() override { return CID_TEST_EFFECT; }

  std::string name;
  int initialized = 0;
};

// A descriptor with the test class's name and nothing else to tell.
template <class T>
struct TestDescC : TableClassDescC<T> {
  // Passes the name twice and leaves the other descriptor fields empty or zero.
  TestDescC(int type, ClassIdentC id, SuperClassIdent super_class, const char* name)
      : TableClassDescC<T>({type, id, super_class, name, name, "", "", "", "", 0, {}, 0, {}})
  {
  }
};

// Built on first call; later calls return the same descriptor.
inline TestDescC<TestEffectC>& test_effect_desc()
{
  static TestDescC<TestEffectC> desc(CLASS_TYPE_EFFECT, CID_TEST_EFFECT, SC_EFFECT, "Test Effect");
  return desc;
}

inline TestDescC<TestImportC>& test_import_desc()
{
  static TestDescC<TestImportC> desc(CLASS_TYPE_FILE_IMPORTER, CID_TEST_IMPORT, SC_IMPORT, "Test Import");
  return desc;
}
