#pragma once
// RotoBoxEffectC ("RotoBox"): the cube counterpart of the RotoSphere: a spinning cube in
// perspective inside a rectangle of the layout, every face textured with the whole source
// image. Gizmos: 0 "Transform", 1 "Attributes" (XImageAttributesC with "Maps" and
// "Selection", which are stored but do not change the drawing), 2 "Render", 3 "Effect".
//
// Ownership and failure: as RotoEffectBaseC; without a source the cube is untextured.
#include "RotoEffectBaseC.h"

namespace PluginClass {
class ClassDescC;
}

// One cube face: its normal, and per vertex the texture coordinate and the position in
// units of the box size.
struct RotoBoxFaceC {
  float normal[3];
  float tex[4][2];
  float position[4][3];
};

class RotoBoxEffectC : public RotoEffectBaseC {
public:
  // Attributes parameter ids after the shared ones.
  enum { MAPS = 2, SELECTION = 3 };
  static constexpr int FACE_COUNT = 6;

  RotoBoxEffectC();
  // Snapshot: no gizmos of its own.
  explicit RotoBoxEffectC(DataObjectC* source);

  ObjectRootC* create() override;
  DataObjectC* create(DataObjectC* source) override;
  ClassIdentC get_class_id() override;
  const char* get_class_name() override;
  int eval_state(int time, DeviceSetC* device_set, TimeBaseC* time_base) override;

  // The six faces in drawing order.
  static const RotoBoxFaceC* get_faces();
};

// The class descriptor "RotoBox" (a static object; never deleted).
PluginClass::ClassDescC* get_roto_box_desc();
