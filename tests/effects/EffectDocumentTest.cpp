// Stored effects and gizmos cut short or damaged anywhere: loading answers an error or
// stops cleanly, never reads outside the data, and leaves a drawable object behind.
#include "FxTestSupport.h"

#include "BlurGizmoC.h"
#include "BorderGizmoC.h"
#include "RenderGizmoC.h"
#include "RotoBoxEffectC.h"
#include "RotoSphereEffectC.h"
#include "XImageEffectC.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

struct Kind {
  const char* name;
  std::function<DataObjectC*()> make;
};

void release(DataObjectC* object)
{
  object->release();
}

} // namespace

TEST(EffectDocuments, EveryPrefixAndFlippedByteLoadsSafely)
{
  const Kind kinds[] = {
      {"Render", [] { return static_cast<DataObjectC*>(new RenderGizmoC()); }},
      {"Border", [] { return static_cast<DataObjectC*>(new BorderGizmoC()); }},
      {"Blur", [] { return static_cast<DataObjectC*>(new BlurGizmoC()); }},
      {"X-Image", [] { return static_cast<DataObjectC*>(new XImageEffectC()); }},
      {"RotoSphere", [] { return static_cast<DataObjectC*>(new RotoSphereEffectC()); }},
      {"RotoBox", [] { return static_cast<DataObjectC*>(new RotoBoxEffectC()); }},
  };
  DeviceSetC no_devices;
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.name);
    std::unique_ptr<DataObjectC, void (*)(DataObjectC*)> original(kind.make(), release);
    const FxBytes document = save_one_chunk(*original);
    {
      std::unique_ptr<DataObjectC, void (*)(DataObjectC*)> whole(kind.make(), release);
      EXPECT_EQ(load_one_chunk(*whole, document), 0);
    }
    // Effects are large; every few bytes is enough to cut inside every kind of field.
    const size_t step = document.size() > 4000 ? 5 : 1;
    for (size_t length = 0; length < document.size(); length += step) {
      FxBytes cut(document.begin(), document.begin() + static_cast<long>(length));
      std::unique_ptr<DataObjectC, void (*)(DataObjectC*)> loaded(kind.make(), release);
      EXPECT_NE(load_one_chunk(*loaded, cut), 0) << "cut at " << length;
    }
    for (size_t at = 14; at < document.size(); at += step * 3) {
      FxBytes flipped = document;
      flipped[at] ^= 0xA5;
      std::unique_ptr<DataObjectC, void (*)(DataObjectC*)> loaded(kind.make(), release);
      load_one_chunk(*loaded, flipped);
      // Whatever was read, the object still evaluates without a device.
      if (std::string(kind.name) == "X-Image" || std::string(kind.name).rfind("Roto", 0) == 0)
        static_cast<EffectBaseC*>(loaded.get())->eval_state(100, &no_devices, nullptr);
    }
  }
}
