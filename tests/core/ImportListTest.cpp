/*
 * Tests ImportListC as a flat, index-addressed list of handles, each either a folder or a wrapper
 * around one importable. It covers indexing and removal, and lookup by bare file name or by
 * importable equality. It also covers the undo records the list sends when a recorder is set, the
 * editor operations that act only with a recorder, and the ownership split between duplicates and
 * clones. Removal hands the handle back to the caller, who must release it.
 */
#include "CoreTestUtil.h"
#include "imports/ImportHandleC.h"
#include "imports/ImportListC.h"
#include "TestObjects.h"

#include <gtest/gtest.h>

using namespace coretest;

TEST(ImportList, EntriesFoldersAndIndices)
{
  ImportListC list;
  ImportHandleC* folder = list.add_folder("Images", 0);
  // The tag passed in is stored, while id and parent start at -1 until set.
  ImportHandleC* logo = list.add_importable(new TestImageC("C:\\demo\\gfx\\logo.png"), 5);
  EXPECT_EQ(list.get_handle_count(), 2);
  EXPECT_EQ(folder->get_flags(), IMPORT_FLAG_FOLDER);
  EXPECT_EQ(folder->get_importable(), nullptr);
  EXPECT_STREQ(folder->get_name(), "Images");
  EXPECT_EQ(logo->get_tag(), 5);
  EXPECT_EQ(logo->get_id(), -1);
  EXPECT_EQ(logo->get_parent(), -1);
  EXPECT_EQ(list.get_handle(1), logo);
  EXPECT_EQ(list.get_handle(2), nullptr); // index equal to the count
  EXPECT_EQ(list.get_handle(-1), nullptr);

  // remove_at returns the handle without releasing it and closes the gap, so logo moves from index
  // 1 to index 0.
  ImportHandleC* removed = list.remove_at(0);
  EXPECT_EQ(removed, folder);
  EXPECT_EQ(list.get_handle(0), logo); // later entries shift down
  removed->release();
  // folder is no longer in the list, so remove_handle finds nothing. Index 4 is past the end.
  EXPECT_EQ(list.remove_handle(folder), nullptr);
  EXPECT_EQ(list.remove_at(4), nullptr);
}

TEST(ImportList, FindByFileNameIgnoresDirectoriesAndCase)
{
  ImportListC list;
  list.add_folder("logo.png", 0); // folders have no file
  ImportHandleC* logo = list.add_importable(new TestImageC("C:\\demo\\gfx\\logo.png"), 0);
  ImportHandleC* unix_logo = list.add_importable(new TestImageC("/srv/show/other.JPG"), 0);
  struct Case {
    const char* path;
    ImportHandleC* expected;
  } cases[] = {
      {"D:\\elsewhere\\Logo.PNG", logo}, {"/home/user/LOGO.png", logo}, {"Logo.PNG", logo},
      {"mixed/dir\\logo.png", logo},     {"x:logo.png", logo},          {"other.jpg", unix_logo},
      {"logo.pn", nullptr},              {"dir/", nullptr},             {"", nullptr},
  };
  // Both the query and each stored path are reduced to the part after the last '/', '\' or ':',
  // and the comparison ignores case. So 'x:logo.png' and 'mixed/dir\logo.png' both become
  // logo.png. 'dir/' becomes an empty name that matches nothing, and 'logo.pn' shows that a prefix
  // does not match. Folders are never matched.
  for (const Case& c : cases)
    EXPECT_EQ(list.find_by_filename(c.path), c.expected) << c.path;
  EXPECT_EQ(list.find_by_filename(nullptr), nullptr);

  TestImageC same("C:\\demo\\gfx\\logo.png");
  // find_by_importable goes through equals, which needs the exact path, so the same file name in
  // another directory is not found.
  EXPECT_EQ(list.find_by_importable(&same), logo);
  TestImageC other_dir("D:\\logo.png");
  EXPECT_EQ(list.find_by_importable(&other_dir), nullptr);
}

TEST(ImportList, UndoRecorderHearsAboutAddedAndRemovedEntries)
{
  LoggingRecorder recorder;
  ImportListC list;
  list.set_undo(&recorder);
  TestImageC* image = new TestImageC("a.png");
  ImportHandleC* handle = list.add_importable(image, 0);
  ImportHandleC* folder = list.add_folder("F", 0);
  // Adding an importable gives two records, the importable and then its handle; adding a folder
  // gives one.
  ASSERT_EQ(recorder.records.size(), 3u);
  EXPECT_EQ(recorder.records[0].first, image);
  EXPECT_EQ(recorder.records[1].first, handle);
  EXPECT_EQ(recorder.records[2].first, folder);
  for (auto& record : recorder.records)
    EXPECT_EQ(record.second, UNDO_ADDED);

  // Reloading puts a fresh copy into the handle and leaves the old one to the recorder.
  EXPECT_TRUE(list.reload(0, nullptr));
  TestImageC* fresh = static_cast<TestImageC*>(handle->get_importable());
  EXPECT_NE(fresh, image);
  EXPECT_STREQ(fresh->get_filename(), "a.png");
  // m_loads of 1 shows the new copy was loaded once. The handle no longer points at the original
  // image, yet the list did not release it.
  EXPECT_EQ(fresh->m_loads, 1);
  // replace_file likewise swaps in a new importable carrying the new name and leaves the previous
  // copy unreleased.
  EXPECT_TRUE(list.replace_file(0, "b.png", nullptr));
  EXPECT_STREQ(handle->get_importable()->get_filename(), "b.png");
  EXPECT_FALSE(list.reload(1, nullptr)); // a folder has nothing to reload
  EXPECT_FALSE(list.edit_importable_settings(1, nullptr, nullptr, nullptr));
  EXPECT_TRUE(list.edit_importable_settings(0, nullptr, nullptr, nullptr));

  // Removing adds a record for the handle's importable and then one for the handle itself.
  ImportHandleC* removed = list.remove_at(0);
  ASSERT_EQ(recorder.records.back().first, removed);
  EXPECT_EQ(recorder.records.back().second, UNDO_REMOVED);
  EXPECT_EQ(recorder.records[recorder.records.size() - 2].first, removed->get_importable());
  // The list released nothing it replaced or removed. The test releases the original image, the
  // reloaded copy, the handle's current importable and the handle.
  image->release();
  fresh->release();
  removed->get_importable()->release();
  removed->release();
  list.set_undo(nullptr);
}

TEST(ImportList, WithoutRecorderEditorOperationsDoNothing)
{
  ImportListC list;
  ImportHandleC* handle = list.add_importable(new TestImageC("a.png"), 0);
  ImportableBaseC* before = handle->get_importable();
  // Without a recorder, reload and replace_file refuse and return false. edit_importable_settings
  // still returns true, even for the out-of-range index 9.
  EXPECT_FALSE(list.reload(0, nullptr));
  EXPECT_FALSE(list.replace_file(0, "b.png", nullptr));
  EXPECT_EQ(handle->get_importable(), before);
  EXPECT_TRUE(list.edit_importable_settings(0, nullptr, nullptr, nullptr));
  EXPECT_TRUE(list.edit_importable_settings(9, nullptr, nullptr, nullptr));
}

TEST(ImportList, CopyDuplicatesEntriesAndCloneSharesThem)
{
  ImportListC* list = new ImportListC();
  list->add_importable(new TestImageC("a.png"), 1);
  // Both entries get parent indices so the duplicate can be checked to carry them over.
  list->add_folder("F", 2)->set_parent(-1);
  list->get_handle(0)->set_parent(1);

  // duplicate makes new handles with new importables. The clone below shares the handles, and
  // releasing it leaves the original list's entries usable.
  ImportListC* dup = static_cast<ImportListC*>(list->duplicate());
  ASSERT_EQ(dup->get_handle_count(), 2);
  EXPECT_NE(dup->get_handle(0), list->get_handle(0));
  EXPECT_NE(dup->get_handle(0)->get_importable(), list->get_handle(0)->get_importable());
  EXPECT_STREQ(dup->get_handle(0)->get_importable()->get_filename(), "a.png");
  EXPECT_EQ(dup->get_handle(0)->get_parent(), 1);
  dup->release();

  ImportListC* snapshot = static_cast<ImportListC*>(list->clone());
  EXPECT_EQ(snapshot->get_handle(0), list->get_handle(0));
  snapshot->release();
  EXPECT_STREQ(list->get_handle(0)->get_importable()->get_filename(), "a.png");
  list->release();
}

TEST(ImportHandle, CountsReferencesAndKeepsFlags)
{
  ImportHandleC handle;
  handle.add_reference();
  handle.add_reference();
  EXPECT_EQ(handle.get_reference_count(), 2);
  handle.reset_references();
  EXPECT_EQ(handle.get_reference_count(), 0);
  handle.set_flags(4);
  handle.add_flags(1);
  // Flags go from 4 to 5 after adding 1, then to 1 after toggling 4. Deleting 8, which is not set,
  // leaves 1.
  handle.toggle_flags(4);
  handle.del_flags(8);
  EXPECT_EQ(handle.get_flags(), 1);
  // With no stream, save and load still return 0.
  EXPECT_EQ(handle.save(nullptr), 0);
  EXPECT_EQ(handle.load(nullptr), 0);
}
