#pragma once
// SceneToImageImportC ("Scene to Image"): an image importable that draws the composition of
// a "Scene" import entry into an offscreen buffer each time it is evaluated and offers the
// picture as a texture, so image effects can map an animated composition like a picture.
//
// Buffers come from one process-wide pool shared by every instance: one entry per texture
// size (the nearest power of two of the composition's layout width and height), created
// lazily by the first evaluation or by initialize with INITIALIZE_START, rebuilt after an
// instance is added, removed or has its live flag changed, and all released with the last
// instance.
//
// Ownership: the source handle is the import list's; the pool owns its buffers.
// Failure: without a source, a graphics device or a usable buffer it draws nothing and
// bind_texture leaves the binding unchanged. An item whose buffer is already being drawn
// into further out (a composition that maps its own picture, directly or through other
// nested scenes, or another item sharing the buffer) does not draw again: effects see the
// buffer's last finished picture.
#include "imports/ImageImportableC.h"

#include <string>

class BufferInterfaceC;

namespace PluginClass {
class ClassDescC;
}

class SceneToImageImportC : public ImageImportableC {
public:
  SceneToImageImportC();
  // Snapshot: not part of the pool's instances.
  explicit SceneToImageImportC(DataObjectC* source);
  ~SceneToImageImportC() override;

  ObjectRootC* create() override;
  DataObjectC* create(DataObjectC* source) override;
  void set_alive(bool alive) override;
  // Both take over source, name and buffer index.
  int copy(DataObjectC* other) override;
  int restore(DataObjectC* other) override;
  // Chunk 0x1000 (version 1): the name (at most 255 characters) and the source's entry
  // number (-1 without source), resolved by the document loader's file patches.
  int save(ChunkWriterC* writer) override;
  int load(ChunkReaderC* reader) override;

  const char* get_filename() override;
  // Names the item "Scene to Image".
  bool create_empty(ImportContextC* context) override;
  bool can_create_empty() override;
  // INITIALIZE_START brings the buffer pool up to date.
  int initialize(int reason, DeviceSetC* device_set, TimeBaseC* time_base) override;
  int get_reference_file_count() override;
  ImportHandleC* get_reference_file(int index) override;
  ClassIdentC get_class_id() override;
  const char* get_class_name() override;
  // "W x H" of the source's layout; the previous text without a source.
  const char* get_info() override;
  // Draws the source composition at the time into the pool buffer.
  int eval_state(int time, DeviceSetC* device_set, TimeBaseC* time_base) override;
  int get_duration(TimeBaseC* time_base) override;
  float get_start_label(TimeBaseC* time_base) override;
  float get_end_label(TimeBaseC* time_base) override;
  // (0, 100): names no class of this program.
  ClassIdentC get_default_effect() override;
  bool equals(ImportableBaseC* other) override;

  // The source composition's layout size; 0 without source.
  float get_width() override;
  float get_height() override;
  int get_texture_width() override;
  int get_texture_height() override;
  int get_pitch() override;
  int get_bits_per_pixel() override;
  void* get_pixels() override;
  void bind_texture(GraphicsDriverC* device, int flags) override;

  // The scene entry drawn into the picture (get_source is the snapshot source of every object).
  ImportHandleC* get_source_scene() const { return m_source; }
  void set_source(ImportHandleC* source) { m_source = source; }
  void set_name(const std::string& name) { m_name = name; }
  int get_buffer_index() const { return m_buffer_index; }

  // The pool, for tests and tools: entries, each entry's size and buffer (null when none).
  static int get_pool_entry_count();
  static int get_pool_entry_width(int index);
  static int get_pool_entry_height(int index);
  static BufferInterfaceC* get_pool_buffer(int index);
  // Nearest power of two of n >= 1, rounding down when n is nearer the lower one.
  static int nearest_power_of_two(int n);

private:
  class CompositionC* source_composition();

  ImportHandleC* m_source;
  std::string m_name;
  int m_buffer_index;

  friend class SceneBufferPoolC;
};

// The class descriptor "Scene to Image" (a static object; never deleted).
PluginClass::ClassDescC* get_scene_to_image_desc();
