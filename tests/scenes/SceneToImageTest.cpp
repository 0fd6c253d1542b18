/*
 * Tests the import that renders a Scene entry's composition into an offscreen buffer. Its width
 * and height are each rounded to a nearest power of two, and buffers are shared through a pool
 * with one entry per size. The tests cover that rounding and the pool's lifetime, an X-Image
 * mapping the rendered picture, a composition mapping its own picture, the no-source case, and
 * saving. The pool is read through static accessors, so its counts carry over between tests unless
 * every import list is released.
 */
#include "SceneTestSupport.h"

#include "BufferInterfaceC.h"
#include "composition/LayerTrackC.h"
#include "CoreTestUtil.h"
#include "EffectHelpers.h"
#include "imports/ImportHandleC.h"
#include "params/FileParameterC.h"
#include "persist/InitializeReason.h"
#include "registry/WellKnownIds.h"
#include "SceneImportC.h"
#include "SceneToImageImportC.h"
#include "XImageEffectC.h"

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <vector>

using namespace coretest;

namespace {

const RgbaC BLUE(0.0f, 0.0f, 1.0f, 1.0f);
const RgbaC RED(1.0f, 0.0f, 0.0f, 1.0f);
const RgbaC GREEN(0.0f, 1.0f, 0.0f, 1.0f);
const RgbaC WHITE(1.0f, 1.0f, 1.0f, 1.0f);

SceneToImageImportC* picture_of(ImportListC* imports, ImportHandleC* scene, const char* name)
{
  // create_empty runs before set_source. The function answers the importable rather than its
  // handle, which is why handle_of exists.
  SceneToImageImportC* picture = new SceneToImageImportC();
  picture->create_empty(nullptr);
  picture->set_source(scene);
  imports->add_importable(picture, 0)->set_name(name);
  return picture;
}

ImportHandleC* handle_of(ImportListC* imports, ImportableBaseC* importable)
{
  // This is a linear search over the list's handles. It answers null when the importable was never
  // added to this list.
  for (int i = 0; i < imports->get_handle_count(); ++i) {
    if (imports->get_handle(i)->get_importable() == importable)
      return imports->get_handle(i);
  }
  return nullptr;
}

// An X-Image that maps the picture, scaled.
XImageEffectC* add_mapped(LayerTrackC* layer, ImportHandleC* picture, float x, float y, float scale)
{
  // With a picture as its image source the quad takes the picture's size times scale. For example,
  // a 64 x 32 picture at scale 2 covers 128 x 64 layout units.
  XImageEffectC* image = add_quad(layer, x, y, WHITE, scale);
  file_param(image->get_gizmo(1), XImageEffectC::IMAGE_SOURCE)->set_file(0, picture);
  return image;
}

// The buffer's pixel (x, y), RGBA.
ScenePixel buffer_pixel(BufferInterfaceC* buffer, int width, int height, int x, int y)
{
  // The whole buffer is read on every call, so width and height must match the buffer's real size.
  // If the buffer is null or the read fails, the -1 channels make near_colour fail instead of
  // reading garbage.
  std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4);
  if (!buffer || !buffer->read_pixels(BUFFER_PIXELS_RGBA, pixels.data()))
    return ScenePixel{-1, -1, -1, -1};
  // Rows are width pixels long. For example, (60, 5) in a 64-wide buffer starts at byte (5 * 64 +
  // 60) * 4 = 1520.
  const unsigned char* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
  return ScenePixel{p[0], p[1], p[2], p[3]};
}

} // namespace

TEST(SceneToImage, NearestPowerOfTwo)
{
  // Down to P/2 only when n - P/2 < (P - n) / 2: within the lower third of the octave.
  const int cases[][2] = {{1, 1}, {2, 2}, {3, 4}, {5, 8}, {6, 8}, {80, 64}, {85, 128}, {480, 512}, {500, 512},
                          {600, 512}, {640, 512}, {682, 512}, {683, 1024}, {1024, 1024}};
  // The halving uses integer division. For 85: 85 - 64 = 21 and (128 - 85) / 2 = 21, so it rounds
  // up to 128. For 682: 170 < 171, so it stays at 512. For 683: 171 < 170 fails, so it goes to
  // 1024.
  for (const auto& c : cases)
    EXPECT_EQ(c[1], SceneToImageImportC::nearest_power_of_two(c[0])) << c[0];
}

TEST(SceneToImage, ItemsShareOnePoolEntryPerSizeAndTheLastOneTakesEveryBuffer)
{
  SceneBench bench;
  ASSERT_NE(bench.device(), nullptr) << bench.error();
  ImportListC* imports = new ImportListC();
  // 640 x 480 and 600 x 500 both round to 512 x 512, so they share one pool entry. 64 x 32 already
  // consists of powers of two.
  ImportHandleC* wide = add_scene(imports, make_composition(640, 480, RED), "wide");
  ImportHandleC* tall = add_scene(imports, make_composition(600, 500, GREEN), "tall");
  ImportHandleC* small = add_scene(imports, make_composition(64, 32, BLUE), "small");
  SceneToImageImportC* a = picture_of(imports, wide, "a");
  SceneToImageImportC* b = picture_of(imports, tall, "b");
  // Nothing is made before the first evaluation or the start of the show.
  EXPECT_EQ(0, SceneToImageImportC::get_pool_entry_count());
  EXPECT_EQ(0, bench.device()->get_buffer_count());

  bench.device()->activate();
  // The device is activated before initialize so the buffer is made in its context. Initialising a
  // alone already gives b the same index 0.
  a->initialize(INITIALIZE_START, bench.devices(), nullptr);
  ASSERT_EQ(1, SceneToImageImportC::get_pool_entry_count());
  EXPECT_EQ(512, SceneToImageImportC::get_pool_entry_width(0));
  EXPECT_EQ(512, SceneToImageImportC::get_pool_entry_height(0));
  EXPECT_NE(nullptr, SceneToImageImportC::get_pool_buffer(0));
  EXPECT_EQ(0, a->get_buffer_index());
  EXPECT_EQ(0, b->get_buffer_index());
  EXPECT_EQ(1, bench.device()->get_buffer_count());
  // The info text and the width and height report the scene's own size, not the rounded buffer
  // size.
  EXPECT_STREQ("640 x 480", a->get_info());
  EXPECT_EQ(640.0f, a->get_width());
  EXPECT_EQ(500.0f, b->get_height());

  // A third size adds an entry at the next evaluation; the shared one keeps its buffer.
  BufferInterfaceC* shared = SceneToImageImportC::get_pool_buffer(0);
  SceneToImageImportC* c = picture_of(imports, small, "c");
  // c was added after the start, so its entry is made at its first evaluation.
  c->eval_state(0, bench.devices(), nullptr);
  ASSERT_EQ(2, SceneToImageImportC::get_pool_entry_count());
  EXPECT_EQ(shared, SceneToImageImportC::get_pool_buffer(0));
  EXPECT_EQ(1, c->get_buffer_index());
  EXPECT_EQ(64, SceneToImageImportC::get_pool_entry_width(1));
  EXPECT_EQ(32, SceneToImageImportC::get_pool_entry_height(1));
  EXPECT_EQ(2, bench.device()->get_buffer_count());

  // An item no longer alive gives its entry up at the next update.
  c->set_alive(false);
  // c is no longer alive, and an evaluation of a different item is enough to drop c's entry and
  // its device buffer.
  a->eval_state(0, bench.devices(), nullptr);
  EXPECT_EQ(1, SceneToImageImportC::get_pool_entry_count());
  EXPECT_EQ(1, bench.device()->get_buffer_count());

  // Releasing the list removes every pool entry and every device buffer.
  imports->release();
  EXPECT_EQ(0, SceneToImageImportC::get_pool_entry_count());
  EXPECT_EQ(0, bench.device()->get_buffer_count());
}

TEST(SceneToImage, RendersTheSceneIntoItsBufferAndAnXImageShowsIt)
{
  SceneBench bench;
  ASSERT_NE(bench.device(), nullptr) << bench.error();
  ImportListC* imports = new ImportListC();
  // 64 x 32 red with green over nested x 0 to 41 (a 50 x 50 quad centred at (16, 16)).
  CompositionC* nested = make_composition(64, 32, RED);
  add_quad(add_layer(nested), 16.0f, 16.0f, GREEN);
  ImportHandleC* scene = add_scene(imports, nested, "inner");
  SceneToImageImportC* picture = picture_of(imports, scene, "inner picture");
  CompositionC* parent = make_composition(300, 200, BLUE, false);
  // 128 x 64 at (86, 68)-(214, 132).
  add_mapped(add_layer(parent), handle_of(imports, picture), 150.0f, 100.0f, 2.0f);

  bench.frame(parent, 0);
  // Parent x 100 is picture x (100 - 86) / 2 = 7, which is inside the green. Parent x 200 is
  // picture x 57, which is red. x 80 and y 140 lie outside the 86-214 by 68-132 rectangle.
  EXPECT_COLOUR(bench, 100, 100, 0, 255, 0);
  EXPECT_COLOUR(bench, 160, 75, 0, 255, 0);
  EXPECT_COLOUR(bench, 200, 100, 255, 0, 0);
  EXPECT_COLOUR(bench, 80, 100, 0, 0, 255);
  EXPECT_COLOUR(bench, 150, 140, 0, 0, 255);

  BufferInterfaceC* buffer = SceneToImageImportC::get_pool_buffer(picture->get_buffer_index());
  ASSERT_NE(nullptr, buffer);
  EXPECT_TRUE(near_colour(buffer_pixel(buffer, 64, 32, 5, 5), 0, 255, 0));
  EXPECT_TRUE(near_colour(buffer_pixel(buffer, 64, 32, 60, 5), 255, 0, 0));
  parent->release();
  imports->release();
}

TEST(SceneToImage, ACompositionMappingItsOwnPictureSeesTheLastFinishedOne)
{
  SceneBench bench;
  ASSERT_NE(bench.device(), nullptr) << bench.error();
  ImportListC* imports = new ImportListC();
  ImportHandleC* scene = add_scene(imports, make_composition(64, 64, RED), "mirror");
  SceneToImageImportC* picture = picture_of(imports, scene, "mirror picture");
  // The scene maps its own picture at half size over (16, 16)-(48, 48).
  CompositionC* composition = static_cast<SceneImportC*>(scene->get_importable())->get_composition();
  add_mapped(add_layer(composition), handle_of(imports, picture), 32.0f, 32.0f, 0.5f);

  bench.device()->activate();
  // The scene maps the same buffer it is drawing into. Each evaluation therefore shows the
  // previous result, starting from an empty texture.
  picture->eval_state(0, bench.devices(), nullptr);
  BufferInterfaceC* buffer = SceneToImageImportC::get_pool_buffer(picture->get_buffer_index());
  ASSERT_NE(nullptr, buffer);
  // First picture: the texture was still empty (black).
  EXPECT_TRUE(near_colour(buffer_pixel(buffer, 64, 64, 32, 32), 0, 0, 0));
  EXPECT_TRUE(near_colour(buffer_pixel(buffer, 64, 64, 20, 32), 0, 0, 0));
  EXPECT_TRUE(near_colour(buffer_pixel(buffer, 64, 64, 5, 5), 255, 0, 0));
  // Second: the first picture at half size, its black centre at a quarter.
  picture->eval_state(1, bench.devices(), nullptr);
  EXPECT_TRUE(near_colour(buffer_pixel(buffer, 64, 64, 32, 32), 0, 0, 0));
  EXPECT_TRUE(near_colour(buffer_pixel(buffer, 64, 64, 20, 32), 255, 0, 0));
  EXPECT_TRUE(near_colour(buffer_pixel(buffer, 64, 64, 5, 5), 255, 0, 0));
  imports->release();
}

TEST(SceneToImage, WithoutSourceNothingIsDrawnAndNoTextureIsBound)
{
  SceneBench bench;
  ASSERT_NE(bench.device(), nullptr) << bench.error();
  SceneToImageImportC* picture = new SceneToImageImportC();
  bench.device()->activate();
  // Without a source, initialize makes no pool entry, so the index stays -1.
  picture->initialize(INITIALIZE_START, bench.devices(), nullptr);
  EXPECT_EQ(-1, picture->get_buffer_index());
  EXPECT_EQ(0.0f, picture->get_width());
  EXPECT_EQ(0, picture->get_duration(nullptr));
  EXPECT_EQ(0, picture->get_reference_file_count());
  EXPECT_EQ(0, picture->eval_state(0, bench.devices(), nullptr));
  GLuint texture = 0;
  glGenTextures(1, &texture);
  // A fresh texture is bound first, so the check below shows that bind_texture with no source
  // leaves the current binding untouched.
  glBindTexture(GL_TEXTURE_2D, texture);
  picture->bind_texture(bench.device(), 0x30);
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(static_cast<GLint>(texture), bound);
  glBindTexture(GL_TEXTURE_2D, 0);
  glDeleteTextures(1, &texture);
  picture->release();
}

TEST(SceneToImage, StoresItsNameAndTheSourceEntryAsAFilePatch)
{
  ImportListC* imports = new ImportListC();
  // An earlier entry occupies the list before the scene. The saved number is the scene's id of 4,
  // not its place in the list.
  imports->add_importable(new SceneToImageImportC(), 0);
  ImportHandleC* scene = add_scene(imports, make_composition(10, 10, RED), "scene");
  scene->set_id(4);
  SceneToImageImportC* picture = new SceneToImageImportC();
  picture->set_name("FIRE1 raster");
  picture->set_source(scene);
  const Bytes payload = save_payload(picture);
  SceneToImageImportC* loaded = new SceneToImageImportC();
  PayloadLoader loader(payload);
  EXPECT_EQ(0, loader.load(loaded));
  EXPECT_STREQ("FIRE1 raster", loaded->get_filename());
  ASSERT_EQ(1, loader.reader().get_file_patch_count());
  EXPECT_EQ(4, loader.reader().get_file_patch_index(0));
  // The 30 bytes are a 12-byte chunk header, a 2-byte length, 12 name characters and a 4-byte
  // source number.
  EXPECT_EQ(payload.size(), 12u + 2u + 12u + 4u); // header, name length, "FIRE1 raster", number

  // Without a source the number is -1 and nothing is patched.
  SceneToImageImportC* empty = new SceneToImageImportC();
  PayloadLoader empty_loader(save_payload(empty));
  // This loads into the already used object, and no file patch is registered.
  EXPECT_EQ(0, empty_loader.load(loaded));
  EXPECT_EQ(0, empty_loader.reader().get_file_patch_count());
  picture->release();
  loaded->release();
  empty->release();
  imports->release();
}
