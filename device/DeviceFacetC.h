#pragma once
// DeviceFacetC: the root of graphics device drivers and of the interfaces they hand out
// (viewport, GUI drawing, offscreen buffer). It adds an environment-controlled state
// word to ObjectRootC. A facet owns nothing by itself; lookups of kinds a facet does not
// offer answer null, and save/load of drivers without settings answer 0.
// Threads: the one drawing thread (the player's); facets are never shared between threads.
#include "persist/ObjectRootC.h"
#include "registry/ClassIdentC.h"

class ChunkReaderC;
class ChunkWriterC;

// State words. Drivers' states are set by the environment through set_state (the player
// never changes them); a buffer sets its own.
enum DeviceState {
  DEVICE_STATE_NORMAL = 0,
  // An offscreen buffer without a usable surface (not yet initialised, or its surface
  // was lost): it draws and binds nothing.
  DEVICE_STATE_NO_SURFACE = 1,
  // The driver's context was lost: importers delete their textures when they receive
  // initialize with INITIALIZE_DEVICE_CHANGED.
  DEVICE_STATE_LOST = 2,
};

class DeviceFacetC : public ObjectRootC {
public:
  DeviceFacetC() : m_state(0) {}

  // Virtual operation order is part of the plug-in module interface; do not reorder.
  // The first five are ObjectRootC's: create, release, set_alive, get_alive, destructor.
  virtual SuperClassIdent get_super_class_id() = 0;
  virtual ClassIdentC get_class_id() = 0;
  virtual const char* get_class_name() = 0;
  virtual bool has_settings();
  virtual int get_state();
  virtual void set_state(int state);
  // The interface of the given kind, or null when this facet offers none.
  virtual DeviceFacetC* get_interface(SuperClassIdent super_class);
  // Driver settings in a document; the classes of this system store none and answer 0.
  virtual int save(ChunkWriterC* writer);
  virtual int load(ChunkReaderC* reader);

protected:
  int m_state;
};
