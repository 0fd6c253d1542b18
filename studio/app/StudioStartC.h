#pragma once
// StudioStartC: the window kolvane-studio shows when started without a show. It offers to
// open a description (a path field, with the .json files of the folder last opened from,
// else of the current folder, to pick from) or to create a new show in a folder the maker
// names (the starter show of `kvtool new`: show.json and picture.png). The chosen
// description's folder is remembered for the next start.
//
// Ownership: owns its SDL window, OpenGL context and ImGui context while run() lasts.
// Failure: run answers "" when the window is closed or cannot start (the reason on
// standard error).
#include <string>
#include <vector>

class StudioStartC {
public:
  // Runs the window until a show is chosen or created; answers its description's path.
  std::string run();

  // The folder remembered from the last start ("" when none): a line in
  // $XDG_CONFIG_HOME/kolvane/studio-recent (~/.config when unset).
  static std::string recent_folder();
  static void remember(const std::string& description);

private:
  // One frame of the panel; answers the chosen path once there is one.
  std::string draw();
  void list_folder();

  std::string m_path;
  std::string m_new_folder;
  std::string m_listed;
  std::vector<std::string> m_files;
  std::string m_message;
};
