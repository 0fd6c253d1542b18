/*
 * Exercises the DataObjectC base through two small subclasses: a leaf holding an int and an owner
 * holding one leaf. Both count live instances in g_live, so each test can end by checking that
 * every object it made was destroyed. Duplicates must own fresh children, while clones (snapshots)
 * share them and release nothing. EditBracket must hand one snapshot to the recorder and put the
 * previous recorder back.
 */
#include "persist/DataObjectC.h"
#include "persist/UndoRecorderC.h"
#include "stream/ChunkReaderC.h"
#include "stream/ChunkWriterC.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Every constructor of both test classes raises this and every destructor lowers it, so a nonzero
// value after a test means an object was never destroyed.
int g_live = 0;

// A leaf and an owner of one leaf: enough to see ownership through copy and restore.
class LeafC : public DataObjectC {
public:
  LeafC() { ++g_live; }
  explicit LeafC(DataObjectC* source) : DataObjectC(source) { ++g_live; }
  ~LeafC() override { --g_live; }
  LeafC* create() override { return new LeafC(); }
  DataObjectC* create(DataObjectC* source) override { return new LeafC(source); }
  int copy(DataObjectC* other) override
  {
    value = static_cast<LeafC*>(other)->value;
    return 0;
  }
  int restore(DataObjectC* other) override { return copy(other); }
  int save(ChunkWriterC*) override { return 0; }
  int load(ChunkReaderC*) override { return 0; }
  int value = 0;
};

class OwnerC : public DataObjectC {
public:
  OwnerC() : child(new LeafC()) { ++g_live; }
  // Built this way the owner has no child of its own. The clone test expects it to end up sharing
  // the source's child, which is why the destructor skips the release for a snapshot.
  explicit OwnerC(DataObjectC* source) : DataObjectC(source), child(nullptr) { ++g_live; }
  ~OwnerC() override
  {
    --g_live;
    if (!is_snapshot())
      release_object(child);
  }
  OwnerC* create() override { return new OwnerC(); }
  DataObjectC* create(DataObjectC* source) override { return new OwnerC(source); }
  // Copies the other child's value into this owner's own child, which the default constructor
  // made, so a duplicate ends with a distinct child holding 42.
  int copy(DataObjectC* other) override { return child->copy(static_cast<OwnerC*>(other)->child); }
  int restore(DataObjectC* other) override
  {
    child = static_cast<OwnerC*>(other)->child;
    return 0;
  }
  int save(ChunkWriterC*) override { return 0; }
  int load(ChunkReaderC*) override { return 0; }
  LeafC* child;
};

class Recorder : public UndoRecorderC {
public:
  ~Recorder() override
  {
    for (DataObjectC* s : snapshots)
      s->release();
  }
  void add_snapshot(DataObjectC* snapshot) override { snapshots.push_back(snapshot); }
  void record_object(DataObjectC*, int) override {}
  std::vector<DataObjectC*> snapshots;
};

} // namespace

TEST(DataObject, DuplicateOwnsItsOwnChildren)
{
  g_live = 0;
  OwnerC* source = new OwnerC();
  source->child->value = 42;
  // The duplicate owns a new child with the copied value and has no source. The clone below keeps
  // the source and shares its child instead.
  OwnerC* copy = static_cast<OwnerC*>(source->duplicate());
  EXPECT_NE(copy->child, source->child);
  EXPECT_EQ(copy->child->value, 42);
  EXPECT_EQ(copy->get_source(), nullptr);
  copy->release();
  EXPECT_EQ(source->child->value, 42);
  source->release();
  EXPECT_EQ(g_live, 0);
}

TEST(DataObject, CloneSharesAndReleasesNothing)
{
  g_live = 0;
  OwnerC* source = new OwnerC();
  OwnerC* snapshot = static_cast<OwnerC*>(source->clone());
  EXPECT_EQ(snapshot->get_source(), source);
  EXPECT_EQ(snapshot->child, source->child);
  snapshot->release();
  source->child->value = 1; // still alive
  source->release();
  EXPECT_EQ(g_live, 0);
}

TEST(DataObject, EditBracketHandsSnapshotsToTheRecorder)
{
  g_live = 0;
  {
    LeafC leaf;
    Recorder recorder;
    EXPECT_EQ(leaf.begin_editing(nullptr), nullptr);
    EXPECT_TRUE(recorder.snapshots.empty());

    leaf.set_undo(nullptr);
    {
      EditBracket bracket(&leaf, &recorder);
      leaf.value = 5;
    }
    ASSERT_EQ(recorder.snapshots.size(), 1u);
    EXPECT_EQ(recorder.snapshots[0]->get_source(), &leaf);
    EXPECT_EQ(leaf.get_undo(), nullptr); // the previous recorder is back
  }
  EXPECT_EQ(g_live, 0);
}

TEST(DataObject, ReleasingNullDoesNothing)
{
  LeafC* none = nullptr;
  // release_object takes the pointer by reference: it accepts null and sets a released pointer to
  // null, as the check after it shows.
  release_object(none);
  EXPECT_EQ(none, nullptr);
  LeafC* one = new LeafC();
  EXPECT_TRUE(one->get_alive());
  one->set_alive(false);
  EXPECT_FALSE(one->get_alive());
  release_object(one);
  EXPECT_EQ(one, nullptr);
}
