#pragma once
// WarpObjectC (kind 3): the mesh drawn through the plain vertex array, refilled every frame
// with every position displaced around an origin by a function of position and time.
// Function 2 ("_function") waves the mesh along z: amplitude "_param01", wave length
// "_param02", phase speed "_speed", time offset "_timeshift"; other functions leave the
// mesh as it is. Normals, texture coordinates and colours are not changed.
#include "objects/SpecialObjectC.h"

class WarpObjectC : public SpecialObjectC {
public:
  WarpObjectC();

  void fill_vertex_array() override;

  // The displaced position of p at document time t.
  Vec3C warp(const Vec3C& p, int t) const;

private:
  int m_function = 1;
  float m_origin[3] = {0.0f, 0.0f, 0.0f};
  int m_timeshift = 0;
  float m_speed = 1.0f;
  float m_params[8] = {0, 0, 0, 0, 0, 0, 0, 0};
};
