// Files embedded at build time are found by name and type, in the real executable image.
#include "launcher/BitmapImageC.h"
#include "Resources.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

// Reads the whole file in binary mode into a byte vector; a path that cannot be opened gives an
// empty vector, which the callers assert against so that a missing build file fails the test
// instead of being compared with nothing.
std::vector<unsigned char> read_file(const char* path)
{
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Each row pairs a lookup name and type with the file the build embedded under them, so the
// embedded bytes can be checked byte for byte against the file on disk.
TEST(Resources, EmbeddedFilesAreFoundByNameAndType)
{
  struct Case {
    const char* name;
    const char* type;
    const char* file;
  } cases[] = {
    {"demo", "DMO", KV_DEFAULT_DOCUMENT},
    {"music", "MP3", KV_DEFAULT_MUSIC},
    {"133", "BITMAP", KV_PICTURE_LOADING},
    {"Music", "mp3", KV_DEFAULT_MUSIC},   // names and types ignore case
  };
  for (const Case& c : cases) {
    std::vector<unsigned char> expected = read_file(c.file);
    ASSERT_FALSE(expected.empty()) << c.file;
    // Starting at -1 makes sure find_resource itself writes the size, since a leftover value would
    // not match the file length.
    int size = -1;
    const void* data = find_resource(c.name, c.type, &size);
    ASSERT_NE(data, nullptr) << c.name;
    ASSERT_EQ(size, static_cast<int>(expected.size())) << c.name;
    // memcmp runs only after the size assertion passed, so it never reads past the end of either
    // buffer.
    EXPECT_EQ(std::memcmp(data, expected.data(), expected.size()), 0) << c.name;
  }
}

// A right name with the wrong type, an unknown name and empty strings all miss; the size starts at
// 99 so the test sees find_resource reset it to zero on a miss rather than leave it alone.
TEST(Resources, MissingResourceIsNullWithSizeZero)
{
  const char* lookups[][2] = {{"demo", "MP3"}, {"nothing", "DMO"}, {"", ""}};
  for (auto& lookup : lookups) {
    int size = 99;
    EXPECT_EQ(find_resource(lookup[0], lookup[1], &size), nullptr);
    EXPECT_EQ(size, 0);
  }
  int size = 99;
  // A null name is treated as a miss, with the size still set to zero.
  EXPECT_EQ(find_resource(nullptr, "DMO", &size), nullptr);
  EXPECT_EQ(size, 0);
}

// The replacement table holds name, type and begin and end pointers, so the reported size 3 is end
// minus begin; while it is in place the built-in entries are not found, and passing null with
// count zero brings them back.
TEST(Resources, ReplacedTableAndRestore)
{
  static const unsigned char bytes[] = {1, 2, 3};
  const ResourceEntry table[] = {{"x", "Y", bytes, bytes + 3}};
  set_resource_table(table, 1);
  int size = 0;
  EXPECT_EQ(find_resource("x", "Y", &size), bytes);
  EXPECT_EQ(size, 3);
  EXPECT_EQ(find_resource("demo", "DMO", &size), nullptr);
  // Restoring before the test ends keeps this table, which points into a local array, out of later
  // tests.
  set_resource_table(nullptr, 0);
  EXPECT_NE(find_resource("demo", "DMO", &size), nullptr);
}

// The decoded image holds 4 bytes per pixel, so 310 by 400 pixels gives 496000 bytes; the fourth
// byte of the first pixel is expected to be 255.
TEST(BitmapImage, DecodesTheEmbeddedPicture)
{
  int size = 0;
  const void* data = find_resource("133", "BITMAP", &size);
  ASSERT_NE(data, nullptr);
  BitmapImageC image;
  ASSERT_TRUE(image.decode(data, size));
  EXPECT_EQ(image.get_width(), 310);
  EXPECT_EQ(image.get_height(), 400);
  ASSERT_EQ(image.get_pixels().size(), 310u * 400u * 4u);
  EXPECT_EQ(image.get_pixels()[3], 255);
}

// Each damaged variant is its own vector sized exactly to the damage, so decode must stay inside
// the given length; every variant must fail and leave width 0 and no pixels behind.
TEST(BitmapImage, DamagedFilesAreRefusedWithinTheirBuffer)
{
  int size = 0;
  const unsigned char* data = static_cast<const unsigned char*>(find_resource("133", "BITMAP", &size));
  ASSERT_NE(data, nullptr);
  std::vector<unsigned char> good(data, data + size);
  // patched copies the good file and overwrites bytes at a fixed offset; the offsets used below
  // are header fields of the standard bitmap file layout, whose two headers together take 54
  // bytes, which is why a 53-byte prefix counts as a cut header.
  auto patched = [&](int offset, std::vector<unsigned char> value) {
    std::vector<unsigned char> copy = good;
    std::memcpy(&copy[offset], value.data(), value.size());
    return copy;
  };
  std::vector<std::vector<unsigned char>> bad = {
    {},
    std::vector<unsigned char>(good.begin(), good.begin() + 53),          // header cut
    std::vector<unsigned char>(good.begin(), good.begin() + size - 1),    // pixels cut
    patched(0, {'X', 'M'}),
    patched(28, {8, 0}),                                                  // palette image
    patched(30, {1, 0, 0, 0}),                                            // compressed
    patched(18, {0xFF, 0xFF, 0xFF, 0x7F}),                                // huge width
    patched(22, {0, 0, 0, 0x80}),                                         // most negative height
    patched(10, {0xFF, 0xFF, 0xFF, 0xFF}),                                // pixels past the end
  };
  for (size_t i = 0; i < bad.size(); ++i) {
    BitmapImageC image;
    // The empty case passes a null pointer with size 0, so decode must refuse before reading
    // anything.
    EXPECT_FALSE(image.decode(bad[i].empty() ? nullptr : bad[i].data(), static_cast<int>(bad[i].size()))) << i;
    EXPECT_EQ(image.get_width(), 0) << i;
    EXPECT_TRUE(image.get_pixels().empty()) << i;
  }
}

} // namespace
