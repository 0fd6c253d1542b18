#pragma once
// A real OpenGL device in an SDL window (SDL's offscreen driver unless the environment
// names another) for tests that draw and read pixels back.
#include "OpenGLDeviceC.h"
#include "OpenGLViewportC.h"
#include "registry/WellKnownIds.h"

#include <GL/gl.h>
#include <SDL.h>
#include <cstdlib>
#include <gtest/gtest.h>

inline void use_offscreen_video()
{
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
}

// Makes the device as the player does: layout box and view box (0, 0)-(lw, lh), then a
// window of width x height. Fails the test loudly when no window or context can be made.
inline OpenGLDeviceC* make_device(int width, int height, int lw = 640, int lh = 480, int type = 2)
{
  use_offscreen_video();
  OpenGLDeviceC* device = new OpenGLDeviceC();
  ViewportInterfaceC* viewport = static_cast<ViewportInterfaceC*>(device->get_interface(SC_VIEWPORT));
  const Box2C layout(Vec2C(0, 0), Vec2C(static_cast<float>(lw), static_cast<float>(lh)));
  viewport->set_view_box(layout);
  viewport->set_layout_box(layout);
  if (!device->init(nullptr, nullptr, 123, type, width, height, 0, nullptr)) {
    ADD_FAILURE() << "cannot create an OpenGL window: " << SDL_GetError();
    device->release();
    return nullptr;
  }
  return device;
}

// A test of one device made with make_device, released when the test ends.
class GLDeviceTest : public ::testing::Test {
protected:
  void TearDown() override
  {
    if (device)
      device->release();
  }
  // False (with the failure added) when no window or context can be made.
  bool open(int width, int height, int lw = 640, int lh = 480, int type = 2)
  {
    device = make_device(width, height, lw, lh, type);
    return device != nullptr;
  }
  // open, then the device active and cleared to the colour, depth 1 and stencil 0.
  bool open_cleared(const RgbaC& colour, int width, int height, int lw = 640, int lh = 480)
  {
    if (!open(width, height, lw, lh))
      return false;
    device->activate();
    device->clear(15, colour, 1.0f, 0);
    return true;
  }

  OpenGLDeviceC* device = nullptr;
};

struct Pixel {
  int r, g, b, a;
};

inline Pixel read_pixel(int x, int y)
{
  unsigned char p[4] = {0, 0, 0, 0};
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
  return Pixel{p[0], p[1], p[2], p[3]};
}

inline bool near_colour(const Pixel& p, int r, int g, int b, int tolerance = 3)
{
  return std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance && std::abs(p.b - b) <= tolerance;
}

#define EXPECT_PIXEL(px, py, er, eg, eb)                                                         \
  do {                                                                                            \
    const Pixel px_ = read_pixel(px, py);                                                         \
    EXPECT_TRUE(near_colour(px_, er, eg, eb))                                                     \
        << "pixel (" << (px) << ", " << (py) << ") is " << px_.r << " " << px_.g << " " << px_.b   \
        << ", expected " << (er) << " " << (eg) << " " << (eb);                                   \
  } while (0)
