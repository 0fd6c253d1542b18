#pragma once
// StreamObjectC (kind 2): threads of textured flares that wave and travel along their
// thread, drawn as quads facing the viewer; the mesh is not drawn. The pattern comes from
// the module's generator (CRandomC) seeded at every draw with a seed drawn when the object is made,
// so it is the same in every frame. Attributes: "flares" per thread, "speed", "threads"
// (at most 16 are drawn: the thread bases form a table of 16), "color_on", "color_",
// "size_x", "size_y", "angle", "texture", "length_", "radius_", "time_scale",
// "time_shift".
#include "objects/SpecialObjectC.h"

class StreamObjectC : public SpecialObjectC {
public:
  static constexpr int MAX_THREADS = 16;

  StreamObjectC();

  void evaluate(int scene_time, int document_time) override;
  // Draws the flares (the mesh is not drawn).
  void render_vertex_array() override;
  void draw_vertex_array() override;
  void build_vertex_array() override;
  void free_vertex_array() override;
  void fill_vertex_array() override;

private:
  unsigned int m_seed;
  int m_flares = 100;
  int m_speed = 40;
  int m_threads = 8;
  int m_color_on = 0;
  RgbaC m_color{1.0f, 1.0f, 1.0f, 1.0f};
  int m_size_x = 100;
  int m_size_y = 100;
  float m_angle = 0.0f;
  FileAttributeC m_texture;
  float m_length = 500.0f;
  float m_radius = 1.0f;
  float m_time_scale = 1.0f;
  float m_time_shift = 0.0f;
};
