// The keo module as the player loads it: keo.dat from the program's data folder, through
// dlopen, answering the plug-in interface.
#include "CaptureStderr.h"
#include "ClassRegistryC.h"
#include "PluginModuleC.h"

#include <gtest/gtest.h>
#include <string>

namespace {

const std::string DATA_DIR = std::string(KOLVANE_BINARY_DIR) + "/app/data";

TEST(KeoModule, LoadsFromTheDataFolderWithInterfaceVersion7)
{
  PluginModuleC module;
  ASSERT_TRUE(module.load((DATA_DIR + "/keo.dat").c_str()));
  EXPECT_EQ(module.get_api_version(), 7);
  EXPECT_STREQ(module.get_dll_name(), "keo.dll - 3D scene");
  EXPECT_EQ(module.get_classdesc_count(), 0);
  EXPECT_EQ(module.get_classdesc(0), nullptr);
}

TEST(KeoModule, PassesThePlayersPluginScan)
{
  ClassRegistryC registry;
  CaptureStderr capture;
  registry.load_plugins(DATA_DIR.c_str());
  const std::string out = capture.finish();
  EXPECT_NE(out.find("Loading plugin keo.dat...\nAPI version: 0.7\n0 classes\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("Failed"), std::string::npos) << out;
}

} // namespace
