#pragma once
// TextureObjectC (kind 6): the plain mesh drawn with the image of its "texture" attribute
// bound (when the attribute names an image at the current document time).
#include "objects/SpecialObjectC.h"

class TextureObjectC : public SpecialObjectC {
public:
  TextureObjectC();

  void draw_vertex_array() override;

private:
  FileAttributeC m_texture;
};
