/*
 * Tests how the registry loads plugin modules. Each test copies prebuilt test modules from
 * KV_TEST_MODULE_DIR into a fresh temporary directory and runs load_plugins on it with stderr
 * captured. It then checks the exact progress text and which classes were registered. Broken,
 * non-library and truncated modules must be reported with "Failed." and add no classes, while
 * other modules in the same directory still load. A descriptor registered by hand before loading
 * keeps index 0 and is what find_class returns for its ident.
 */
#include "CaptureStderr.h"
#include "persist/ObjectRootC.h"
#include "registry/ClassRegistryC.h"
#include "registry/TableClassDescC.h"
#include "registry/WellKnownIds.h"
#include "TempDir.h"

#include <gtest/gtest.h>
#include <link.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A minimal object type whose create returns a new instance of itself, so the descriptor below has
// something to instantiate.
class BuiltinObjectC : public ObjectRootC {
public:
  ObjectRootC* create() override { return new BuiltinObjectC(); }
};

// A descriptor of the program's kind, registered before the modules.
struct BuiltinDescC : TableClassDescC<BuiltinObjectC> {
  // Fills the table descriptor with an effect type, the name "Builtin", empty strings and zero
  // counts; only the ident comes from the caller.
  explicit BuiltinDescC(ClassIdentC id)
      : TableClassDescC<BuiltinObjectC>({CLASS_TYPE_EFFECT, id, SC_EFFECT, "Builtin", "", "", "", "", "", 0, {}, 0, {}})
  {
  }
};

// A "data" directory holding copies of the named test modules.
struct DataDir {
  // std::filesystem::copy_file throws if a named module is missing from the module directory, so a
  // misspelt name fails the test at once.
  explicit DataDir(std::initializer_list<const char*> modules)
  {
    for (const char* name : modules)
      fs::copy_file(fs::path(KV_TEST_MODULE_DIR) / name, fs::path(dir.path()) / name);
  }
  // As a member, dir is constructed before the constructor body runs, so the copies go into a
  // directory that already exists.
  TempDir dir;
};

// Returns everything the registry printed while loading, so tests can compare whole texts line by
// line.
std::string load(ClassRegistryC& registry, const DataDir& data)
{
  CaptureStderr capture;
  registry.load_plugins(data.dir.path().c_str());
  return capture.finish();
}

} // namespace

TEST(ClassRegistry, LoadsAValidModule)
{
  DataDir data({"valid.dat"});
  ClassRegistryC registry;
  // The working directory is recorded before loading so that a change left behind by the loader
  // shows up when it is compared afterwards.
  char before[4096];
  ASSERT_NE(getcwd(before, sizeof(before)), nullptr);
  std::string out = load(registry, data);
  EXPECT_EQ(out, "Loading plugin valid.dat...\nAPI version: 0.7\n3 classes\n * Test Alpha\n * Test Gamma\n");
  char after[4096];
  ASSERT_NE(getcwd(after, sizeof(after)), nullptr);
  EXPECT_STREQ(before, after); // the current directory is restored

  // The null descriptor at index 1 adds nothing.
  ASSERT_EQ(registry.get_class_count(), 2);
  EXPECT_STREQ(registry.get_class(1)->get_name(), "Test Gamma");
  // Module names are looked up by class index; index 0 came from valid.dat.
  EXPECT_STREQ(registry.get_module_name(0), "valid.dat");
  // An index past the last class or a negative index gives null rather than reading out of range.
  EXPECT_EQ(registry.get_class(2), nullptr);
  EXPECT_EQ(registry.get_module_name(2), nullptr);
  EXPECT_EQ(registry.get_class(-1), nullptr);

  // Objects are created by ident: (3, 0x5151) belongs to a class in valid.dat, while (2, 0x5151)
  // matches no class and gives null.
  ObjectRootC* object = registry.create_object(ClassIdentC(3, 0x5151));
  ASSERT_NE(object, nullptr);
  object->release(); // released by module code while the module is loaded
  EXPECT_EQ(registry.create_object(ClassIdentC(2, 0x5151)), nullptr);
}

TEST(ClassRegistry, MangledNamesBind)
{
  // mangled.dat must still report 3 classes and register two, just as valid.dat does.
  DataDir data({"mangled.dat"});
  ClassRegistryC registry;
  std::string out = load(registry, data);
  EXPECT_NE(out.find("3 classes"), std::string::npos) << out;
  EXPECT_EQ(registry.get_class_count(), 2);
}

TEST(ClassRegistry, BrokenModulesAreSkippedWithTheirTexts)
{
  struct Case {
    const char* module;
    const char* text;
  } cases[] = {
      {"version17.dat", "Loading plugin version17.dat...\nAPI version: 1.7\nFailed.\n"},
      {"nocount.dat", "Loading plugin nocount.dat...\nDLL_IFACE: class_desc_count failed\nFailed.\n"},
      {"noversion.dat", "Loading plugin noversion.dat...\nDLL_IFACE: class_api_version failed\nFailed.\n"},
      {"noname.dat", "Loading plugin noname.dat...\nDLL_IFACE: class_dll_name failed\nFailed.\n"},
      {"noclassdesc.dat", "Loading plugin noclassdesc.dat...\nDLL_IFACE: class_classdesc failed\nFailed.\n"},
  };
  // A fresh directory and registry for each case, so one module's failure cannot leave classes
  // behind for the next.
  for (const Case& c : cases) {
    DataDir data({c.module});
    ClassRegistryC registry;
    EXPECT_EQ(load(registry, data), c.text);
    EXPECT_EQ(registry.get_class_count(), 0) << c.module;
  }
}

TEST(ClassRegistry, NonLibraryIsSkippedAndOthersStillLoad)
{
  DataDir data({"garbage.dat", "valid.dat"});
  ClassRegistryC registry;
  std::string out = load(registry, data);
  // Sorted order: garbage.dat first, reported with dlopen's reason, then valid.dat.
  EXPECT_EQ(out.find("Loading plugin garbage.dat...\n"), 0u) << out;
  // The failure of garbage.dat must not stop the scan: valid.dat is loaded right after its
  // "Failed." line and adds its two classes.
  EXPECT_NE(out.find("Failed.\nLoading plugin valid.dat...\n"), std::string::npos) << out;
  EXPECT_EQ(registry.get_class_count(), 2);
}

TEST(ClassRegistry, ModulesCutShortAreSkipped)
{
  // A real module cut at many lengths: the loader must never map a segment past the end
  // of the file (that kills the process with SIGBUS); the module is reported as failed.
  const fs::path valid = fs::path(KV_TEST_MODULE_DIR) / "valid.dat";
  std::vector<char> bytes(fs::file_size(valid));
  FILE* in = std::fopen(valid.c_str(), "rb");
  ASSERT_NE(in, nullptr);
  ASSERT_EQ(std::fread(bytes.data(), 1, bytes.size(), in), bytes.size());
  std::fclose(in);
  // Where the segments the loader maps end; past that only tables it does not map follow.
  ElfW(Ehdr) header;
  ASSERT_GE(bytes.size(), sizeof(header));
  std::memcpy(&header, bytes.data(), sizeof(header));
  size_t segments_end = 0;
  // segments_end is the largest p_offset + p_filesz over all program headers; a segment at offset
  // 0x3000 with 0x200 bytes in the file makes it at least 0x3200.
  for (int i = 0; i < header.e_phnum; ++i) {
    ElfW(Phdr) segment;
    std::memcpy(&segment, bytes.data() + header.e_phoff + i * sizeof(segment), sizeof(segment));
    segments_end = std::max<size_t>(segments_end, segment.p_offset + segment.p_filesz);
  }
  // The segments must reach past the first page so that the cuts at 4095, 4096 and 4097 fall
  // inside mapped data.
  ASSERT_GT(segments_end, 4096u);
  std::vector<size_t> cuts = {0, 3, 16, 63, 64, 65, 200, 4095, 4096, 4097, 8448, segments_end - 1};
  // Adds 47 evenly spread cuts, size * i / 48 for i from 1 to 47, on top of the fixed ones.
  for (size_t i = 1; i < 48; ++i)
    cuts.push_back(bytes.size() * i / 48);
  for (size_t cut : cuts) {
    // Cuts at or past the file size are skipped, since they would copy the whole module.
    if (cut >= bytes.size())
      continue;
    SCOPED_TRACE(cut);
    TempDir dir;
    const std::string path = dir.file("cut.dat");
    FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    // A cut of 0 leaves an empty file.
    if (cut > 0) {
      ASSERT_EQ(std::fwrite(bytes.data(), 1, cut, out), cut);
    }
    std::fclose(out);
    ClassRegistryC registry;
    CaptureStderr capture;
    registry.load_plugins(dir.path().c_str());
    const std::string text = capture.finish();
    EXPECT_EQ(text.find("Loading plugin cut.dat...\n"), 0u) << text;
    // A cut at or past segments_end loses only data the loader does not map, so such a module may
    // load; for those cuts only the first line of the report is checked.
    if (cut < segments_end) {
      EXPECT_NE(text.find("Failed.\n"), std::string::npos) << text;
      EXPECT_EQ(registry.get_class_count(), 0);
    }
  }
}

TEST(ClassRegistry, MissingDirectoryLoadsNothing)
{
  ClassRegistryC registry;
  CaptureStderr capture;
  // A missing directory prints nothing at all, not even a failure line, and registers no classes.
  registry.load_plugins("/nonexistent/kolvane/data");
  EXPECT_EQ(capture.finish(), "");
  EXPECT_EQ(registry.get_class_count(), 0);
}

TEST(ClassRegistry, FirstRegistrationWins)
{
  BuiltinDescC builtin(ClassIdentC(1, 0x5151));
  DataDir data({"valid.dat"});
  ClassRegistryC registry;
  // Registered before loading, so the hand-made descriptor takes index 0 and its module name is
  // "<internal>".
  registry.register_class(&builtin);
  load(registry, data);
  ASSERT_EQ(registry.get_class_count(), 3);
  EXPECT_STREQ(registry.get_module_name(0), "<internal>");
  // find_class returns the registered descriptor pointer itself, and null for an ident that nobody
  // registered.
  EXPECT_EQ(registry.find_class(ClassIdentC(1, 0x5151)), &builtin);
  EXPECT_EQ(registry.find_class(ClassIdentC(9, 9)), nullptr);
}
