#pragma once
// NoiseObjectC (kind 4): a cloud of "density" points in a box of half extents "scale_x",
// "scale_y", "scale_z" around the object, in "color_", from the module's generator (CRandomC)
// seeded with "seed" at every draw (the same cloud in every frame); the mesh is not drawn.
#include "objects/SpecialObjectC.h"

class NoiseObjectC : public SpecialObjectC {
public:
  NoiseObjectC();

  void evaluate(int scene_time, int document_time) override;
  void render_vertex_array() override;
  // Draws the points.
  void draw_vertex_array() override;
  void build_vertex_array() override;
  void free_vertex_array() override;
  void fill_vertex_array() override;

private:
  int m_scale[3] = {100, 100, 0};
  int m_seed = 0;
  RgbaC m_color{1.0f, 1.0f, 1.0f, 1.0f};
  int m_density = 100;
};
