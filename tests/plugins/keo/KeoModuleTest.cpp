// The keo module as the player loads it: keo.dat from the program's data folder, through
// dlopen and the registry's plug-in scan, answering the plug-in interface, and its classes
// created by identifier.
#include "CaptureStderr.h"
#include "contracts/EffectBaseC.h"
#include "contracts/GizmoBaseC.h"
#include "imports/ImportableBaseC.h"
#include "registry/ClassDescC.h"
#include "registry/ClassRegistryC.h"
#include "registry/PluginModuleC.h"
#include "registry/WellKnownIds.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// The build places keo.dat in this folder of the binary tree.
const std::string DATA_DIR = std::string(KOLVANE_BINARY_DIR) + "/app/data";
// These identifiers are compared with the descriptors and also used to create both classes through
// the registry.
const ClassIdentC PLAYER_ID(0x0B492400, 0x52474F00);
const ClassIdentC IMPORTER_ID(0x7031F600, 0x748B4C00);

} // namespace

TEST(KeoModule, AnswersTwoDescriptorsAndInterfaceVersion7)
{
  PluginModuleC module;
  ASSERT_TRUE(module.load((DATA_DIR + "/keo.dat").c_str()));
  EXPECT_EQ(module.get_api_version(), 7);
  EXPECT_STREQ(module.get_dll_name(), "keo.dll - 3D scene");
  ASSERT_EQ(module.get_classdesc_count(), 2);
  // Indices above and below the two descriptors both answer null.
  EXPECT_EQ(module.get_classdesc(2), nullptr);
  EXPECT_EQ(module.get_classdesc(-1), nullptr);

  PluginClass::ClassDescC* player = module.get_classdesc(0);
  PluginClass::ClassDescC* importer = module.get_classdesc(1);
  ASSERT_NE(player, nullptr);
  ASSERT_NE(importer, nullptr);
  // The player reports class type 1 and the importer 2.
  EXPECT_EQ(player->get_class_type(), 1);
  EXPECT_EQ(player->get_class_id(), PLAYER_ID);
  EXPECT_EQ(player->get_super_class_id(), SC_EFFECT);
  EXPECT_STREQ(player->get_name(), "KEO Player");
  EXPECT_STREQ(player->get_description(), "KEO Player");
  EXPECT_STREQ(player->get_help_filename(), "res://enginehelp.html");
  EXPECT_EQ(player->get_extension_count(), 0);
  EXPECT_EQ(player->get_extension(0), nullptr);

  EXPECT_EQ(importer->get_class_type(), 2);
  EXPECT_EQ(importer->get_class_id(), IMPORTER_ID);
  EXPECT_EQ(importer->get_super_class_id(), SC_IMPORT);
  // The importer's name keeps a trailing space, which the scan log below prints too.
  EXPECT_STREQ(importer->get_name(), "KEO 3D Scene ");
  EXPECT_STREQ(importer->get_description(), "Importer for KEO 3D scenes");
  EXPECT_STREQ(importer->get_help_filename(), "res://keohelp.html");
  // Author and URL are shared by both descriptors, while their notices differ.
  EXPECT_STREQ(player->get_author(), importer->get_author());
  EXPECT_STREQ(player->get_url(), importer->get_url());
  EXPECT_STRNE(player->get_notice(), importer->get_notice());
  ASSERT_EQ(importer->get_extension_count(), 1);
  EXPECT_STREQ(importer->get_extension(0), "keo");
  EXPECT_EQ(importer->get_extension(1), nullptr);
  // Each descriptor requires exactly one device, the OpenGL one, and index 1 answers CID_NONE.
  for (PluginClass::ClassDescC* descriptor : {player, importer}) {
    ASSERT_EQ(descriptor->get_required_device_count(), 1);
    EXPECT_EQ(descriptor->get_required_device(0), CID_OPENGL_DEVICE);
    EXPECT_EQ(descriptor->get_required_device(1), CID_NONE);
  }
}

TEST(KeoModule, ThePluginScanRegistersBothClassesAndCreatesThemByIdentifier)
{
  ClassRegistryC registry;
  // CaptureStderr collects what load_plugins prints until finish is called; the log is matched as
  // one block, so the order of lines matters.
  CaptureStderr capture;
  registry.load_plugins(DATA_DIR.c_str());
  const std::string out = capture.finish();
  // Interface version 7 is printed as "API version: 0.7".
  EXPECT_NE(out.find("Loading plugin keo.dat...\nAPI version: 0.7\n2 classes\n * KEO Player\n * KEO 3D Scene \n"),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("Failed"), std::string::npos) << out;
  ASSERT_EQ(registry.get_class_count(), 2);
  // The module is named by its file name alone, without the folder.
  EXPECT_STREQ(registry.get_module_name(0), "keo.dat");

  // Objects made by the module, used through the interfaces only, released while the
  // module is loaded.
  EffectBaseC* player = static_cast<EffectBaseC*>(registry.create_object(PLAYER_ID));
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->get_class_id(), PLAYER_ID);
  EXPECT_STREQ(player->get_class_name(), "KEO Player");
  // The player holds five gizmos in this fixed order, and index 5 answers null.
  ASSERT_EQ(player->get_gizmo_count(), 5);
  const char* names[5] = {"Transform", "Attributes", "Render", "Fog", "Border"};
  for (int i = 0; i < 5; ++i)
    EXPECT_STREQ(player->get_gizmo(i)->get_name(), names[i]);
  EXPECT_EQ(player->get_gizmo(5), nullptr);

  // The cast relies on the object made for IMPORTER_ID being an ImportableBaseC.
  ImportableBaseC* importer = static_cast<ImportableBaseC*>(registry.create_object(IMPORTER_ID));
  ASSERT_NE(importer, nullptr);
  EXPECT_EQ(importer->get_class_id(), IMPORTER_ID);
  EXPECT_EQ(importer->get_super_class_id(), SC_IMPORT);
  EXPECT_STREQ(importer->get_class_name(), "KEO 3D Scene");
  // The importer names the player as the effect that shows its scenes.
  EXPECT_EQ(importer->get_default_effect(), PLAYER_ID);
  // Before any file is loaded, the info already counts one mesh.
  EXPECT_STREQ(importer->get_info(), "0 nodes, 1 meshes, 0 cameras, 0 materials, 0 lights");
  const std::string scene = std::string(KOLVANE_SOURCE_DIR) + "/tests/plugins/keo/data/cube.keo";
  EXPECT_TRUE(importer->load_file(scene.c_str(), nullptr));
  EXPECT_STREQ(importer->get_info(), "2 nodes, 2 meshes, 1 cameras, 1 materials, 1 lights");
  EXPECT_STREQ(importer->get_filename(), scene.c_str());

  importer->release();
  player->release();
}
