// The program's own module entry points offer its OpenGL device driver.
#include "registry/PluginApi.h"
#include "registry/WellKnownIds.h"

#include <gtest/gtest.h>

// Expands the module's exported entry points into this program, so the functions called below are
// the program's own.
KOLVANE_MODULE_ENTRY_POINTS

TEST(ProgramModuleInterface, OffersTheOpenGLDeviceDriver)
{
  EXPECT_EQ(get_api_version(), 7);
  // Exactly one descriptor; the calls below show that index 1 and a negative index give null.
  ASSERT_EQ(get_classdesc_count(), 1);
  PluginClass::ClassDescC* descriptor = get_classdesc(0);
  ASSERT_NE(descriptor, nullptr);
  EXPECT_EQ(descriptor->get_class_id(), CID_OPENGL_DEVICE);
  EXPECT_EQ(descriptor->get_class_type(), CLASS_TYPE_DEVICE_DRIVER);
  EXPECT_EQ(get_classdesc(1), nullptr);
  EXPECT_EQ(get_classdesc(-1), nullptr);
  // The module name must be present and not empty.
  ASSERT_NE(get_dll_name(), nullptr);
  EXPECT_STRNE(get_dll_name(), "");
}

#include "player/BuiltinClasses.h"
#include "registry/ClassDescC.h"

#include <string>
#include <vector>

namespace {

// Counts calls through the user pointer.
void count_pump(void* user)
{
  ++*static_cast<int*>(user);
}

TEST(BuiltinClasses, RegisteredInTheLauncherOrderWithAPumpAfterEach)
{
  ClassRegistryC registry;
  int pumps = 0;
  register_builtin_classes(registry, count_pump, &pumps);
  ASSERT_EQ(registry.get_class_count(), 6);
  // The pump is called once for each class registered, six in all.
  EXPECT_EQ(pumps, 6);
  std::vector<int> types;
  for (int i = 0; i < registry.get_class_count(); ++i)
    types.push_back(registry.get_class(i)->get_class_type());
  // Device driver, the two image importers, the three effects.
  EXPECT_EQ(types, (std::vector<int>{CLASS_TYPE_DEVICE_DRIVER, CLASS_TYPE_FILE_IMPORTER, CLASS_TYPE_FILE_IMPORTER,
                                     CLASS_TYPE_EFFECT, CLASS_TYPE_EFFECT, CLASS_TYPE_EFFECT}));
  EXPECT_EQ(registry.get_class(0)->get_class_id(), CID_OPENGL_DEVICE);
  // The importers and effects are compared by descriptor pointer, the device only by its class id.
  EXPECT_EQ(registry.get_class(1), get_jpg_import_desc());
  EXPECT_EQ(registry.get_class(2), get_png_import_desc());
  EXPECT_EQ(registry.get_class(3), get_x_image_desc());
  EXPECT_EQ(registry.get_class(4), get_roto_sphere_desc());
  EXPECT_EQ(registry.get_class(5), get_roto_box_desc());
}

} // namespace
