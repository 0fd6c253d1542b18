#pragma once
// ParameterC: the common base of the seven parameter kinds: one named, typed, optionally
// animated value that a gizmo exposes under a numeric id.
//
// Ownership: a parameter owns its controller (when its kind has one) and releases it,
// unless it is a restore snapshot, which shares its source's controller. The parent gizmo
// is not owned. Failure: load answers the first stream error other than 0 or 1; unknown
// chunks are skipped and members not present keep their values.
#include "persist/DataObjectC.h"

#include <cstdint>
#include <functional>
#include <string>

class AnimControllerC;
class GizmoBaseC;

// Flag bits (other bits are carried and stored unchanged).
enum ParameterFlags : uint32_t {
  PARAM_INITIAL_FLAGS = 0x80,
  PARAM_ANIMATED = 0x100,
  PARAM_ANIMATABLE = 0x200,
  PARAM_CLAMP = 0x400,
  PARAM_FILEREF = 0x800,
};

// Type codes returned by get_type.
enum ParameterType {
  PARAM_TYPE_INT = 1,
  PARAM_TYPE_FLOAT = 2,
  PARAM_TYPE_VECTOR2 = 3,
  PARAM_TYPE_VECTOR3 = 4,
  PARAM_TYPE_COLOR = 5,
  PARAM_TYPE_TEXT = 6,
  PARAM_TYPE_FILE = 7,
};

// Style words given by the built-in classes (editors interpret them).
enum ParameterStyle : uint32_t {
  PARAM_STYLE_NUMBER = 1,
  PARAM_STYLE_LIST = 2,
  PARAM_STYLE_FILE = 0x8,
  PARAM_STYLE_COLOR = 0x10,
  PARAM_STYLE_SCALE = 0x21,
  PARAM_STYLE_ANGLE = 0x41,
  PARAM_STYLE_POSITION = 0x81,
  PARAM_STYLE_PIVOT = 0x301,
};

class ParameterC : public DataObjectC {
public:
  ~ParameterC() override;

  // Virtual operation order is part of the plug-in module interface; do not reorder.
  virtual void set_flags(uint32_t flags) { m_flags = flags; }
  virtual void add_flags(uint32_t flags) { m_flags |= flags; }
  virtual void del_flags(uint32_t flags) { m_flags &= ~flags; }
  virtual void toggle_flags(uint32_t flags) { m_flags ^= flags; }
  virtual uint32_t get_flags() { return m_flags; }
  // Stores max(1, value).
  virtual void set_aux(int aux);
  virtual int get_aux();
  virtual int get_type() = 0;
  virtual void set_name(const char* name);
  virtual const char* get_name();
  // Replaces the pointer; the previous controller is not released.
  virtual void set_controller(AnimControllerC* controller);
  virtual AnimControllerC* get_controller();
  virtual void set_increment(float increment) = 0;
  virtual float get_increment() = 0;
  // Writes min and max (one float per component); answers whether values are clamped.
  virtual bool get_min_max(float* min, float* max) = 0;
  virtual void set_id(int id);
  virtual int get_id();
  virtual void set_style(uint32_t style);
  virtual uint32_t get_style();
  virtual void set_parent(GizmoBaseC* parent);
  virtual GizmoBaseC* get_parent();

  bool is_animated() const { return (m_flags & PARAM_ANIMATED) != 0; }

protected:
  // New parameter with a controller of the given kind (none for a negative kind).
  ParameterC(GizmoBaseC* parent, const char* name, int id, uint32_t style, bool animatable, int controller_kind);
  // Snapshot: no controller of its own.
  explicit ParameterC(DataObjectC* source);

  // Whether the animated value comes from keys (animated flag and at least one key).
  bool has_animated_keys();
  // copy/restore of the common members (the controller is handled by the kinds).
  void copy_common(ParameterC* other);
  // The change notification of a setter: the parent's update_notify, or 0.
  int notify(int time);
  // Writes the numeric key of the time: finds or adds the key inside the controller's edit
  // bracket, stores the four floats inside the key's edit bracket, then prepares.
  void write_key(int time, const float* values);
  // Base chunk 0x1000: flags, aux and (when with_controller) the controller's chunks.
  int save_base(ChunkWriterC* writer, bool with_controller);
  // Reads the base chunk's fields; the chunk is already open.
  int load_base(ChunkReaderC* reader, bool with_controller);
  // The load loop of every kind: the base chunk 0x1000 (version 1) and whatever chunks
  // read_chunk knows (it answers a read result and leaves unknown chunks alone).
  int load_loop(ChunkReaderC* reader, bool with_controller,
                const std::function<int(uint32_t id, uint32_t version)>& read_chunk);
  // Clamps min/max flags: sets PARAM_CLAMP when they differ, else clears it.
  void update_clamp_flag(bool differ);

  int m_id;
  uint32_t m_style;
  uint32_t m_flags;
  int m_aux;
  AnimControllerC* m_controller;
  std::string m_name;
  GizmoBaseC* m_parent;
};
