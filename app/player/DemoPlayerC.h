#pragma once
// DemoPlayerC: the player object. Owns the class registry (and through it the plug-in
// modules), the device set, the loaded document (composition and import list), the time
// base while playing, and the music clock.
//
// Destruction releases the document first and the registry last, so plug-in code stays
// loaded until every object it made is released.
// Failure: load_from_memory answers the loader's result code and shows its message boxes;
// run answers -1 when there is no document or no graphics device.
#include "music/MusicStreamC.h"
#include "player/DeviceNotifyC.h"
#include "registry/ClassIdentC.h"
#include "registry/ClassRegistryC.h"

#include <string>

class ChunkReaderC;
class CompositionC;
class DeviceSetC;
class GraphicsDriverC;
class ImportListC;
class TimeBaseC;

// Load progress: the fraction of the document read, 0.0 to 1.0; `user` is the pointer
// given with the callback.
typedef void (*ProgressCallback)(void* user, float fraction);
// Playback hooks: `user` is the pointer given with the callback. The devices-ready hook
// runs once in run(), after the graphics devices are initialised and before the document
// is; the frame hook after every presented frame, with the frame's tick.
typedef void (*DevicesReadyCallback)(void* user);
typedef void (*FrameCallback)(void* user, int ticks);

class DemoPlayerC {
public:
  DemoPlayerC();
  DemoPlayerC(const DemoPlayerC&) = delete;
  DemoPlayerC& operator=(const DemoPlayerC&) = delete;
  virtual ~DemoPlayerC();

  bool init(void* instance, bool fullscreen);
  void set_resolution(int width, int height);
  void set_music_data(const void* data, int size);
  void set_progress_callback(ProgressCallback callback, void* user);
  // The launcher keeps its loading window (and with it the OpenGL driver) until the
  // devices are up, and closes it from this hook.
  void set_devices_ready_callback(DevicesReadyCallback callback, void* user);
  void set_frame_callback(FrameCallback callback, void* user);
  // Whether run() draws every effect once, unseen, before the music starts (on by
  // default; see warm_up).
  void set_warm_up(bool warm_up) { m_warm_up = warm_up; }

  // The document loader: reads a document from memory into a new composition and import
  // list. 0 on success; otherwise the failure code, after the message box.
  int load_from_memory(const void* data, int size);
  // Reads the top-level chunks of an opened document. 0 on success; 3 when no graphics
  // device could be provided; 5 when an importable or device driver class is missing;
  // otherwise the reader's error code.
  int load_document(ChunkReaderC* reader);

  int run();
  void initialize_document(int reason);
  // Draws the composition into the graphics device's back buffer, never presented, at
  // each time an effect is first on and at every half bar before the end time,
  // and the nested compositions at theirs (warm_up_composition), into a window shrunk to
  // 2 x 2 pixels meanwhile, then waits until the driver has done the work. The OpenGL
  // driver thus builds the shaders, textures and render states of the whole show before
  // the first frame instead of while it plays. The time base's frame flag is left as it
  // is (run() warms up before the first frame, with the flag still 0). Answers the number
  // of frames drawn.
  int warm_up(GraphicsDriverC* device, TimeBaseC* time_base);

  ClassRegistryC& get_registry() { return m_registry; }
  CompositionC* get_composition() const { return m_composition; }
  ImportListC* get_import_list() const { return m_import_list; }
  DeviceSetC* get_device_set() const { return m_device_set; }
  const std::string& get_music_file() const { return m_music_file; }

private:
  DeviceSetC* m_device_set;
  TimeBaseC* m_time_base;
  ImportListC* m_import_list;
  CompositionC* m_composition;
  ClassRegistryC m_registry;
  bool m_fullscreen;
  std::string m_music_file;
  ClassIdentC m_default_device_class;
  std::string m_default_device_name;
  DeviceNotifyC m_notifier;
  MusicStreamC m_music;
  const void* m_music_data;
  int m_music_size;
  int m_width;
  int m_height;
  ProgressCallback m_progress_callback;
  void* m_progress_user;
  void* m_instance;
  DevicesReadyCallback m_devices_ready_callback;
  void* m_devices_ready_user;
  FrameCallback m_frame_callback;
  void* m_frame_user;
  bool m_warm_up;
};
