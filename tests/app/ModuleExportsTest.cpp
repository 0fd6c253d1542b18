// The program's own module entry points offer its OpenGL device driver.
#include "PluginApi.h"
#include "WellKnownIds.h"

#include <gtest/gtest.h>

KOLVANE_MODULE_ENTRY_POINTS

TEST(ProgramModuleInterface, OffersTheOpenGLDeviceDriver)
{
  EXPECT_EQ(get_api_version(), 7);
  ASSERT_EQ(get_classdesc_count(), 1);
  PluginClass::ClassDescC* descriptor = get_classdesc(0);
  ASSERT_NE(descriptor, nullptr);
  EXPECT_EQ(descriptor->get_class_id(), CID_OPENGL_DEVICE);
  EXPECT_EQ(descriptor->get_class_type(), CLASS_TYPE_DEVICE_DRIVER);
  EXPECT_EQ(get_classdesc(1), nullptr);
  EXPECT_EQ(get_classdesc(-1), nullptr);
  ASSERT_NE(get_dll_name(), nullptr);
  EXPECT_STRNE(get_dll_name(), "");
}
