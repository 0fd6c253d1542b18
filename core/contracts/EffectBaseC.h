#pragma once
// EffectBaseC: an object on a layer that evaluates and draws itself at a time. Concrete
// effects hold their gizmos, store them in chunks of their own numbering and draw through
// the device set's interfaces.
//
// Ownership: owns its time segment (ActiveSpanC) and releases it, unless it is a restore
// snapshot, which shares its source's. Failure: save/load answer the stream's result code.
#include "math/Affine2C.h"
#include "math/Box2C.h"
#include "math/Vec2C.h"
#include "persist/DataObjectC.h"
#include "persist/InitializeReason.h"
#include "registry/ClassIdentC.h"

#include <cstdint>
#include <string>

class ActiveSpanC;
class DeviceSetC;
class GizmoBaseC;
class ImportHandleC;
class ParameterC;
class TimeBaseC;

static const uint32_t EFFECT_DEFAULT_FLAGS = 0x24;

// Roles asked for with get_default_param.
enum DefaultParamRole {
  DEFAULT_PARAM_POSITION = 1,
  DEFAULT_PARAM_ROTATION = 2,
  DEFAULT_PARAM_SCALE = 3,
  DEFAULT_PARAM_PIVOT = 4,
};

class EffectBaseC : public DataObjectC {
public:
  ~EffectBaseC() override;

  // Copies name and flags; the time segment copies the other's.
  int copy(DataObjectC* other) override;
  // Copies name and flags and takes over the other's time segment pointer.
  int restore(DataObjectC* other) override;
  // Name (at most 255 characters), flags u32, then the time segment's chunks, all into the
  // current chunk (concrete effects wrap this in their chunk 0x1000).
  int save(ChunkWriterC* writer) override;
  int load(ChunkReaderC* reader) override;

  // Virtual operation order is part of the plug-in module interface; do not reorder.
  virtual void set_name(const char* name);
  virtual const char* get_name();
  virtual int get_gizmo_count() = 0;
  // Null when out of range.
  virtual GizmoBaseC* get_gizmo(int index) = 0;
  virtual void set_flags(uint32_t flags) { m_flags = flags; }
  virtual void add_flags(uint32_t flags) { m_flags |= flags; }
  virtual void del_flags(uint32_t flags) { m_flags &= ~flags; }
  virtual void toggle_flags(uint32_t flags) { m_flags ^= flags; }
  virtual uint32_t get_flags() { return m_flags; }
  virtual ActiveSpanC* get_time_segment();
  // SC_EFFECT.
  virtual SuperClassIdent get_super_class_id();
  virtual ClassIdentC get_class_id() = 0;
  virtual const char* get_class_name() = 0;
  // Puts the handle into the effect's main file parameter at the time.
  virtual int set_default_file(int time, ImportHandleC* file) = 0;
  // The parameter of a DefaultParamRole, or null.
  virtual ParameterC* get_default_param(int role) = 0;
  // Base answers 0.
  virtual int update_notify(int gizmo_id, int parameter_id, int time);
  virtual bool hit_test(const Vec2C& point) = 0;
  // Called for every effect with an InitializeReason: INITIALIZE_START after loading,
  // before the first frame; INITIALIZE_DEVICE_CHANGED when the devices changed. The
  // graphics device's context is current. Unknown reasons are ignored.
  virtual int initialize(int reason, DeviceSetC* device_set, TimeBaseC* time_base) = 0;
  // Evaluates the parameters at the effect-local time and draws. What it may assume:
  // - the graphics device's context is current and the frame has begun (begin_draw, the
  //   clear and push_render_state are done); the time base's frame flag is 1 in a
  //   rendered frame;
  // - the render target may be an offscreen buffer (a nested scene drawn into a texture):
  //   reach the viewport through the device's get_interface(SC_VIEWPORT) every time and
  //   never assume the window's size;
  // - the viewport's layout and view boxes map the composition's layout to the target.
  // What it must leave as it found it: the viewport's boxes and projection, the render
  // target, the bound framebuffer and the matrix stacks' depths. Other OpenGL state (blend,
  // depth test, texture binding, colour) may be left changed: every effect sets what it
  // relies on, and the frame's render-state bracket restores it after the last layer.
  virtual int eval_state(int time, DeviceSetC* device_set, TimeBaseC* time_base) = 0;
  virtual void get_bbox(Box2C& box) = 0;
  virtual Affine2C get_transform_matrix() = 0;

protected:
  // Creates the time segment.
  EffectBaseC();
  // Snapshot: no time segment of its own.
  explicit EffectBaseC(DataObjectC* source);

  std::string m_name;
  uint32_t m_flags;
  ActiveSpanC* m_span;
};
