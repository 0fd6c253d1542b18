#include "objects/SceneObjectFactory.h"

#include "objects/BillboardObjectC.h"
#include "objects/CrossArrayObjectC.h"
#include "objects/NoiseObjectC.h"
#include "objects/StreamObjectC.h"
#include "objects/TextureObjectC.h"
#include "objects/WarpObjectC.h"

SceneObjectC* create_scene_object(uint8_t kind)
{
  SceneObjectC* object;
  switch (kind) {
  case OBJECT_KIND_BILLBOARD:
    object = new BillboardObjectC();
    break;
  case OBJECT_KIND_STREAM:
    object = new StreamObjectC();
    break;
  case OBJECT_KIND_WARP:
    object = new WarpObjectC();
    break;
  case OBJECT_KIND_NOISE:
    object = new NoiseObjectC();
    break;
  case OBJECT_KIND_CROSS_ARRAY:
    object = new CrossArrayObjectC();
    break;
  case OBJECT_KIND_TEXTURE:
    object = new TextureObjectC();
    break;
  default:
    object = new SceneObjectC();
    break;
  }
  object->set_object_kind(kind);
  return object;
}
