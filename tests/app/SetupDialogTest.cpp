// The setup dialog's logic, driven without a screen.
#include "launcher/SetupDialogC.h"

#include <gtest/gtest.h>

namespace {

// Every test starts from a dialog that has already handled the init message, which fills the
// resolution list and sets the default check state and selection.
class SetupDialogTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(dialog.handle_message(SetupDialogC::MESSAGE_INIT_DIALOG, 0)); }
  PlayerSettingsC settings;
  // Declared after settings so that the settings object exists when the dialog is given its
  // address.
  SetupDialogC dialog{&settings};
};

// Index 2 is the default, so opening the dialog and pressing Play at once chooses 640 x 480; the
// eight entries match the eight rows that get_resolution accepts.
TEST_F(SetupDialogTest, OpensWithFullscreenCheckedAnd640Selected)
{
  EXPECT_STREQ(dialog.get_title(), "Kolvane");
  EXPECT_TRUE(dialog.is_checked(SetupDialogC::ID_FULLSCREEN));
  EXPECT_TRUE(dialog.is_enabled(SetupDialogC::ID_RESOLUTION));
  const char* texts[] = {"400 x 300", "512 x 384", "640 x 480", "800 x 600",
                         "1024 x 768", "1152 x 864", "1280 x 960", "1600 x 1200"};
  ASSERT_EQ(dialog.get_item_count(), 8);
  for (int i = 0; i < 8; ++i)
    EXPECT_STREQ(dialog.get_item_text(i), texts[i]);
  EXPECT_EQ(dialog.get_selection(), 2);
  EXPECT_STREQ(dialog.get_item_text(dialog.get_selection()), "640 x 480");
  EXPECT_FALSE(dialog.is_ended());
  // The process-wide flag starts false; only Play writes it.
  EXPECT_FALSE(settings.fullscreen);
}

// Unchecking fullscreen disables the resolution combo and select_resolution on a disabled combo is
// ignored, so the earlier choice survives a trip through windowed mode and back.
TEST_F(SetupDialogTest, CheckBoxEnablesTheComboExactlyWhenChecked)
{
  dialog.click(SetupDialogC::ID_FULLSCREEN);
  EXPECT_FALSE(dialog.is_checked(SetupDialogC::ID_FULLSCREEN));
  EXPECT_FALSE(dialog.is_enabled(SetupDialogC::ID_RESOLUTION));
  dialog.select_resolution(5);
  EXPECT_EQ(dialog.get_selection(), 2) << "a disabled combo keeps its selection";
  dialog.click(SetupDialogC::ID_FULLSCREEN);
  EXPECT_TRUE(dialog.is_checked(SetupDialogC::ID_FULLSCREEN));
  EXPECT_TRUE(dialog.is_enabled(SetupDialogC::ID_RESOLUTION));
}

// Each case may pick a resolution and may uncheck fullscreen before Play; select -1 keeps the
// default index 2. Play ends the dialog with result 1 and copies both the check state and the
// selection into the settings.
TEST_F(SetupDialogTest, PlayStoresTheChoice)
{
  struct Case {
    bool uncheck;
    int select;
    bool fullscreen;
    int index;
  } cases[] = {
    {false, 6, true, 6},
    {false, -1, true, 2},
    {true, -1, false, 2},   // windowed still passes the selection
  };
  for (const Case& c : cases) {
    PlayerSettingsC chosen;
    SetupDialogC d(&chosen);
    d.handle_message(SetupDialogC::MESSAGE_INIT_DIALOG, 0);
    if (c.select >= 0)
      d.select_resolution(c.select);
    if (c.uncheck)
      d.click(SetupDialogC::ID_FULLSCREEN);
    d.click(SetupDialogC::ID_PLAY);
    EXPECT_TRUE(d.is_ended());
    EXPECT_EQ(d.get_result(), 1);
    EXPECT_EQ(chosen.fullscreen, c.fullscreen);
    EXPECT_EQ(chosen.resolution_index, c.index);
  }
}

TEST_F(SetupDialogTest, ExitAndEscapeEndWith2AndStoreNothing)
{
  // Selecting 7 and then pressing Exit must not reach the settings: they keep their defaults,
  // index 2 and not fullscreen, and Escape ends the same way with result 2.
  dialog.select_resolution(7);
  dialog.click(SetupDialogC::ID_EXIT);
  EXPECT_TRUE(dialog.is_ended());
  EXPECT_EQ(dialog.get_result(), 2);
  EXPECT_EQ(settings.resolution_index, 2);
  EXPECT_FALSE(settings.fullscreen);

  PlayerSettingsC other;
  SetupDialogC escaped(&other);
  escaped.handle_message(SetupDialogC::MESSAGE_INIT_DIALOG, 0);
  escaped.press_escape();
  EXPECT_TRUE(escaped.is_ended());
  EXPECT_EQ(escaped.get_result(), 2);
}

TEST_F(SetupDialogTest, OnlyPlainCommandsAreHandled)
{
  // A notification code in the high word, an unknown id or message: untouched.
  EXPECT_FALSE(dialog.handle_message(SetupDialogC::MESSAGE_COMMAND, (1u << 16) | SetupDialogC::ID_PLAY));
  EXPECT_FALSE(dialog.handle_message(SetupDialogC::MESSAGE_COMMAND, 4711));
  EXPECT_FALSE(dialog.handle_message(0x0200, SetupDialogC::ID_PLAY));
  EXPECT_FALSE(dialog.is_ended());
  // A plain Play command is handled, returns true and ends the dialog with result 1.
  EXPECT_TRUE(dialog.handle_message(SetupDialogC::MESSAGE_COMMAND, SetupDialogC::ID_PLAY));
  EXPECT_EQ(dialog.get_result(), 1);
}

// A dialog with no settings object can mirror a choice: after disable_all, set_checked still
// changes the box, while clicks on the disabled controls neither end the dialog nor toggle the
// check.
TEST_F(SetupDialogTest, LoadingWindowControlsAreDisabledAndMirrorTheChoice)
{
  SetupDialogC loading(nullptr);
  loading.disable_all();
  loading.set_checked(SetupDialogC::ID_FULLSCREEN, true);
  EXPECT_TRUE(loading.is_checked(SetupDialogC::ID_FULLSCREEN));
  for (int id : {SetupDialogC::ID_FULLSCREEN, SetupDialogC::ID_RESOLUTION, SetupDialogC::ID_PLAY,
                 SetupDialogC::ID_EXIT})
    EXPECT_FALSE(loading.is_enabled(id)) << id;
  loading.click(SetupDialogC::ID_PLAY);
  loading.click(SetupDialogC::ID_FULLSCREEN);
  EXPECT_FALSE(loading.is_ended());
  EXPECT_TRUE(loading.is_checked(SetupDialogC::ID_FULLSCREEN));
}

// get_resolution accepts indices 0 through 7 only and returns false for anything outside, such as
// 8 or -1.
TEST(ResolutionTable, SizesAndOutOfRange)
{
  int w = 0, h = 0;
  ASSERT_TRUE(SetupDialogC::get_resolution(0, &w, &h));
  EXPECT_EQ(w, 400);
  EXPECT_EQ(h, 300);
  ASSERT_TRUE(SetupDialogC::get_resolution(7, &w, &h));
  EXPECT_EQ(w, 1600);
  EXPECT_EQ(h, 1200);
  EXPECT_FALSE(SetupDialogC::get_resolution(8, &w, &h));
  EXPECT_FALSE(SetupDialogC::get_resolution(-1, &w, &h));
}

} // namespace
