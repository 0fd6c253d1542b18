#pragma once
// Reasons passed to the `initialize` operation of effects and importables.
//
// INITIALIZE_START: the document is loaded and the graphics devices are open, before the
//   first frame. The device's context is current; objects create what they draw with
//   (textures, buffers) here or lazily in eval_state.
// INITIALIZE_DEVICE_CHANGED: the graphics devices changed under the document (a driver
//   asked for it through its notifier). An importable whose OpenGL driver reports state 2
//   deletes its textures; they are made again when next drawn.
// Other values may come from other environments; objects ignore reasons they do not know.
enum InitializeReason {
  INITIALIZE_START = 1,
  INITIALIZE_DEVICE_CHANGED = 2,
};
