// DemoPlayerC: construction, set-up and destruction. The document loader is in
// DemoPlayerLoader.cpp, the run loop in DemoPlayerRun.cpp.
#include "player/DemoPlayerC.h"

#include "composition/CompositionC.h"
#include "DeviceSetC.h"
#include "imports/ImportListC.h"
#include "registry/WellKnownIds.h"
#include "SceneEffectC.h"
#include "SceneImportC.h"
#include "SceneToImageImportC.h"
#include "time/TimeBaseC.h"

DemoPlayerC::DemoPlayerC()
    : m_device_set(nullptr), m_time_base(nullptr), m_import_list(nullptr), m_composition(nullptr),
      m_fullscreen(false), m_music_data(nullptr), m_music_size(0), m_width(0), m_height(0),
      m_progress_callback(nullptr), m_progress_user(nullptr), m_instance(nullptr),
      m_devices_ready_callback(nullptr), m_devices_ready_user(nullptr), m_frame_callback(nullptr),
      m_frame_user(nullptr), m_warm_up(true)
{
}

DemoPlayerC::~DemoPlayerC()
{
  // Document objects first, while the modules that made them are still loaded; the
  // registry member, destroyed last, unloads the modules.
  release_object(m_composition);
  release_object(m_import_list);
  // Deleting a null pointer does nothing, so destruction also works after init or a load never
  // ran; nulling the members keeps later reads from seeing freed objects.
  delete m_device_set;
  m_device_set = nullptr;
  delete m_time_base;
  m_time_base = nullptr;
}

bool DemoPlayerC::init(void* instance, bool fullscreen)
{
  m_fullscreen = fullscreen;
  m_instance = instance;
  // Calling init again only updates fullscreen and instance: an existing device set marks set-up
  // as done, so the device set is made once and the scene classes are never registered twice.
  if (m_device_set)
    return true;
  m_device_set = new DeviceSetC();
  // The nested-scene classes, in this order.
  m_registry.register_class(get_scene_import_desc());
  m_registry.register_class(get_scene_to_image_desc());
  m_registry.register_class(get_scene_effect_desc());
  return true;
}

void DemoPlayerC::set_resolution(int width, int height)
{
  m_width = width;
  m_height = height;
}

void DemoPlayerC::set_music_data(const void* data, int size)
{
  // Only the pointer and size are kept, not a copy, so the caller's block has to outlive any use
  // of it by the player.
  m_music_data = data;
  m_music_size = size;
}

void DemoPlayerC::set_progress_callback(ProgressCallback callback, void* user)
{
  m_progress_callback = callback;
  m_progress_user = user;
}

void DemoPlayerC::set_devices_ready_callback(DevicesReadyCallback callback, void* user)
{
  m_devices_ready_callback = callback;
  m_devices_ready_user = user;
}

void DemoPlayerC::set_frame_callback(FrameCallback callback, void* user)
{
  m_frame_callback = callback;
  m_frame_user = user;
}

void DemoPlayerC::initialize_document(int reason)
{
  // The current composition, import list and device set are handed over as they stand; before a
  // load the first two are still null.
  DeviceNotifyC::initialize_all(m_composition, m_import_list, m_device_set, reason);
}
