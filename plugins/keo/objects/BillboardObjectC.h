#pragma once
// BillboardObjectC (kind 1): a quad facing the viewer at every mesh vertex, rebuilt every
// frame from the current modelview matrix. Attributes: "color_on" (use "color_" instead of
// the vertex colours), "color_", "size_x" and "size_y" (half sizes), "angle" (degrees in
// the view plane).
#include "objects/SpecialObjectC.h"

class BillboardObjectC : public SpecialObjectC {
public:
  BillboardObjectC();

  // Four corners per mesh vertex, drawn as quads.
  void draw_vertex_array() override;
  void build_vertex_array() override;
  void fill_vertex_array() override;

private:
  int m_color_on = 0;
  RgbaC m_color{1.0f, 1.0f, 1.0f, 1.0f};
  float m_size_x = 100.0f;
  float m_size_y = 100.0f;
  float m_angle = 0.0f;
};
