/*
 * Draws another import entry's composition into an offscreen texture and offers it as an image.
 * Every non-snapshot item registers with one process-wide pool, which groups live items by the
 * power-of-two size of their composition's layout and keeps one buffer per size. An item's
 * eval_state first brings the pool up to date, which may change the item's m_buffer_index, and
 * then renders into that entry's buffer; bind_texture later binds the same buffer. A busy flag on
 * each entry stops a buffer from being drawn into again while a draw into it is running, and stops
 * the pool from rebuilding underneath that draw.
 */
#include "SceneToImageImportC.h"

#include "BufferInterfaceC.h"
#include "composition/CompositionC.h"
#include "CompositionFrame.h"
#include "DeviceLookup.h"
#include "imports/ImportHandleC.h"
#include "NestedDrawScope.h"
#include "registry/TableClassDescC.h"
#include "registry/TableClassDescC.h"
#include "registry/WellKnownIds.h"
#include "registry/WellKnownIds.h"
#include "SceneImportC.h"
#include "stream/ChunkLoop.h"
#include "stream/ChunkWriterC.h"
#include "ViewportBoxScope.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const uint32_t CHUNK_SETTINGS = 0x1000;
const size_t MAX_NAME = 255;
const ClassIdentC DEFAULT_EFFECT(0, 100);

TableClassDescC<SceneToImageImportC> g_scene_to_image_desc({
    CLASS_TYPE_SCENE_TO_IMAGE, CID_SCENE_TO_IMAGE, SC_IMAGE,
    "Scene to Image", "Scene to Image",
    "The Kolvane developers", "Copyright (c) The Kolvane developers", "https://kolvane.example.org",
    "int://SceneToImageImport.html",
    0, {},
    0, {}});

} // namespace

PluginClass::ClassDescC* get_scene_to_image_desc()
{
  return &g_scene_to_image_desc;
}

// The process-wide buffer pool of the "Scene to Image" items.
class SceneBufferPoolC {
public:
  struct Entry {
    BufferInterfaceC* buffer;
    int width;
    int height;
    // Being drawn into right now (by an item further out).
    bool busy;
  };

  // Marks an entry busy for the length of a scope.
  class BusyScope {
  public:
    // The flag is set on construction and cleared on destruction, so every return path out of the
    // draw clears it.
    explicit BusyScope(Entry* entry) : m_entry(entry) { m_entry->busy = true; }
    ~BusyScope() { m_entry->busy = false; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

  private:
    Entry* m_entry;
  };

  static SceneBufferPoolC& get()
  {
    static SceneBufferPoolC pool;
    return pool;
  }

  void add(SceneToImageImportC* item)
  {
    m_items.push_back(item);
    m_valid = false;
  }

  void remove(SceneToImageImportC* item)
  {
    // Every occurrence of the item is removed. Once no item is left, all buffers are released and
    // the device is forgotten, so the next item starts from an empty pool.
    m_items.erase(std::remove(m_items.begin(), m_items.end(), item), m_items.end());
    m_valid = false;
    if (m_items.empty())
      clear();
  }

  void invalidate() { m_valid = false; }

  Entry* entry(int index)
  {
    return index >= 0 && index < static_cast<int>(m_entries.size()) ? &m_entries[index] : nullptr;
  }
  int entry_count() const { return static_cast<int>(m_entries.size()); }

  // Rebuilds the entries when an item came, went or changed its live flag, when drawing
  // moves to another graphics device, or when a buffer lost its surface for good (its
  // device went away). Never while a buffer is being drawn into.
  void update(DeviceSetC* device_set)
  {
    GraphicsDriverC* device = graphics_device(device_set);
    // Fast path: there is nothing to do while the pool is valid, the device is unchanged and no
    // idle buffer has lost its surface.
    if (m_valid && device == m_device && !has_dead_buffer())
      return;
    // Any busy entry blocks the rebuild. eval_state holds an Entry pointer into m_entries across
    // the nested draw, and reassigning m_entries would leave that pointer dangling. m_valid stays
    // false, so a later call retries.
    for (const Entry& e : m_entries) {
      if (e.busy)
        return;
    }
    m_valid = true;

    std::vector<Entry> entries;
    for (SceneToImageImportC* item : m_items) {
      // Items that are not live are left out and get no new index. A live item without a scene
      // composition is marked -1.
      if (!item->get_alive())
        continue;
      CompositionC* composition = item->source_composition();
      if (!composition) {
        item->m_buffer_index = -1;
        continue;
      }
      // Items with equal rounded sizes share one entry. For example, layouts 640 x 480 and 600 x
      // 500 both round to 512 x 512 and share one buffer.
      const int w = SceneToImageImportC::nearest_power_of_two(composition->get_layout_width());
      const int h = SceneToImageImportC::nearest_power_of_two(composition->get_layout_height());
      int index = -1;
      for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].width == w && entries[i].height == h) {
          index = static_cast<int>(i);
          break;
        }
      }
      if (index < 0) {
        entries.push_back(Entry{nullptr, w, h, false});
        index = static_cast<int>(entries.size()) - 1;
      }
      item->m_buffer_index = index;
    }

    // Buffers of the same size carry over; the rest go.
    std::vector<Entry> old = m_entries;
    for (Entry& e : entries) {
      for (size_t i = 0; i < old.size(); ++i) {
        if (old[i].width == e.width && old[i].height == e.height) {
          e.buffer = old[i].buffer;
          old.erase(old.begin() + static_cast<long>(i));
          break;
        }
      }
    }
    for (Entry& e : old)
      release_object(e.buffer);
    for (Entry& e : entries) {
      // A carried-over buffer is also released when drawing has moved to another device or its
      // surface is gone.
      if (e.buffer && (device != m_device || e.buffer->get_state() == DEVICE_STATE_NO_SURFACE))
        release_object(e.buffer);
    }

    m_device = device;
    // Without a graphics device the pool ends with no entries, and the items' indices then find
    // nothing through entry.
    if (!device) {
      for (Entry& e : entries)
        release_object(e.buffer);
      m_entries.clear();
      return;
    }
    for (Entry& e : entries) {
      if (e.buffer)
        continue;
      // Each entry without a buffer gets a new texture-mode buffer of its size. A buffer whose
      // init fails is released, which leaves that entry without a usable buffer.
      e.buffer = device->create_buffer();
      if (e.buffer && !e.buffer->init(BUFFER_MODE_TEXTURE, e.width, e.height))
        release_object(e.buffer);
    }
    m_entries = entries;
  }

private:
  bool has_dead_buffer() const
  {
    for (const Entry& e : m_entries) {
      if (e.buffer && e.buffer->get_state() == DEVICE_STATE_NO_SURFACE && !e.busy)
        return true;
    }
    return false;
  }

  void clear()
  {
    for (Entry& e : m_entries)
      release_object(e.buffer);
    m_entries.clear();
    m_device = nullptr;
    m_valid = false;
  }

  std::vector<SceneToImageImportC*> m_items;
  std::vector<Entry> m_entries;
  GraphicsDriverC* m_device = nullptr;
  bool m_valid = false;
};

SceneToImageImportC::SceneToImageImportC() : m_source(nullptr), m_buffer_index(-1)
{
  // Only items built this way join the pool. Snapshots built from a source do not, and the
  // destructor removes only non-snapshots.
  SceneBufferPoolC::get().add(this);
}

SceneToImageImportC::SceneToImageImportC(DataObjectC* source)
    : ImageImportableC(source), m_source(nullptr), m_buffer_index(-1)
{
}

SceneToImageImportC::~SceneToImageImportC()
{
  if (!is_snapshot())
    SceneBufferPoolC::get().remove(this);
}

ObjectRootC* SceneToImageImportC::create()
{
  return new SceneToImageImportC();
}

DataObjectC* SceneToImageImportC::create(DataObjectC* source)
{
  return new SceneToImageImportC(source);
}

void SceneToImageImportC::set_alive(bool alive)
{
  ImageImportableC::set_alive(alive);
  // The live flag decides which items get a buffer, so the pool must rebuild on its next update.
  SceneBufferPoolC::get().invalidate();
}

int SceneToImageImportC::copy(DataObjectC* other)
{
  SceneToImageImportC* from = static_cast<SceneToImageImportC*>(other);
  if (!from || from == this)
    return 0;
  m_source = from->m_source;
  m_name = from->m_name;
  m_buffer_index = from->m_buffer_index;
  return 0;
}

int SceneToImageImportC::restore(DataObjectC* other)
{
  return copy(other);
}

int SceneToImageImportC::save(ChunkWriterC* writer)
{
  writer->begin_chunk(CHUNK_SETTINGS, 1);
  writer->write_string(m_name, MAX_NAME);
  writer->write_i32(m_source ? m_source->get_id() : -1);
  writer->end_chunk();
  return writer->get_error();
}

int SceneToImageImportC::load(ChunkReaderC* reader)
{
  return for_each_chunk(reader, [&](uint32_t id, uint32_t version) -> int {
    if (id != CHUNK_SETTINGS || version != 1)
      return READ_OK;
    std::string name;
    int32_t source = -1;
    reader->read_string(name);
    // Only the id's read result is checked. On success the name is taken, and a real id is
    // registered as a file patch, which later sets m_source to the matching handle.
    const int field = reader->read_i32(source);
    if (field != READ_OK)
      return field;
    m_name = name;
    if (source != -1)
      reader->add_file_patch(&m_source, source);
    return READ_OK;
  });
}

const char* SceneToImageImportC::get_filename()
{
  return m_name.c_str();
}

bool SceneToImageImportC::create_empty(ImportContextC*)
{
  m_name = "Scene to Image";
  return true;
}

bool SceneToImageImportC::can_create_empty()
{
  return true;
}

int SceneToImageImportC::initialize(int reason, DeviceSetC* device_set, TimeBaseC*)
{
  if (reason == INITIALIZE_START)
    SceneBufferPoolC::get().update(device_set);
  return 0;
}

int SceneToImageImportC::get_reference_file_count()
{
  return m_source ? 1 : 0;
}

ImportHandleC* SceneToImageImportC::get_reference_file(int index)
{
  return index == 0 ? m_source : nullptr;
}

ClassIdentC SceneToImageImportC::get_class_id()
{
  return CID_SCENE_TO_IMAGE;
}

const char* SceneToImageImportC::get_class_name()
{
  return "Scene to Image";
}

CompositionC* SceneToImageImportC::source_composition()
{
  // The stored entry number may name any import entry: only a "Scene" has a composition.
  ImportableBaseC* importable = m_source ? m_source->get_importable() : nullptr;
  // The class id is checked first, so the static_cast is made only on a "Scene" entry.
  if (!importable || importable->get_class_id() != CID_SCENE_IMPORT)
    return nullptr;
  return static_cast<SceneImportC*>(importable)->get_composition();
}

const char* SceneToImageImportC::get_info()
{
  static char text[256];
  if (CompositionC* composition = source_composition())
    std::snprintf(text, sizeof(text), "%d x %d", composition->get_layout_width(), composition->get_layout_height());
  return text;
}

int SceneToImageImportC::eval_state(int time, DeviceSetC* device_set, TimeBaseC* time_base)
{
  SceneBufferPoolC& pool = SceneBufferPoolC::get();
  // The update must come before the entry lookup because it may rebuild the entries and reassign
  // m_buffer_index.
  pool.update(device_set);
  CompositionC* composition = source_composition();
  SceneBufferPoolC::Entry* entry = pool.entry(m_buffer_index);
  GraphicsDriverC* device = graphics_device(device_set);
  if (!composition || !entry || !entry->buffer || !device)
    return 0;
  // The buffer is being drawn into further out: its texture keeps the last picture.
  if (entry->busy)
    return 0;
  NestedDrawScope scope(composition);
  if (!scope.entered())
    return 0;

  BufferInterfaceC* buffer = entry->buffer;
  // The previous render target is kept and restored on every path after this switch, so the outer
  // drawing continues on its own target.
  BufferInterfaceC* previous = device->set_render_target(buffer);
  ViewportInterfaceC* viewport = viewport_of(device);
  if (buffer->get_state() == DEVICE_STATE_NO_SURFACE || !viewport) {
    device->set_render_target(previous);
    return 0;
  }
  {
    // This block closes before end_draw, so the viewport boxes are restored and the busy flag is
    // cleared before the frame is finished and flipped.
    ViewportBoxScope boxes(viewport);
    device->begin_draw();
    // The composition fills the whole buffer, whatever its power-of-two size.
    set_layout_viewport(device, composition);
    SceneBufferPoolC::BusyScope busy(entry);
    draw_composition_frame(device, composition, time, device_set, time_base);
  }
  device->end_draw();
  device->flip();
  device->set_render_target(previous);
  return 0;
}

int SceneToImageImportC::get_duration(TimeBaseC*)
{
  CompositionC* composition = source_composition();
  return composition ? composition->get_end_time() : 0;
}

float SceneToImageImportC::get_start_label(TimeBaseC*)
{
  return 0.0f;
}

float SceneToImageImportC::get_end_label(TimeBaseC*)
{
  CompositionC* composition = source_composition();
  if (!composition)
    return 0.0f;
  const long long ticks = static_cast<long long>(composition->get_end_time()) * composition->get_time_setting_a();
  return static_cast<float>(ticks / 256);
}

ClassIdentC SceneToImageImportC::get_default_effect()
{
  return DEFAULT_EFFECT;
}

bool SceneToImageImportC::equals(ImportableBaseC*)
{
  return false;
}

float SceneToImageImportC::get_width()
{
  CompositionC* composition = source_composition();
  return composition ? static_cast<float>(composition->get_layout_width()) : 0.0f;
}

float SceneToImageImportC::get_height()
{
  CompositionC* composition = source_composition();
  return composition ? static_cast<float>(composition->get_layout_height()) : 0.0f;
}

// No pixel memory is offered: texture sizes, pitch and bits per pixel report 0 and get_pixels
// returns null. The picture is reachable only through bind_texture.
int SceneToImageImportC::get_texture_width()
{
  return 0;
}

int SceneToImageImportC::get_texture_height()
{
  return 0;
}

int SceneToImageImportC::get_pitch()
{
  return 0;
}

int SceneToImageImportC::get_bits_per_pixel()
{
  return 0;
}

void* SceneToImageImportC::get_pixels()
{
  return nullptr;
}

void SceneToImageImportC::bind_texture(GraphicsDriverC* device, int flags)
{
  SceneBufferPoolC::Entry* entry = SceneBufferPoolC::get().entry(m_buffer_index);
  if (entry && entry->buffer)
    entry->buffer->bind_texture(device, flags);
}

int SceneToImageImportC::get_pool_entry_count()
{
  return SceneBufferPoolC::get().entry_count();
}

int SceneToImageImportC::get_pool_entry_width(int index)
{
  SceneBufferPoolC::Entry* entry = SceneBufferPoolC::get().entry(index);
  return entry ? entry->width : 0;
}

int SceneToImageImportC::get_pool_entry_height(int index)
{
  SceneBufferPoolC::Entry* entry = SceneBufferPoolC::get().entry(index);
  return entry ? entry->height : 0;
}

BufferInterfaceC* SceneToImageImportC::get_pool_buffer(int index)
{
  SceneBufferPoolC::Entry* entry = SceneBufferPoolC::get().entry(index);
  return entry ? entry->buffer : nullptr;
}

int SceneToImageImportC::nearest_power_of_two(int n)
{
  // Zero and negative sizes give 0. Sizes above 2^30 are clamped so that the doubling below cannot
  // overflow an int.
  if (n <= 0)
    return 0;
  if (n > (1 << 30))
    return 1 << 30;
  // n & -n is n's lowest set bit, a power of two not above n. Doubling it gives p, the smallest
  // power of two that is at least n.
  int p = n & -n;
  while (p < n)
    p *= 2;
  const int half = p / 2;
  // Rounds down only when the distance to the lower power is less than half the distance to p. For
  // n = 640, p = 1024 and 128 < 192, giving 512. For n = 700, 188 < 162 fails, giving 1024. For n
  // = 3, 1 < 0 fails, giving 4.
  return n - half < (p - n) / 2 ? half : p;
}
