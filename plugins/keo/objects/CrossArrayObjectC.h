#pragma once
// CrossArrayObjectC (kind 5): a marker at every face corner of the mesh (a vertex shared
// by several faces gets several), in "color_" or the corner's colour vertex, of size
// "size_" and shape "type_": 0 point, 1 line along x, 2 three axes, 3 square, 4 cube,
// 5 arrow, 6 cross, 7 V; other types draw nothing. The mesh itself is not drawn.
#include "objects/SpecialObjectC.h"

class CrossArrayObjectC : public SpecialObjectC {
public:
  CrossArrayObjectC();

  void render_vertex_array() override;
  // Draws the markers.
  void draw_vertex_array() override;
  void build_vertex_array() override;
  void free_vertex_array() override;
  void fill_vertex_array() override;

private:
  RgbaC m_color{1.0f, 1.0f, 1.0f, 1.0f};
  float m_size = 1.0f;
  int m_type = 0;
};
