/*
 * Maps a kind code to a newly allocated object: each special kind gets its own class, and 0 and
 * every unknown code get a plain SceneObjectC, so an unrecognised code still yields a usable
 * object.
 */
#include "objects/SceneObjectFactory.h"

#include "objects/BillboardObjectC.h"
#include "objects/CrossArrayObjectC.h"
#include "objects/NoiseObjectC.h"
#include "objects/StreamObjectC.h"
#include "objects/TextureObjectC.h"
#include "objects/WarpObjectC.h"

std::unique_ptr<SceneObjectC> create_scene_object(uint8_t kind)
{
  std::unique_ptr<SceneObjectC> object;
  switch (kind) {
  case OBJECT_KIND_BILLBOARD:
    object = std::make_unique<BillboardObjectC>();
    break;
  case OBJECT_KIND_STREAM:
    object = std::make_unique<StreamObjectC>();
    break;
  case OBJECT_KIND_WARP:
    object = std::make_unique<WarpObjectC>();
    break;
  case OBJECT_KIND_NOISE:
    object = std::make_unique<NoiseObjectC>();
    break;
  case OBJECT_KIND_CROSS_ARRAY:
    object = std::make_unique<CrossArrayObjectC>();
    break;
  case OBJECT_KIND_TEXTURE:
    object = std::make_unique<TextureObjectC>();
    break;
  default:
    object = std::make_unique<SceneObjectC>();
    break;
  }
  // The code is recorded on every object, including the plain fallback, so the value passed in is
  // kept as given.
  object->set_object_kind(kind);
  return object;
}
