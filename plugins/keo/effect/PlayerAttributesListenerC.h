#pragma once
// PlayerAttributesListenerC: what the owner of a player's "Attributes" gizmo is told when
// one of the values it derives state from changes. The scene player implements it; the
// gizmo knows only this interface.
class PlayerAttributesListenerC {
public:
  virtual ~PlayerAttributesListenerC() = default;
  // "Scene" changed at the time.
  virtual void scene_changed(int time) = 0;
  // "FPS" changed at the time.
  virtual void fps_changed(int time) = 0;
};
