#pragma once
// SceneDrawHostC: what a scene object needs from whoever draws it (the scene player):
// the graphics driver that binds textures, and the device set and time base that imported
// images are evaluated with. Objects are told their host before they are evaluated.
class DeviceSetC;
class GraphicsDriverC;
class TimeBaseC;

class SceneDrawHostC {
public:
  virtual ~SceneDrawHostC() = default;
  virtual GraphicsDriverC* get_graphics_driver() = 0;
  virtual DeviceSetC* get_device_set() = 0;
  virtual TimeBaseC* get_time_base() = 0;
};
