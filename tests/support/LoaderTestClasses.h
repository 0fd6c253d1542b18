#pragma once
// An effect and an importer class for the loader and player tests: small but real document
// objects with a float parameter, a file parameter and a stored name.
#include "ActiveSpanC.h"
#include "ChunkReaderC.h"
#include "ChunkWriterC.h"
#include "ClassDescC.h"
#include "EffectBaseC.h"
#include "FileParameterC.h"
#include "FloatParameterC.h"
#include "ImportableBaseC.h"
#include "ParamGizmoC.h"
#include "WellKnownIds.h"

#include <string>
#include <vector>

static const ClassIdentC CID_TEST_EFFECT(0x7e570001, 0x1);
static const ClassIdentC CID_TEST_IMPORT(0x7e570002, 0x2);

// Records the effect-local times and names of eval_state calls, in call order.
struct EvalRecord {
  std::string name;
  int time;
};
inline std::vector<EvalRecord> g_eval_log;

class TestEffectC : public EffectBaseC {
public:
  TestEffectC() : m_gizmo(new ParamGizmoC(this, "Attributes", 0))
  {
    m_gizmo->add_parameter(new FloatParameterC(m_gizmo, "Value", 0.0f, 0, 1, true, 0.0f, 0.0f, 0.1f));
    m_gizmo->add_parameter(new FileParameterC(m_gizmo, "File", SC_NONE, CID_NONE, 1, 8, true));
  }
  explicit TestEffectC(DataObjectC* source) : EffectBaseC(source), m_gizmo(nullptr) {}
  ~TestEffectC() override
  {
    if (!is_snapshot())
      release_object(m_gizmo);
  }
  ObjectRootC* create() override { return new TestEffectC(); }
  DataObjectC* create(DataObjectC* source) override { return new TestEffectC(source); }
  int copy(DataObjectC* other) override
  {
    EffectBaseC::copy(other);
    return m_gizmo->copy(static_cast<TestEffectC*>(other)->m_gizmo);
  }
  int restore(DataObjectC* other) override
  {
    EffectBaseC::restore(other);
    m_gizmo = static_cast<TestEffectC*>(other)->m_gizmo;
    return 0;
  }
  int save(ChunkWriterC* w) override
  {
    w->begin_chunk(0x1000, 1);
    EffectBaseC::save(w);
    w->end_chunk();
    w->begin_chunk(0x2000, 1);
    m_gizmo->save(w);
    w->end_chunk();
    return w->get_error();
  }
  int load(ChunkReaderC* r) override
  {
    int result;
    while ((result = r->open_chunk()) == READ_OK) {
      int field = READ_OK;
      if (r->get_chunk_id() == 0x1000 && r->get_chunk_version() == 1)
        field = EffectBaseC::load(r);
      else if (r->get_chunk_id() == 0x2000 && r->get_chunk_version() == 1)
        field = m_gizmo->load(r);
      r->close_chunk();
      if (field != READ_OK && field != READ_NO_CHUNK)
        return field;
    }
    return result == READ_NO_CHUNK ? READ_OK : result;
  }
  int get_gizmo_count() override { return 1; }
  GizmoBaseC* get_gizmo(int index) override { return index == 0 ? m_gizmo : nullptr; }
  ClassIdentC get_class_id() override { return CID_TEST_EFFECT; }
  const char* get_class_name() override { return "Test Effect"; }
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
    g_eval_log.push_back(EvalRecord{get_name(), time});
    return 0;
  }
  void get_bbox(Box2C& box) override { box = Box2C(); }
  Affine2C get_transform_matrix() override { return Affine2C(); }

  FloatParameterC* value_parameter() { return static_cast<FloatParameterC*>(m_gizmo->get_parameter(0)); }
  FileParameterC* file_parameter() { return static_cast<FileParameterC*>(m_gizmo->get_parameter(1)); }
  int initialized = 0;

private:
  ParamGizmoC* m_gizmo;
};

class TestImportC : public ImportableBaseC {
public:
  TestImportC() {}
  explicit TestImportC(DataObjectC* source) : ImportableBaseC(source) {}
  ObjectRootC* create() override { return new TestImportC(); }
  DataObjectC* create(DataObjectC* source) override { return new TestImportC(source); }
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
    int result;
    while ((result = r->open_chunk()) == READ_OK) {
      int field = READ_OK;
      if (r->get_chunk_id() == 0x1000)
        field = r->read_string(name);
      r->close_chunk();
      if (field != READ_OK && field != READ_NO_CHUNK)
        return field;
    }
    return result == READ_NO_CHUNK ? READ_OK : result;
  }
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
  ClassIdentC get_default_effect() override { return CID_TEST_EFFECT; }

  std::string name;
  int initialized = 0;
};

template <class T>
class TestDescC : public PluginClass::ClassDescC {
public:
  TestDescC(int type, ClassIdentC id, SuperClassIdent super_class, const char* name)
      : m_type(type), m_id(id), m_super(super_class), m_name(name)
  {
  }
  ObjectRootC* create_instance() override { return new T(); }
  int get_class_type() override { return m_type; }
  ClassIdentC get_class_id() override { return m_id; }
  SuperClassIdent get_super_class_id() override { return m_super; }
  const char* get_name() override { return m_name; }
  const char* get_description() override { return m_name; }
  const char* get_author() override { return ""; }
  const char* get_notice() override { return ""; }
  const char* get_url() override { return ""; }
  const char* get_help_filename() override { return ""; }
  int get_extension_count() override { return 0; }
  const char* get_extension(int) override { return nullptr; }
  int get_required_device_count() override { return 0; }
  const ClassIdentC& get_required_device(int) override { return CID_NONE; }

private:
  int m_type;
  ClassIdentC m_id;
  SuperClassIdent m_super;
  const char* m_name;
};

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
