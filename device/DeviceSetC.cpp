/*
 * Holds graphics drivers in insertion order and releases them, one at a time on remove_device and
 * all in reverse order when the set is destroyed. Look-ups return the first driver matching a
 * family or class, so among duplicates the earliest added wins.
 */
#include "DeviceSetC.h"

#include "GraphicsDriverC.h"

#include <cstddef>

DeviceSetC::~DeviceSetC()
{
  // Released in reverse order, so that later devices, which may depend on earlier
  // ones, go first.
  while (!m_devices.empty()) {
    GraphicsDriverC* device = m_devices.back();
    // The driver is popped before its release, so the vector never holds a released driver.
    m_devices.pop_back();
    if (device)
      device->release();
  }
}

GraphicsDriverC* DeviceSetC::get_device(SuperClassIdent super_class)
{
  for (GraphicsDriverC* device : m_devices)
    if (device->get_super_class_id() == super_class)
      return device;
  return nullptr;
}

GraphicsDriverC* DeviceSetC::get_device_by_class(const ClassIdentC& class_id)
{
  for (GraphicsDriverC* device : m_devices)
    if (device->get_class_id() == class_id)
      return device;
  return nullptr;
}

void DeviceSetC::add_device(GraphicsDriverC* device)
{
  // Null devices are dropped, so the look-up loops need no null checks.
  if (device)
    m_devices.push_back(device);
}

void DeviceSetC::remove_device(const ClassIdentC& class_id)
{
  for (std::size_t i = 0; i < m_devices.size(); ++i) {
    if (m_devices[i]->get_class_id() == class_id) {
      GraphicsDriverC* device = m_devices[i];
      // Only the first driver with that class is removed; later duplicates stay.
      m_devices.erase(m_devices.begin() + static_cast<long>(i));
      device->release();
      return;
    }
  }
}

int DeviceSetC::get_device_count()
{
  return static_cast<int>(m_devices.size());
}

GraphicsDriverC* DeviceSetC::get_device_at(int index)
{
  // Out-of-range indexes answer null.
  if (index < 0 || index >= static_cast<int>(m_devices.size()))
    return nullptr;
  return m_devices[static_cast<std::size_t>(index)];
}
