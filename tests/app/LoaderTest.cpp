/*
 * Checks loading of documents from memory by DemoPlayerC. DocWriter builds chunk streams after the
 * signature: device, music, import folder and file entries, a composition, or raw chunks. Player
 * registers the OpenGL device, test effect and test import classes before init, then loads with
 * standard error captured so the exact error text can be compared. The tests cover result codes
 * and messages, import numbering and reference resolution, skipping of unknown or newer chunks,
 * effects whose class is absent, one trailing byte, damaged keys, every truncation and progress
 * reporting.
 */
#include "LoaderTestClasses.h"

#include "CaptureStderr.h"
#include "composition/CompositionC.h"
#include "composition/LayerTrackC.h"
#include "DeviceSetC.h"
#include "GraphicsDriverC.h"
#include "imports/ImportHandleC.h"
#include "imports/ImportListC.h"
#include "OpenGLDeviceDescC.h"
#include "player/DemoPlayerC.h"
#include "stream/ValueStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>


namespace {

typedef std::vector<uint8_t> Bytes;

// Writes documents chunk by chunk, the way an authoring tool saves them.
class DocWriter {
public:
  // Every document starts with the signature; a writer with nothing added yields the signature
  // alone.
  DocWriter() { w.open_memory(DOCUMENT_SIGNATURE, DOCUMENT_SIGNATURE_LENGTH); }

  // Chunk 0x5000 holds a class id and the driver's name; the defaults name the driver Player
  // registers.
  DocWriter& device(ClassIdentC id = CID_OPENGL_DEVICE, const char* name = "OpenGL Device Driver")
  {
    w.begin_chunk(0x5000, 0x10001);
    write_value(&w, id);
    w.write_string(name);
    w.end_chunk();
    return *this;
  }
  // Chunk 0x4000 holds only the music file name, which the player reports through get_music_file.
  DocWriter& music(const char* name)
  {
    w.begin_chunk(0x4000, 0x10001);
    w.write_string(name);
    w.end_chunk();
    return *this;
  }
  // Folders and files share chunk 0x1000; a leading 1 marks a folder, which loads with flag bit 1
  // and no importable. Parent is an entry number, -1 for the top level.
  DocWriter& folder(const char* name, int parent = -1)
  {
    w.begin_chunk(0x1000, 0x10001);
    w.write_i32(1);
    w.write_i32(parent);
    w.write_string(name);
    w.end_chunk();
    return *this;
  }
  DocWriter& file(const char* name, int parent = -1, ClassIdentC id = CID_TEST_IMPORT, uint32_t version = 0x10001)
  {
    w.begin_chunk(0x1000, version);
    // The 0x10000 layout has no kind or parent fields; such an entry is expected to load with
    // parent -1.
    if (version != 0x10000) {
      w.write_i32(0);
      w.write_i32(parent);
    }
    write_value(&w, id);
    // The type name is written before the item's own data.
    w.write_string("Test Import");
    TestImportC item;
    item.name = name;
    item.save(&w);
    w.end_chunk();
    return *this;
  }
  DocWriter& composition(CompositionC& c)
  {
    w.begin_chunk(0x2000, 0x10001);
    c.save(&w);
    w.end_chunk();
    return *this;
  }
  // Any id and version with a text body, for chunks the loader must skip, such as an unknown id or
  // an entry of a newer version.
  DocWriter& raw(uint32_t id, uint32_t version, const char* text)
  {
    w.begin_chunk(id, version);
    w.write_string(text);
    w.end_chunk();
    return *this;
  }
  // Returns a copy of what has been written so far, so it can be called partway to measure chunk
  // boundaries.
  Bytes bytes() const { return w.get_data(); }

  ChunkWriterC w;
};

struct Player {
  Player()
  {
    // Classes are registered before init, so the device named in a document can be created.
    player.get_registry().register_class(get_opengl_device_desc());
    player.get_registry().register_class(&test_effect_desc());
    player.get_registry().register_class(&test_import_desc());
    player.init(nullptr, false);
  }
  // Returns load_from_memory's code; the captured text goes to `messages` when asked for and is
  // otherwise kept out of the output.
  int load(const Bytes& doc, std::string* messages = nullptr)
  {
    CaptureStderr capture;
    int result = player.load_from_memory(doc.data(), static_cast<int>(doc.size()));
    std::string text = capture.finish();
    if (messages)
      *messages = text;
    return result;
  }
  DemoPlayerC player;
};

// The time segment runs from span_from to span_to, shifted by offset; the effect is returned
// unowned until added to a layer.
TestEffectC* make_effect(const char* name, int span_from, int span_to, int offset = 0)
{
  TestEffectC* effect = new TestEffectC();
  effect->set_name(name);
  effect->get_time_segment()->set_offset(offset);
  effect->get_time_segment()->add_key(span_from);
  effect->get_time_segment()->add_key(span_to);
  return effect;
}

// The layer is added to `c` at once, so the composition holds it.
LayerTrackC* make_layer(CompositionC& c, const char* name, int span_from, int span_to, int offset = 0)
{
  LayerTrackC* layer = new LayerTrackC(&c);
  layer->set_name(name);
  layer->get_time_segment()->set_offset(offset);
  layer->get_time_segment()->add_key(span_from);
  layer->get_time_segment()->add_key(span_to);
  c.add_layer(layer);
  return layer;
}

} // namespace

// Result codes as these cases give them: 2 for the signature alone, 6 for a wrong signature, 3 for
// no device entry or null input, 5 for an absent class.
TEST(Loader, FailuresAndTheirMessages)
{
  struct Case {
    const char* what;
    Bytes doc;
    int result;
    const char* message;
  };
  CompositionC empty;
  Bytes wrong = DocWriter().device().bytes();
  // Overwriting the fifth byte gives the wrong-format result expected below.
  wrong[4] = 'X';
  Case cases[] = {
      {"only the signature", DocWriter().bytes(), 2, "Load Error: Loading file failed.\n\n\n"},
      {"wrong signature", wrong, 6, "Load Error: File is in wrong format.\n"},
      {"no device entry", DocWriter().composition(empty).bytes(), 3,
       "Load Error: No default device driver.\nLoad Error: Loading file failed.\n\n\n"},
      {"missing importable class", DocWriter().device().file("a.png", -1, ClassIdentC(0x12c4aa04, 0xea423b31)).bytes(), 5,
       "Load Error: Loading file failed.\n\nFollowing error occured:\n- Load File: Importable Test Import "
       "(0x12c4aa04, 0xea423b31) cannot be created. Propably missing DLL.\n\n"},
      {"missing device class", DocWriter().device(ClassIdentC(1, 2), "Other Driver").bytes(), 5,
       "Load Error: Loading file failed.\n\nFollowing error occured:\n- Device driver: Device driver Other Driver "
       "(0x00000001, 0x00000002) cannot be created. Propably missing DLL.\n\n"},
  };
  for (Case& c : cases) {
    // A fresh player for each case, so no state from an earlier load carries over.
    Player p;
    std::string messages;
    EXPECT_EQ(p.load(c.doc, &messages), c.result) << c.what;
    EXPECT_EQ(messages, c.message) << c.what;
  }

  Player p;
  // Null input with size 0 gives 3; its text is not compared.
  EXPECT_EQ(p.player.load_from_memory(nullptr, 0), 3);
}

// Even when the load returns 3, the default OpenGL driver is in the device set.
TEST(Loader, NoDeviceEntryStillAddsTheDefaultDriver)
{
  Player p;
  CompositionC empty;
  EXPECT_EQ(p.load(DocWriter().composition(empty).bytes()), 3);
  ASSERT_EQ(p.player.get_device_set()->get_device_count(), 1);
  EXPECT_EQ(p.player.get_device_set()->get_device_at(0)->get_class_id(), CID_OPENGL_DEVICE);
}

TEST(Loader, ImportsFoldersAndFileReferences)
{
  // Entries: 0 folder, 1 file in 0, 2 folder in 0, 3 file (old version), 4 skipped (newer
  // version, not numbered), then 4 file, 5 file in 2.
  CompositionC c;
  LayerTrackC* layer = make_layer(c, "layer", 0, 1000);
  TestEffectC* effect = make_effect("fx", 0, 1000);
  layer->add_effect(effect);

  // The effect refers to a handle saved as entry number 5.
  ImportListC saved;
  ImportHandleC* saved_handle = saved.add_importable(new TestImportC(), 0);
  // The handle is saved as entry number 5, so the effect's file parameter is written as a
  // reference to entry 5.
  saved_handle->set_id(5);
  effect->file_parameter()->set_file(0, saved_handle);

  // The numbered entries follow the comment above; the 0x3000 and 0x7000 chunks and the 0x10002
  // entry take no number.
  Bytes doc = DocWriter()
                  .raw(0x3000, 0x10001, "notes")
                  .device()
                  .music("dir/tune.mp3")
                  .folder("Images")
                  .file("logo.png", 0)
                  .folder("Scenes", 0)
                  .file("old.png", -1, CID_TEST_IMPORT, 0x10000)
                  .raw(0x1000, 0x10002, "future entry")
                  .raw(0x7000, 1, "unknown chunk")
                  .file("four.png")
                  .file("five.png", 2)
                  .composition(c)
                  .bytes();
  // Cleared before `saved`, declared after `c` and destroyed first, goes away, so the effect never
  // holds a dangling handle.
  effect->file_parameter()->set_file(0, nullptr);

  Player p;
  ASSERT_EQ(p.load(doc), 0);
  ImportListC* list = p.player.get_import_list();
  // Six handles: the skipped chunks add none.
  ASSERT_EQ(list->get_handle_count(), 6);
  EXPECT_EQ(list->get_handle(0)->get_importable(), nullptr);
  // Bit 1 of the flags marks a folder.
  EXPECT_EQ(list->get_handle(0)->get_flags() & 1, 1);
  EXPECT_STREQ(list->get_handle(0)->get_name(), "Images");
  EXPECT_EQ(list->get_handle(1)->get_parent(), 0);
  EXPECT_STREQ(list->get_handle(1)->get_importable()->get_filename(), "logo.png");
  EXPECT_EQ(list->get_handle(2)->get_parent(), 0);
  EXPECT_EQ(list->get_handle(3)->get_parent(), -1);
  EXPECT_STREQ(list->get_handle(3)->get_importable()->get_filename(), "old.png");
  EXPECT_STREQ(list->get_handle(4)->get_importable()->get_filename(), "four.png");
  EXPECT_EQ(list->get_handle(5)->get_parent(), 2);
  EXPECT_EQ(p.player.get_music_file(), "dir/tune.mp3");

  // The effect's file parameter now points at the sixth entry.
  CompositionC* loaded = p.player.get_composition();
  ASSERT_EQ(loaded->get_layer_count(), 1);
  TestEffectC* loaded_effect = static_cast<TestEffectC*>(loaded->get_layer(0)->get_effect(0));
  // The reference to entry 5 resolves to handle 5, "five.png".
  EXPECT_EQ(loaded_effect->file_parameter()->get_file(0), list->get_handle(5));
}

TEST(Loader, UnresolvedReferenceOnlyAddsText)
{
  CompositionC c;
  LayerTrackC* layer = make_layer(c, "layer", 0, 1000);
  TestEffectC* effect = make_effect("fx", 0, 1000);
  layer->add_effect(effect);
  ImportListC saved;
  ImportHandleC* h = saved.add_importable(new TestImportC(), 0);
  // No entry 7 exists; the load still returns 0 and writes nothing to standard error.
  h->set_id(7); // no entry 7 in the document
  effect->file_parameter()->set_file(0, h);
  Bytes doc = DocWriter().device().file("one.png").composition(c).bytes();
  effect->file_parameter()->set_file(0, nullptr);

  Player p;
  std::string messages;
  EXPECT_EQ(p.load(doc, &messages), 0);
  EXPECT_EQ(messages, "");
}

TEST(Loader, MissingEffectClassKeepsTheRestOfTheDocument)
{
  CompositionC c;
  LayerTrackC* layer = make_layer(c, "layer", 0, 1000);
  layer->add_effect(make_effect("second", 0, 1000));
  layer->add_effect(make_effect("first", 0, 1000));
  make_layer(c, "other", 0, 1000)->add_effect(make_effect("third", 0, 1000));
  Bytes doc = DocWriter().device().composition(c).bytes();

  // Without the effect class: the layers load empty, and the load still succeeds.
  DemoPlayerC player;
  player.get_registry().register_class(get_opengl_device_desc());
  player.init(nullptr, false);
  CaptureStderr capture;
  EXPECT_EQ(player.load_from_memory(doc.data(), static_cast<int>(doc.size())), 0);
  // Nothing reaches standard error, although the reader records an error for each effect (see
  // MissingEffectClassText).
  EXPECT_EQ(capture.finish(), "");
  ASSERT_EQ(player.get_composition()->get_layer_count(), 2);
  EXPECT_EQ(player.get_composition()->get_layer(0)->get_effect_count(), 0);
  // The second layer is still read, so loading carries on past the effects it could not create.
  EXPECT_STREQ(player.get_composition()->get_layer(1)->get_name(), "other");
}

TEST(Loader, CompleteDocumentWithOneTrailingByteLoads)
{
  // Resources padded by a byte, or ending in a terminating zero, still hold a whole document.
  CompositionC c;
  make_layer(c, "layer", 0, 1000)->add_effect(make_effect("fx", 0, 1000));
  Bytes doc = DocWriter().device().file("a.png").composition(c).bytes();
  // One zero byte after a whole document is accepted with no message.
  doc.push_back(0);
  Player p;
  std::string messages;
  EXPECT_EQ(p.load(doc, &messages), 0);
  EXPECT_EQ(messages, "");
  ASSERT_EQ(p.player.get_composition()->get_layer_count(), 1);
  EXPECT_EQ(p.player.get_composition()->get_layer(0)->get_effect_count(), 1);
}

TEST(Loader, DamagedKeyInsideALayerFailsTheLoad)
{
  // A key that stores more components than its float controller has cannot be loaded.
  // Inside a layer (whose result the composition does not look at) this must still end
  // the load, not leave the layer's later effects silently missing.
  const float marker = 1234.5f;
  CompositionC c;
  LayerTrackC* layer = make_layer(c, "layer", 0, 1000);
  TestEffectC* later = make_effect("later", 0, 1000);
  layer->add_effect(later);
  TestEffectC* keyed = make_effect("keyed", 0, 1000);
  ParameterC* value = keyed->get_gizmo(0)->get_parameter(0);
  value->add_flags(PARAM_ANIMATED);
  static_cast<FloatParameterC*>(value)->set_val(0, marker);
  layer->add_effect(keyed);
  Bytes doc = DocWriter().device().composition(c).bytes();

  // The undamaged document loads with both effects, so a failure below comes from the damage
  // alone.
  Player intact;
  ASSERT_EQ(intact.load(doc), 0);
  ASSERT_EQ(intact.player.get_composition()->get_layer(0)->get_effect_count(), 2);

  // The key record: version 2, component count 1, the value.
  Bytes record = {2, 1};
  uint8_t value_bytes[4];
  std::memcpy(value_bytes, &marker, 4);
  record.insert(record.end(), value_bytes, value_bytes + 4);
  // The unusual marker value makes the first match the animated parameter's key record.
  auto at = std::search(doc.begin(), doc.end(), record.begin(), record.end());
  ASSERT_NE(at, doc.end());
  // Sets the component count to 2, more than the float controller has.
  at[1] = 2;
  Player damaged;
  std::string messages;
  // The whole load fails with 5 instead of dropping the layer's effects.
  EXPECT_EQ(damaged.load(doc, &messages), 5);
  EXPECT_NE(messages.find("Loading file failed."), std::string::npos) << messages;
}

// Loads a composition through a ChunkReaderC whose registry is empty, so the effect class is
// unknown. The composition load still returns 0, and the reader holds one error whose text is
// compared exactly, including its missing space before "cannot".
TEST(Loader, MissingEffectClassText)
{
  CompositionC c;
  make_layer(c, "layer", 0, 1000)->add_effect(make_effect("fx", 0, 1000));
  ChunkWriterC w;
  // Opened with no signature on both the writing and reading sides.
  w.open_memory(nullptr, 0);
  w.begin_chunk(0x2000, 1);
  c.save(&w);
  w.end_chunk();
  Bytes data = w.get_data();

  ClassRegistryC registry;
  ChunkReaderC reader(&registry);
  ASSERT_EQ(reader.open_memory(data.data(), static_cast<int>(data.size()), nullptr, 0), 0);
  ASSERT_EQ(reader.open_chunk(), 0);
  CompositionC loaded;
  EXPECT_EQ(loaded.load(&reader), 0);
  ASSERT_EQ(reader.get_error_count(), 1);
  EXPECT_STREQ(reader.get_error_text(0),
               "Load Layer: Effect Test Effect (0x7e570001, 0x00000001)cannot be created. Propably missing DLL.");
}

TEST(Loader, ProgressStartsAtZeroAndNeverDecreases)
{
  std::vector<float> progress;
  CompositionC c;
  Bytes doc = DocWriter().device().folder("a").file("b.png").file("c.png").composition(c).bytes();
  Player p;
  // The callback gets `progress` back as its user pointer.
  p.player.set_progress_callback(
      [](void* user, float f) { static_cast<std::vector<float>*>(user)->push_back(f); }, &progress);
  ASSERT_EQ(p.load(doc), 0);
  ASSERT_GE(progress.size(), 2u);
  EXPECT_EQ(progress[0], 0.0f);
  for (size_t i = 1; i < progress.size(); ++i)
    EXPECT_GE(progress[i], progress[i - 1]);
  EXPECT_LE(progress.back(), 1.0f);
}

TEST(Loader, EveryTruncationFailsCleanly)
{
  CompositionC c;
  // A label and a layer offset add fields to the composition chunk, giving more places to cut.
  c.add_label(100, "drop");
  LayerTrackC* layer = make_layer(c, "layer", 0, 1000, 50);
  layer->add_effect(make_effect("fx", 0, 500));
  DocWriter writer;
  // Cutting between top-level chunks leaves a shorter but whole document; every other cut
  // damages a chunk.
  std::vector<size_t> boundaries = {writer.bytes().size()};
  writer.device();
  boundaries.push_back(writer.bytes().size());
  writer.folder("f");
  boundaries.push_back(writer.bytes().size());
  writer.file("a.png", 0);
  boundaries.push_back(writer.bytes().size());
  Bytes doc = writer.composition(c).bytes();
  for (size_t cut = 0; cut < doc.size(); ++cut) {
    // One byte past a boundary is a whole document followed by one byte more, which an
    // embedded block may carry.
    if (cut > DOCUMENT_SIGNATURE_LENGTH && (std::find(boundaries.begin(), boundaries.end(), cut) != boundaries.end() ||
                                            std::find(boundaries.begin(), boundaries.end(), cut - 1) != boundaries.end()))
      continue;
    // One byte larger so the allocation is never empty; only `cut` bytes are copied, and a cut of
    // 0 passes null.
    std::unique_ptr<uint8_t[]> block(new uint8_t[cut + 1]);
    std::memcpy(block.get(), doc.data(), cut);
    Player p;
    CaptureStderr capture;
    int result = p.player.load_from_memory(cut ? block.get() : nullptr, static_cast<int>(cut));
    std::string messages = capture.finish();
    EXPECT_NE(result, 0) << cut << " of " << doc.size();
    // At a cut of 0 the input is null and its text is not checked.
    if (cut > 0) {
      EXPECT_NE(messages.find("Load Error: "), std::string::npos) << cut;
    }
  }
}
