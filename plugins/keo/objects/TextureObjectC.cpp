#include "objects/TextureObjectC.h"

#include "params/ParameterC.h"

TextureObjectC::TextureObjectC()
{
  attribute("texture", PARAM_TYPE_FILE, &m_texture);
}

void TextureObjectC::draw_vertex_array()
{
  // Texturing stays as the caller set it when there is no image.
  if (ImageImportableC* image = resolve_image(m_texture))
    bind_image(image);
  SceneObjectC::draw_vertex_array();
}
