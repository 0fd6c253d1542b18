#pragma once
// XImageEffectC ("X-Image"): draws one imported image as a textured quad in layout
// coordinates, placed by its Transform gizmo, each corner movable on its own, tinted by a
// fill colour, optionally cut to a map rectangle, framed by a solid border (Border gizmo)
// and drawn as several blurred copies (Blur gizmo), with the OpenGL state of its Render
// gizmo. Gizmos: 0 "Transform", 1 "Attributes", 2 "Render", 3 "Border", 4 "Blur".
//
// Ownership: owns its five gizmos, unless it is a restore snapshot, which shares its
// source's. The importables reached through its file parameters are the import list's.
// Failure: without an image it draws a 50 x 50 untextured quad; without an OpenGL device or
// viewport it draws nothing but still rebuilds its quads and bounding box; load answers the
// stream's result codes and skips unknown chunks.
#include "contracts/EffectBaseC.h"
#include "math/Affine2C.h"
#include "math/Box2C.h"
#include "math/RgbaC.h"
#include "math/Vec2C.h"

#include <vector>

class BlurGizmoC;
class BorderGizmoC;
class GraphicsDriverC;
class ImageImportableC;
class ParamGizmoC;
class RenderGizmoC;
class ViewportInterfaceC;
class XImageAttributesC;

namespace PluginClass {
class ClassDescC;
}

// One drawn copy: the image quad's corners (0-3) and the border quad's corners (4-7), each
// in the order bottom-left, bottom-right, top-right, top-left, and the copy's colour.
struct ImageQuadC {
  Vec2C points[8];
  RgbaC colour;
};

class XImageEffectC : public EffectBaseC {
public:
  // Transform parameter ids.
  enum { POSITION = 0, PIVOT = 1, ROTATION = 2, SCALE = 3, UL_SHIFT = 4, UR_SHIFT = 5, BR_SHIFT = 6, BL_SHIFT = 7 };
  // Attributes parameter ids.
  enum { FILL_COLOR = 0, IMAGE_SOURCE = 1, IMAGE_MAPS = 2, SELECTION = 3 };

  XImageEffectC();
  // Snapshot: no gizmos of its own.
  explicit XImageEffectC(DataObjectC* source);
  ~XImageEffectC() override;

  ObjectRootC* create() override;
  DataObjectC* create(DataObjectC* source) override;
  int copy(DataObjectC* other) override;
  int restore(DataObjectC* other) override;
  int save(ChunkWriterC* writer) override;
  int load(ChunkReaderC* reader) override;

  int get_gizmo_count() override;
  GizmoBaseC* get_gizmo(int index) override;
  ClassIdentC get_class_id() override;
  const char* get_class_name() override;
  int set_default_file(int time, ImportHandleC* file) override;
  ParameterC* get_default_param(int role) override;
  bool hit_test(const Vec2C& point) override;
  int initialize(int reason, DeviceSetC* device_set, TimeBaseC* time_base) override;
  int eval_state(int time, DeviceSetC* device_set, TimeBaseC* time_base) override;
  void get_bbox(Box2C& box) override;
  Affine2C get_transform_matrix() override;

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

  ParamGizmoC* m_transform;
  XImageAttributesC* m_attributes;
  RenderGizmoC* m_render;
  BorderGizmoC* m_border;
  BlurGizmoC* m_blur;

  std::vector<ImageQuadC> m_quads;
  Vec2C m_tex_coords[4];
  int m_selection;
  Affine2C m_matrix;
  Box2C m_bbox;
};

// The class descriptor "X-Image" (a static object; never deleted).
PluginClass::ClassDescC* get_x_image_desc();
