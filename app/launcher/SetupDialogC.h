#pragma once
// SetupDialogC: the logic of the launcher's setup dialog and of its loading window, kept
// apart from drawing so that it runs without a screen. It holds the state of the dialog's
// controls (check box 1000, combo 1003, buttons 1 and 2) and answers the dialog's two
// messages like a dialog procedure; the window that draws it (DialogWindowC) turns clicks
// and keys into those messages.
//
// Owns nothing beyond its control state; writes the viewer's choice into the settings
// it is given. It cannot fail.
#include <string>
#include <vector>

// The process-wide choices of the launcher.
struct PlayerSettingsC {
  bool fullscreen = false;
  int resolution_index = 2;
};

class SetupDialogC {
public:
  // Control ids and the results a dialog ends with.
  enum {
    ID_PLAY = 1,
    ID_EXIT = 2,
    ID_FULLSCREEN = 1000,
    ID_RESOLUTION = 1003,
  };
  // The two messages the dialog procedure handles.
  enum {
    MESSAGE_INIT_DIALOG = 0x0110,
    MESSAGE_COMMAND = 0x0111,
  };
  static constexpr int RESOLUTION_COUNT = 8;

  explicit SetupDialogC(PlayerSettingsC* settings);

  // The dialog procedure: answers true when the message was handled. A command's
  // parameter carries the notification code in its high 16 bits and the id in the low.
  bool handle_message(int message, unsigned int parameter);
  // Viewer actions, as the window reports them.
  void click(int id);             // check box toggles, then the command is sent
  void select_resolution(int index);
  void press_escape();            // Escape sends the Exit command

  bool is_checked(int id) const;
  bool is_enabled(int id) const;
  // Disables every control (the loading window shows them without letting them act).
  void disable_all();
  void set_checked(int id, bool checked);
  int get_selection() const { return m_selection; }
  int get_item_count() const { return static_cast<int>(m_items.size()); }
  const char* get_item_text(int index) const;
  const char* get_title() const { return m_title.c_str(); }
  void set_title(const char* title) { m_title = title ? title : ""; }
  bool is_ended() const { return m_ended; }
  int get_result() const { return m_result; }

  // The resolution table: combo text and size for indices 0 to 7.
  static const char* get_resolution_text(int index);
  // False for an index outside the table.
  static bool get_resolution(int index, int* width, int* height);

private:
  void end_dialog(int result);

  PlayerSettingsC* m_settings;
  std::string m_title;
  bool m_fullscreen_checked;
  bool m_fullscreen_enabled;
  bool m_resolution_enabled;
  bool m_buttons_enabled;
  int m_selection;
  std::vector<std::string> m_items;
  bool m_ended;
  int m_result;
};
