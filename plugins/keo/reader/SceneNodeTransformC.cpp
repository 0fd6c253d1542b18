/*
 * Collects the fields of a "*NODE_TM" block into the public members, then builds the rotation, the
 * scale-axis rotation and the node matrix from them. Fields the block does not give keep their
 * defaults: flip 1 and both angles 0. read must run before the getters, which only use the stored
 * members.
 */
#include "reader/SceneNodeTransformC.h"

#include "objects/SceneObjectC.h"

#include <cstring>

namespace {

Affine3C rotation_matrix(const QuaternionC& q)
{
  Affine3C m;
  m.set_rot(q);
  return m;
}

Affine3C scale_matrix(const Vec3C& s)
{
  Affine3C m;
  m.set_scale(s);
  return m;
}

Affine3C translation_matrix(const Vec3C& t)
{
  Affine3C m;
  m.set_trans(t);
  return m;
}

} // namespace

void SceneNodeTransformC::read()
{
  // Components missing from the line become 0.
  const auto vector = [&](Vec3C& v) {
    float c[3] = {0.0f, 0.0f, 0.0f};
    scan_line("sfff", {&c[0], &c[1], &c[2]});
    v = Vec3C(c[0], c[1], c[2]);
  };
  block([&] {
    if (is("*TM_POS"))
      vector(position);
    else if (is("*TM_ROTAXIS"))
      vector(rotation_axis);
    else if (is("*TM_ROTANGLE"))
      scan_line("sf", {&rotation_angle});
    else if (is("*TM_SCALE"))
      vector(scale);
    else if (is("*TM_SCALEAXIS"))
      vector(scale_axis);
    else if (is("*TM_SCALEAXISANG"))
      scan_line("sf", {&scale_axis_angle});
    else if (is("*TM_FLIP"))
      scan_line("sf", {&flip});
    else if (is("*NODE_NAME"))
      names_target = names_target || strstr(quoted_text(), ".Target") != nullptr;
    else
      return false;
    return true;
  });
}

void SceneNodeTransformC::read_into(SceneObjectC* object)
{
  read();
  object->set_position(position);
  object->set_rotation(rotation());
  object->set_scale(scale);
  object->set_scale_axis(scale_rotation());
  object->set_matrix(matrix());
}

QuaternionC SceneNodeTransformC::rotation() const
{
  return QuaternionC::from_axis_angle(rotation_axis, rotation_angle);
}

QuaternionC SceneNodeTransformC::scale_rotation() const
{
  return QuaternionC::from_axis_angle(scale_axis, scale_axis_angle);
}

Affine3C SceneNodeTransformC::matrix() const
{
  // Wrapping the scale between the inverse of mq and mq applies it along the scale axis rather
  // than the node's own axes. A flip of -1 mirrors all three axes.
  const Affine3C mq = rotation_matrix(scale_rotation());
  return mq.inverse() * scale_matrix(scale) * mq * rotation_matrix(rotation()) *
         scale_matrix(Vec3C(flip, flip, flip)) * translation_matrix(position);
}
