/*
 * Provides two small concrete classes whose overrides return fixed values or record their calls.
 * TestImageC is an image importable whose load_file only stores the name and counts its calls. Its
 * save and load write and read nothing, and it reports a fixed 4 x 2, 32-bit texture with no pixel
 * data. TestEffectC stores its base and its gizmo as two version-1 chunks and hands parameter
 * lookups to the gizmo by id. Its update_notify records the arguments of the latest call.
 */
#pragma once
// Small concrete effect and importable classes for testing the contracts they derive from.
#include "anim/ActiveSpanC.h"
#include "contracts/EffectBaseC.h"
#include "contracts/GizmoBaseC.h"
#include "imports/ImageImportableC.h"
#include "OneGizmoTestEffectC.h"
#include "params/FileParameterC.h"
#include "params/FloatParameterC.h"
#include "params/ParamGizmoC.h"
#include "params/Vector2ParameterC.h"
#include "registry/WellKnownIds.h"
#include "stream/ChunkLoop.h"
#include "stream/ChunkWriterC.h"

#include <string>

namespace coretest {

class TestImageC : public ImageImportableC {
public:
  // Defaults: an empty name, id (0, 77) and a duration of 1000.
  explicit TestImageC(const char* file_name = "", ClassIdentC id = ClassIdentC(0, 77), int duration = 1000)
      : m_file_name(file_name), m_id(id), m_duration(duration)
  {
  }
  // The source-based constructor sets only m_duration, to 0; the name starts empty.
  explicit TestImageC(DataObjectC* source) : ImageImportableC(source), m_duration(0) {}

  // The clone keeps the id and duration but not the file name, and its load count starts at 0.
  ObjectRootC* create() override { return new TestImageC("", m_id, m_duration); }
  DataObjectC* create(DataObjectC* source) override { return new TestImageC(source); }
  int copy(DataObjectC* other) override
  {
    // Requires `other` to be a TestImageC. m_loads is not copied, so a copy keeps its own count.
    TestImageC* o = static_cast<TestImageC*>(other);
    m_file_name = o->m_file_name;
    m_id = o->m_id;
    m_duration = o->m_duration;
    return 0;
  }
  int restore(DataObjectC* other) override { return copy(other); }
  // Nothing is streamed, so the file name, id and duration do not survive a save and load.
  int save(ChunkWriterC*) override { return 0; }
  int load(ChunkReaderC*) override { return 0; }

  const char* get_filename() override { return m_file_name.c_str(); }
  // Never fails and ignores the context; each call overwrites the name and adds one to m_loads.
  bool load_file(const char* file_name, ImportContextC*) override
  {
    m_file_name = file_name;
    ++m_loads;
    return true;
  }
  int initialize(int, DeviceSetC*, TimeBaseC*) override { return 0; }
  ClassIdentC get_class_id() override { return m_id; }
  const char* get_class_name() override { return "Test Image"; }
  const char* get_info() override { return "test"; }
  int eval_state(int, DeviceSetC*, TimeBaseC*) override { return 0; }
  int get_duration(TimeBaseC*) override { return m_duration; }
  float get_start_label(TimeBaseC*) override { return 1.5f; }
  float get_end_label(TimeBaseC*) override { return 2.5f; }
  ClassIdentC get_default_effect() override { return CID_NONE; }
  // The size, texture size, pitch and bit depth below are constants and do not depend on any
  // loaded file.
  float get_width() override { return 4.0f; }
  float get_height() override { return 2.0f; }
  int get_texture_width() override { return 4; }
  int get_texture_height() override { return 2; }
  int get_pitch() override { return 4; }
  int get_bits_per_pixel() override { return 32; }
  void* get_pixels() override { return nullptr; }
  void bind_texture(GraphicsDriverC*, int) override {}

  std::string m_file_name;
  ClassIdentC m_id;
  int m_duration;
  int m_loads = 0;
};

// An effect with one "Transform" gizmo (id 0) holding "Position" (0), "Scale" (1) and
// "Source" (2). Stored as chunk 0x1000 (the base) and 0x2000 (the gizmo).
class TestEffectC : public OneGizmoTestEffectC<TestEffectC> {
public:
  TestEffectC() : OneGizmoTestEffectC("Transform")
  {
    // Parameter ids follow the order used by get_default_param and set_default_file: Position 0,
    // Scale 1, Source 2.
    m_gizmo->add_parameter(new Vector2ParameterC(m_gizmo, "Position", Vec2C(1, 2), 0, PARAM_STYLE_POSITION, true,
                                                 Vec2C(), Vec2C(), 0.1f));
    m_gizmo->add_parameter(new FloatParameterC(m_gizmo, "Scale", 1.0f, 1, PARAM_STYLE_SCALE, true, 0.0f, 10.0f, 0.01f));
    m_gizmo->add_parameter(new FileParameterC(m_gizmo, "Source", SC_IMAGE, CID_NONE, 2, 0, true));
  }
  // Adds no parameters of its own, unlike the default constructor.
  explicit TestEffectC(DataObjectC* source) : OneGizmoTestEffectC(source) {}

  // The base goes into chunk 0x1000 and the gizmo into 0x2000, both version 1; the writer's error
  // code is the result.
  int save(ChunkWriterC* writer) override
  {
    writer->begin_chunk(0x1000, 1);
    EffectBaseC::save(writer);
    writer->end_chunk();
    writer->begin_chunk(0x2000, 1);
    m_gizmo->save(writer);
    writer->end_chunk();
    return writer->get_error();
  }
  int load(ChunkReaderC* reader) override
  {
    return for_each_chunk(reader, [&](uint32_t id, uint32_t version) -> int {
      // A chunk of any other version, or with an unknown id, is passed over with READ_OK rather
      // than failing the load.
      if (version != 1)
        return READ_OK;
      if (id == 0x1000)
        return EffectBaseC::load(reader);
      return id == 0x2000 ? m_gizmo->load(reader) : READ_OK;
    });
  }

  ClassIdentC get_class_id() override { return ClassIdentC(0, 555); }
  const char* get_class_name() override { return "Test Effect"; }
  int set_default_file(int time, ImportHandleC* file) override
  {
    // Assumes parameter 2 is the FileParameterC added by the default constructor.
    return static_cast<FileParameterC*>(m_gizmo->get_parameter_by_id(2))->set_file(time, file);
  }
  ParameterC* get_default_param(int role) override
  {
    // DEFAULT_PARAM_POSITION gives Position, DEFAULT_PARAM_SCALE gives Scale, and any other role
    // gives null.
    return role == DEFAULT_PARAM_POSITION ? m_gizmo->get_parameter_by_id(0)
                                          : (role == DEFAULT_PARAM_SCALE ? m_gizmo->get_parameter_by_id(1) : nullptr);
  }
  int update_notify(int gizmo_id, int parameter_id, int time) override
  {
    last_notify[0] = gizmo_id;
    last_notify[1] = parameter_id;
    last_notify[2] = time;
    ++notifications;
    // Returns 7 whatever the arguments are.
    return 7;
  }
  bool hit_test(const Vec2C&) override { return false; }
  int initialize(int, DeviceSetC*, TimeBaseC*) override { return 0; }
  int eval_state(int, DeviceSetC*, TimeBaseC*) override { return 0; }
  void get_bbox(Box2C&) override {}
  Affine2C get_transform_matrix() override { return Affine2C(); }

  ParamGizmoC* gizmo() { return m_gizmo; }

  // Holds the gizmo id, parameter id and time from the latest update_notify; notifications counts
  // every call.
  int last_notify[3] = {0, 0, 0};
  int notifications = 0;
};

} // namespace coretest
