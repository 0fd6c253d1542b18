#pragma once
// DeviceSetC: the ordered list of a document's graphics device drivers. It owns them and
// releases them when a device is removed and when the set is destroyed. Lookups of kinds
// or classes that are not present answer null.
// Threads: the player's one thread; the set is not locked.
#include "registry/ClassIdentC.h"

#include <vector>

class GraphicsDriverC;

class DeviceSetC {
public:
  DeviceSetC() {}
  DeviceSetC(const DeviceSetC&) = delete;
  DeviceSetC& operator=(const DeviceSetC&) = delete;

  // Virtual operation order is part of the plug-in module interface; do not reorder.
  virtual ~DeviceSetC();
  // The first device of the given super class, or null.
  virtual GraphicsDriverC* get_device(SuperClassIdent super_class);
  // The first device of the given class, or null.
  virtual GraphicsDriverC* get_device_by_class(const ClassIdentC& class_id);
  // Appends the device and takes ownership; null is ignored.
  virtual void add_device(GraphicsDriverC* device);
  // Releases and removes the first device of the class; nothing when there is none.
  virtual void remove_device(const ClassIdentC& class_id);
  virtual int get_device_count();
  virtual GraphicsDriverC* get_device_at(int index);

private:
  std::vector<GraphicsDriverC*> m_devices;
};
