#pragma once
// LayersViewC: the layers and their effects as a list: add a layer, move one up or down,
// remove it; add an effect to the selected layer from the class registry's effect classes
// (grouped by the module that brings them, each class's description as its help),
// duplicate or remove the selected effect. Names are edited in the inspector.
//
// Ownership: holds only the name typed for a new layer.
#include <string>

struct StudioContextC;

class LayersViewC {
public:
  void draw(StudioContextC& context);

private:
  void draw_add_effect(StudioContextC& context, int layer);

  std::string m_new_layer = "new layer";
};
