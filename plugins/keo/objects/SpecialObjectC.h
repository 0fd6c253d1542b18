#pragma once
// SpecialObjectC: the base of the scene objects that draw something other than their mesh
// (billboards, flare streams, warped meshes, point clouds, marker arrays, textured meshes),
// steered by the object's custom attributes. Finishing the load looks the attributes up by
// name; each evaluation reads those that exist with the expected parameter kind at the
// document time (the others keep their previous value, initially the default). Special
// objects are stored like plain objects; their kind code selects the class again.
//
// Ownership: as SceneObjectC; the draw host is not owned. Failure: a missing or mistyped
// attribute keeps its default; an image that does not resolve draws untextured.
#include "math/RgbaC.h"
#include "objects/SceneObjectC.h"

#include <vector>

class ImageImportableC;
class ImportHandleC;

// Kind codes of the special objects (0 is a plain object).
enum SpecialObjectKind {
  OBJECT_KIND_PLAIN = 0,
  OBJECT_KIND_BILLBOARD = 1,
  OBJECT_KIND_STREAM = 2,
  OBJECT_KIND_WARP = 3,
  OBJECT_KIND_NOISE = 4,
  OBJECT_KIND_CROSS_ARRAY = 5,
  OBJECT_KIND_TEXTURE = 6,
};

// The value of a file attribute: the handle in effect and the file's own time.
struct FileAttributeC {
  ImportHandleC* handle = nullptr;
  int time = 0;
};

class SpecialObjectC : public SceneObjectC {
public:
  // Loads the plain object's record, then looks the attributes up again.
  int load(ChunkReaderC* reader) override;
  void finish_loading() override;
  // The plain evaluation, then the attributes at the document time.
  void evaluate(int scene_time, int document_time) override;
  void set_draw_host(SceneDrawHostC* host) override;

protected:
  // Registers an attribute: its name, parameter type code and the member it is read into
  // (int, float, RgbaC or FileAttributeC). The constructors call it for each attribute.
  void attribute(const char* name, int type, void* target);

  // The image behind a file attribute, evaluated at the file's time (null when the
  // attribute names no image).
  ImageImportableC* resolve_image(const FileAttributeC& file);
  // Binds the image's texture (flags 0x28) with texturing on; without an image, texturing
  // goes off.
  void bind_image(ImageImportableC* image);

  // The corner offsets c0 ... c3 of a quad of half sizes sx, sy facing the viewer, from the
  // current modelview matrix, turned by `radians` in the view plane.
  static void view_quad(float sx, float sy, float radians, Vec3C corners[4]);

  SceneDrawHostC* m_host = nullptr;
  int m_document_time = 0;

private:
  struct Slot {
    const char* name;
    int type;
    void* target;
    int index;
  };
  std::vector<Slot> m_slots;
};
