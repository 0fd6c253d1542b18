#pragma once
// XImageEffectC ("X-Image"): draws one imported image as a textured quad in layout
// coordinates, placed by its Transform gizmo, each corner movable on its own, tinted by a
// fill colour, optionally cut to a map rectangle, framed by a solid border (Border gizmo)
// and drawn as several blurred copies (Blur gizmo), with the OpenGL state of its Render
// gizmo. Gizmos: 0 "Transform", 1 "Attributes", 2 "Render", 3 "Border", 4 "Blur".
//
// Ownership: owns its five gizmos (GizmoTableEffectC), unless it is a restore snapshot,
// which shares its source's. The importables reached through its file parameters are the
// import list's.
// Failure: without an image it draws a 50 x 50 untextured quad; without an OpenGL device or
// viewport it draws nothing but still rebuilds its quads and bounding box; load answers the
// stream's result codes and skips unknown chunks.
#include "BlurGizmoC.h"
#include "BorderGizmoC.h"
#include "GizmoTableEffectC.h"
#include "math/Affine2C.h"
#include "math/Box2C.h"
#include "math/RgbaC.h"
#include "math/Vec2C.h"
#include "RenderGizmoC.h"
#include "XImageAttributesC.h"

#include <vector>

class GraphicsDriverC;
class ImageImportableC;
class ViewportInterfaceC;

namespace PluginClass {
class ClassDescC;
}

// One drawn copy: the image quad's corners (0-3) and the border quad's corners (4-7), each
// in the order bottom-left, bottom-right, top-right, top-left, and the copy's colour.
struct ImageQuadC {
  Vec2C points[8];
  RgbaC colour;
};

class XImageEffectC : public GizmoTableEffectC {
public:
  // Transform parameter ids.
  enum { POSITION = 0, PIVOT = 1, ROTATION = 2, SCALE = 3, UL_SHIFT = 4, UR_SHIFT = 5, BR_SHIFT = 6, BL_SHIFT = 7 };
  // Attributes parameter ids.
  enum { FILL_COLOR = 0, IMAGE_SOURCE = 1, IMAGE_MAPS = 2, SELECTION = 3 };

  // Gizmo slots (stored in chunks 0x2000 ... 0x6000).
  enum { TRANSFORM_GIZMO = 0, ATTRIBUTES_GIZMO, RENDER_GIZMO, BORDER_GIZMO, BLUR_GIZMO };

  XImageEffectC();
  // Snapshot: no gizmos of its own.
  explicit XImageEffectC(DataObjectC* source);

  ObjectRootC* create() override;
  DataObjectC* create(DataObjectC* source) override;

  ClassIdentC get_class_id() override;
  const char* get_class_name() override;
  int set_default_file(int time, ImportHandleC* file) override;
  ParameterC* get_default_param(int role) override;
  bool hit_test(const Vec2C& point) override;
  int eval_state(int time, DeviceSetC* device_set, TimeBaseC* time_base) override;

  // The quads of the last render, first appended first (the highest copy index).
  const std::vector<ImageQuadC>& get_quads() const { return m_quads; }
  // The texture coordinates of the last render, corners 0-3.
  const Vec2C* get_tex_coords() const { return m_tex_coords; }
  int get_selection() const { return m_selection; }

private:
  // The steps of eval_state. Computing: the image (evaluated) and its half size; the quads
  // of every blur copy and their bounding box; the texture coordinates of the selected
  // map. Drawing: the border, then the textured quads, with the Render state applied.
  ImageImportableC* evaluate_image(int time, DeviceSetC* device_set, TimeBaseC* time_base, Vec2C& half);
  void build_quads(int time, const Vec2C& half);
  void select_tex_coords(int time, ImageImportableC* image);
  void draw(GraphicsDriverC* device, ViewportInterfaceC* viewport, ImageImportableC* image);

  ParamGizmoC* transform_gizmo() const { return gizmo_at<ParamGizmoC>(TRANSFORM_GIZMO); }
  XImageAttributesC* attributes_gizmo() const { return gizmo_at<XImageAttributesC>(ATTRIBUTES_GIZMO); }
  RenderGizmoC* render_gizmo() const { return gizmo_at<RenderGizmoC>(RENDER_GIZMO); }
  BorderGizmoC* border_gizmo() const { return gizmo_at<BorderGizmoC>(BORDER_GIZMO); }
  BlurGizmoC* blur_gizmo() const { return gizmo_at<BlurGizmoC>(BLUR_GIZMO); }

  std::vector<ImageQuadC> m_quads;
  Vec2C m_tex_coords[4];
  int m_selection;
};

// The class descriptor "X-Image" (a static object; never deleted).
PluginClass::ClassDescC* get_x_image_desc();
