// The effect support probe module (modules/SupportModule.cpp) loads through the registry and
// its class works: the gizmos and helpers it carries run from the module's own copy.
#include "CaptureStderr.h"
#include "persist/ObjectRootC.h"
#include "registry/ClassRegistryC.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(SupportModule, LoadsAndMakesItsObject)
{
  namespace fs = std::filesystem;
  TempDir data;
  fs::copy_file(fs::path(KV_SUPPORT_MODULE_DIR) / "support.dat", fs::path(data.path()) / "support.dat");
  ClassRegistryC registry;
  CaptureStderr capture;
  registry.load_plugins(data.path().c_str());
  const std::string out = capture.finish();
  EXPECT_NE(out.find("1 classes"), std::string::npos) << out;
  ObjectRootC* object = registry.create_object(ClassIdentC(7, 0x5152));
  ASSERT_NE(object, nullptr);
  object->release();
}
