// The module's OpenGL capability flags: version strings, whole-word extension matching, and
// a load from a real context.
#include "effect/GLCapabilitiesC.h"
#include "FxTestSupport.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

// Each case pairs a version string with the expected flags: a leading "1.2" sets only the first,
// "2.1" counts as beyond 1.4, text before the number as in "OpenGL 1.3" still reads as 1.3, and an
// empty or null string gives all three zero.
TEST(GLCapabilities, VersionFlags)
{
  const struct {
    const char* version;
    int v12, v13, v14;
  } cases[] = {
      {"1.1.0", 0, 0, 0},
      {"1.2 Mesa", 1, 0, 0},
      {"1.3.1", 1, 1, 0},
      {"1.5.0 NVIDIA", 1, 1, 1},
      {"4.5 (Compatibility Profile) Mesa 22.3.6", 1, 1, 1},
      {"2.1 Mesa 21.0", 1, 1, 1},
      {"OpenGL 1.3", 1, 1, 0},
      {"", 0, 0, 0},
      {nullptr, 0, 0, 0},
  };
  for (const auto& c : cases) {
    // The flags start at 9 so that every case, the all-zero ones included, must write each flag.
    uint8_t a = 9, b = 9, d = 9;
    GLCapabilitiesC::parse_version(c.version, a, b, d);
    EXPECT_EQ(a, c.v12) << (c.version ? c.version : "null");
    EXPECT_EQ(b, c.v13) << (c.version ? c.version : "null");
    EXPECT_EQ(d, c.v14) << (c.version ? c.version : "null");
  }
}

TEST(GLCapabilities, ExtensionsMatchOnlyAsWholeWords)
{
  // "GL_ARB_shadow" here is only the start of a longer name and "GL_ARB_multitexture" only the end
  // of "XGL_ARB_multitexture", so neither may match.
  const char* list = "GL_ARB_shadow_ambient GL_EXT_bgra XGL_ARB_multitexture GL_NV_fence";
  EXPECT_FALSE(GLCapabilitiesC::has_word(list, "GL_ARB_shadow"));
  EXPECT_TRUE(GLCapabilitiesC::has_word(list, "GL_ARB_shadow_ambient"));
  EXPECT_TRUE(GLCapabilitiesC::has_word(list, "GL_EXT_bgra"));
  EXPECT_FALSE(GLCapabilitiesC::has_word(list, "GL_ARB_multitexture"));
  EXPECT_TRUE(GLCapabilitiesC::has_word(list, "GL_NV_fence")); // at the end
  EXPECT_FALSE(GLCapabilitiesC::has_word(list, ""));
  // A needle that spans two words, with the space between them, must not match either.
  EXPECT_FALSE(GLCapabilitiesC::has_word(list, "GL_EXT_bgra XGL_ARB_multitexture"));
  EXPECT_FALSE(GLCapabilitiesC::has_word(nullptr, "GL_EXT_bgra"));
  // A later whole occurrence is found after a partial one.
  EXPECT_TRUE(GLCapabilitiesC::has_word("GL_ARB_shadow_ambient GL_ARB_shadow", "GL_ARB_shadow"));

  GLCapabilitiesC caps;
  // The third string holds window-system names; its trailing "X" keeps "WGL_EXT_swap_control" from
  // counting as a whole word.
  caps.load_from_strings("1.3", "GL_ARB_shadow_ambient GL_ARB_multitexture", "WGL_ARB_pbuffer WGL_EXT_swap_controlX");
  EXPECT_FALSE(caps.has_gl_extension("GL_ARB_shadow"));
  EXPECT_TRUE(caps.has_gl_extension("GL_ARB_shadow_ambient"));
  EXPECT_TRUE(caps.has_gl_extension("GL_ARB_multitexture"));
  EXPECT_TRUE(caps.has_ws_extension("WGL_ARB_pbuffer"));
  EXPECT_FALSE(caps.has_ws_extension("WGL_EXT_swap_control"));
  // Without a version string nothing is present.
  caps.load_from_strings(nullptr, "GL_ARB_multitexture", "WGL_ARB_pbuffer");
  EXPECT_FALSE(caps.has_gl_extension("GL_ARB_multitexture"));
  EXPECT_FALSE(caps.has_ws_extension("WGL_ARB_pbuffer"));
  EXPECT_EQ(caps.gl12, 0);
  // 83 distinct OpenGL names and 9 window-system names.
  for (int i = 0; i < GLCapabilitiesC::GL_EXTENSION_COUNT; ++i) {
    ASSERT_NE(GLCapabilitiesC::gl_extension_name(i), nullptr);
    for (int j = 0; j < i; ++j)
      EXPECT_STRNE(GLCapabilitiesC::gl_extension_name(i), GLCapabilitiesC::gl_extension_name(j));
  }
  // The first index past the range answers null.
  EXPECT_EQ(GLCapabilitiesC::gl_extension_name(GLCapabilitiesC::GL_EXTENSION_COUNT), nullptr);
  // Index 8 is the last of the nine window-system names.
  EXPECT_STREQ(GLCapabilitiesC::ws_extension_name(8), "WGL_NV_render_texture_rectangle");
}

TEST(GLCapabilities, LoadsFromTheCurrentContext)
{
  // Without a device the test stops and reports the scene's error text.
  GLScene scene;
  ASSERT_NE(scene.device(), nullptr) << scene.error();
  scene.begin_frame();
  ASSERT_TRUE(load_gl_capabilities());
  const GLCapabilitiesC& caps = gl_capabilities();
  // Mesa's compatibility contexts are far beyond 1.4 and offer multitexturing.
  EXPECT_EQ(caps.gl12, 1);
  EXPECT_EQ(caps.gl14, 1);
  EXPECT_TRUE(caps.has_gl_extension("GL_ARB_multitexture"));
  // The driver's own extension string is the reference: for every known name, the loaded flag must
  // agree with a whole-word search of that string.
  const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  ASSERT_NE(extensions, nullptr);
  for (int i = 0; i < GLCapabilitiesC::GL_EXTENSION_COUNT; ++i) {
    const char* name = GLCapabilitiesC::gl_extension_name(i);
    EXPECT_EQ(caps.has_gl_extension(name), GLCapabilitiesC::has_word(extensions, name)) << name;
  }
  // No window-system layer here speaks WGL.
  for (int i = 0; i < GLCapabilitiesC::WS_EXTENSION_COUNT; ++i)
    EXPECT_FALSE(caps.has_ws_extension(GLCapabilitiesC::ws_extension_name(i)));
}
