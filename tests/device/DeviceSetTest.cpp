/*
 * Checks the device set and the OpenGL driver that goes into it: looking devices up by kind, class
 * or index, removing them, creating the driver from its class descriptor and reaching its viewport
 * and GUI drawing interfaces. The typed lookup helpers are checked to answer null for anything
 * absent or of another kind. A last test checks that a ViewportBoxScope restores both boxes of a
 * viewport when it goes out of scope.
 */
#include "DeviceLookup.h"
#include "DeviceSetC.h"
#include "OpenGLDeviceC.h"
#include "OpenGLDeviceDescC.h"
#include "OpenGLViewportC.h"
#include "registry/WellKnownIds.h"
#include "ViewportBoxScope.h"

#include <gtest/gtest.h>

TEST(DeviceSet, EmptySetAnswersNull)
{
  DeviceSetC set;
  EXPECT_EQ(set.get_device_count(), 0);
  EXPECT_EQ(set.get_device(SC_GRAPHICS_DEVICE), nullptr);
  EXPECT_EQ(set.get_device_by_class(CID_OPENGL_DEVICE), nullptr);
  EXPECT_EQ(set.get_device_at(0), nullptr);
  EXPECT_EQ(set.get_device_at(-1), nullptr);
}

TEST(DeviceSet, LooksUpByKindAndClassAndRemoves)
{
  DeviceSetC set;
  // Both devices are handed to the set as raw pointers and the test frees neither itself.
  OpenGLDeviceC* first = new OpenGLDeviceC();
  OpenGLDeviceC* second = new OpenGLDeviceC();
  set.add_device(first);
  set.add_device(second);
  // A null device is ignored: the count stays at 2.
  set.add_device(nullptr);
  EXPECT_EQ(set.get_device_count(), 2);
  // Lookups by kind and by class answer the first matching device in order of adding, so first
  // wins over second.
  EXPECT_EQ(set.get_device(SC_GRAPHICS_DEVICE), first);
  EXPECT_EQ(set.get_device(SC_VIEWPORT), nullptr);
  EXPECT_EQ(set.get_device_by_class(CID_OPENGL_DEVICE), first);
  EXPECT_EQ(set.get_device_by_class(CID_OPENGL_BUFFER), nullptr);
  EXPECT_EQ(set.get_device_at(1), second);
  EXPECT_EQ(set.get_device_at(2), nullptr);

  // A class that is not present changes nothing.
  set.remove_device(CID_SCENE_EFFECT);
  EXPECT_EQ(set.get_device_count(), 2);
  EXPECT_EQ(set.get_device_at(0), first);

  // Only the first device of the class is removed; the other OpenGL device moves to index 0.
  set.remove_device(CID_OPENGL_DEVICE);
  EXPECT_EQ(set.get_device_count(), 1);
  EXPECT_EQ(set.get_device_at(0), second);
}

TEST(DeviceSet, DriverDescriptorCreatesTheDriver)
{
  PluginClass::ClassDescC* desc = get_opengl_device_desc();
  ASSERT_NE(desc, nullptr);
  // The descriptor is a single object: a second call answers the same pointer.
  EXPECT_EQ(desc, get_opengl_device_desc());
  EXPECT_EQ(desc->get_class_type(), CLASS_TYPE_DEVICE_DRIVER);
  EXPECT_TRUE(desc->get_class_id() == CID_OPENGL_DEVICE);
  EXPECT_TRUE(desc->get_super_class_id() == SC_GRAPHICS_DEVICE);
  EXPECT_STREQ(desc->get_name(), "OpenGL Device Driver");
  EXPECT_STREQ(desc->get_description(), "OpenGL Device Driver");
  EXPECT_STREQ(desc->get_help_filename(), "res://OpenGLDeviceHelp.html");
  EXPECT_EQ(desc->get_extension_count(), 0);
  EXPECT_EQ(desc->get_required_device_count(), 0);
  // Index 3 lies past the zero required devices and answers CID_NONE.
  EXPECT_TRUE(desc->get_required_device(3) == CID_NONE);

  ObjectRootC* object = desc->create_instance();
  ASSERT_NE(object, nullptr);
  // create_instance answers the object root, and the cast relies on the descriptor's class being a
  // graphics driver.
  GraphicsDriverC* driver = static_cast<GraphicsDriverC*>(object);
  EXPECT_TRUE(driver->get_class_id() == CID_OPENGL_DEVICE);
  EXPECT_STREQ(driver->get_class_name(), "OpenGL Device Driver");
  EXPECT_TRUE(driver->has_settings());
  EXPECT_EQ(driver->get_state(), 0);
  EXPECT_EQ(driver->save(nullptr), 0);
  EXPECT_EQ(driver->load(nullptr), 0);
  EXPECT_EQ(driver->get_interface(SC_BUFFER), nullptr);
  DeviceFacetC* draw = driver->get_interface(SC_GUI_DRAW);
  ASSERT_NE(draw, nullptr);
  EXPECT_STREQ(draw->get_class_name(), "OpenGL GUIDI");
  EXPECT_FALSE(draw->has_settings());
  DeviceFacetC* viewport = driver->get_interface(SC_VIEWPORT);
  ASSERT_NE(viewport, nullptr);
  EXPECT_STREQ(viewport->get_class_name(), "OpenGL Viewport");
  // The viewport facet answers null even when asked for its own kind.
  EXPECT_EQ(viewport->get_interface(SC_VIEWPORT), nullptr);
  // The instance came from create_instance and is given back with release().
  object->release();
}

TEST(DeviceSet, TypedLookupsAnswerNullForWhatIsMissingOrOfAnotherKind)
{
  EXPECT_EQ(graphics_device(nullptr), nullptr);
  EXPECT_EQ(opengl_device(nullptr), nullptr);
  EXPECT_EQ(viewport_of(nullptr), nullptr);
  EXPECT_EQ(gui_painter_of(nullptr), nullptr);
  DeviceSetC set;
  EXPECT_EQ(graphics_device(&set), nullptr);
  EXPECT_EQ(opengl_device(&set), nullptr);

  OpenGLDeviceC* device = new OpenGLDeviceC();
  set.add_device(device);
  EXPECT_EQ(graphics_device(&set), device);
  EXPECT_EQ(opengl_device(&set), device);
  ViewportInterfaceC* viewport = viewport_of(device);
  ASSERT_NE(viewport, nullptr);
  EXPECT_EQ(viewport, device->get_interface(SC_VIEWPORT));
  GuiPainterC* painter = gui_painter_of(device);
  ASSERT_NE(painter, nullptr);
  EXPECT_EQ(painter, device->get_interface(SC_GUI_DRAW));
  // Interfaces hand out no further interfaces.
  EXPECT_EQ(viewport_of(viewport), nullptr);
  EXPECT_EQ(gui_painter_of(viewport), nullptr);
}

TEST(DeviceSet, ViewportBoxScopePutsBothBoxesBack)
{
  OpenGLViewportC viewport;
  const Box2C layout(Vec2C(0, 0), Vec2C(640, 480));
  const Box2C view(Vec2C(-80, 0), Vec2C(720, 480));
  viewport.set_layout_box(layout);
  viewport.set_view_box(view);
  {
    // The scope saves both boxes when constructed and puts them back when it ends, whatever was
    // set in between.
    ViewportBoxScope boxes(&viewport);
    viewport.set_layout_box(Box2C(Vec2C(1, 2), Vec2C(3, 4)));
    viewport.set_view_box(Box2C(Vec2C(5, 6), Vec2C(7, 8)));
    EXPECT_TRUE(boxes.saved_layout() == layout);
    EXPECT_TRUE(boxes.saved_view() == view);
  }
  EXPECT_TRUE(viewport.get_layout_box() == layout);
  EXPECT_TRUE(viewport.get_view_box() == view);
  // A scope over a null viewport must construct and destroy without touching anything.
  ViewportBoxScope nothing(nullptr);
}
