/*
 * The start window lets the maker pick an existing show description or create a new one before the
 * studio opens. run sets up its own SDL window, GL context and ImGui context, calls draw once per
 * frame until a path is chosen or the window closes, then tears everything down and restores
 * whatever ImGui context was current before. draw lists the .json files of the folder named by the
 * path field through list_folder, which rereads the directory only when that folder changes.
 * Creating a show runs the tool's "new" command in the named folder. On success the new show.json
 * becomes the choice. recent_folder and remember keep the chosen description's folder in a
 * one-line file under the user's config folder for the next start.
 */
#include "app/StudioStartC.h"

#include "commands/ToolCommands.h"

#include <SDL.h>
#include <SDL_opengl.h>
#include <imgui.h>
#include <imgui_impl_opengl2.h>
#include <imgui_impl_sdl.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

// The config folder is $XDG_CONFIG_HOME when set and non-empty, else $HOME/.config. With neither
// set the path is empty, and callers read that as "no recent file": nothing is read or written.
std::filesystem::path recent_file()
{
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  std::filesystem::path folder = config && *config ? std::filesystem::path(config)
                                 : home && *home   ? std::filesystem::path(home) / ".config"
                                                   : std::filesystem::path();
  return folder.empty() ? folder : folder / "kolvane" / "studio-recent";
}

} // namespace

std::string StudioStartC::recent_folder()
{
  const std::filesystem::path file = recent_file();
  std::ifstream in(file);
  std::string folder;
  // Only the first line of the file counts.
  if (file.empty() || !in || !std::getline(in, folder))
    return std::string();
  std::error_code failed;
  // A remembered folder that no longer exists yields "", so the caller falls back to the current
  // folder.
  return std::filesystem::is_directory(folder, failed) ? folder : std::string();
}

void StudioStartC::remember(const std::string& description)
{
  const std::filesystem::path file = recent_file();
  if (file.empty())
    return;
  std::error_code failed;
  // The folder is made absolute so that it still names the same place when the next start runs
  // from elsewhere. Errors are kept in the error_code and not checked.
  const std::filesystem::path folder = std::filesystem::absolute(description, failed).parent_path();
  std::filesystem::create_directories(file.parent_path(), failed);
  // The file is overwritten with a single line each time.
  std::ofstream(file) << folder.string() << "\n";
}

void StudioStartC::list_folder()
{
  // The folder the path field names (or holds a file of).
  std::error_code failed;
  // The field may name a folder or a file. A non-folder lists its parent, or "." when it has none:
  // "show.json" lists ".", and "shows/a.json" lists "shows".
  std::filesystem::path folder(m_path.empty() ? "." : m_path);
  if (!std::filesystem::is_directory(folder, failed))
    folder = folder.parent_path().empty() ? std::filesystem::path(".") : folder.parent_path();
  // draw calls this every frame, but the directory is only read when the listed folder differs
  // from the last one.
  if (folder.string() == m_listed)
    return;
  m_listed = folder.string();
  m_files.clear();
  // With the error_code overload a folder that cannot be read gives an empty range, and the empty
  // list shows the "no .json files" line.
  for (const auto& entry : std::filesystem::directory_iterator(folder, failed)) {
    if (entry.is_regular_file(failed) && entry.path().extension() == ".json")
      m_files.push_back(entry.path().string());
  }
  std::sort(m_files.begin(), m_files.end());
}

std::string StudioStartC::draw()
{
  const ImVec2 size = ImGui::GetIO().DisplaySize;
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(size);
  ImGui::Begin("Kolvane Studio", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings);
  std::string chosen;
  ImGui::TextUnformatted("Open a show's description");
  ImGui::SetNextItemWidth(size.x - 100.0f);
  const bool entered = ImGui::InputText("##path", &m_path, ImGuiInputTextFlags_EnterReturnsTrue);
  ImGui::SameLine();
  std::error_code failed;
  // Enter in the field or the Open button both choose, but only a path naming a regular file.
  // Anything else leaves a message and keeps the window open.
  if (ImGui::Button("Open") || entered) {
    if (std::filesystem::is_regular_file(m_path, failed))
      chosen = m_path;
    else
      m_message = m_path + ": no such file";
  }
  list_folder();
  ImGui::BeginChild("##files", ImVec2(0, size.y * 0.45f), true);
  for (const std::string& file : m_files) {
    // A single click copies the file into the path field, which keeps the same folder listed next
    // frame since the file's parent is that folder. A double click also chooses it.
    if (ImGui::Selectable(file.c_str(), file == m_path, ImGuiSelectableFlags_AllowDoubleClick)) {
      m_path = file;
      if (ImGui::IsMouseDoubleClicked(0))
        chosen = file;
    }
  }
  if (m_files.empty())
    ImGui::TextDisabled("no .json files in %s", m_listed.c_str());
  ImGui::EndChild();
  ImGui::Separator();
  ImGui::TextUnformatted("Or create a new show (a starter show.json with picture.png) in a folder:");
  ImGui::SetNextItemWidth(size.x - 100.0f);
  ImGui::InputText("##new folder", &m_new_folder);
  ImGui::SameLine();
  if (ImGui::Button("Create")) {
    const std::filesystem::path show = std::filesystem::path(m_new_folder) / "show.json";
    if (m_new_folder.empty()) {
      m_message = "name a folder for the new show";
    } else if (std::filesystem::exists(show, failed)) {
      m_message = show.string() + " exists already: open it, or name another folder";
    } else {
      std::string folder = m_new_folder;
      // The tool command takes a C-style argument list, so the arguments are built as "kvtool new
      // <folder>". The folder is copied into a local string to hand out a writable char pointer.
      char* argv[] = {const_cast<char*>("kvtool"), const_cast<char*>("new"), &folder[0], nullptr};
      if (command_new(3, argv) == 0)
        chosen = show.string();
      else
        m_message = "could not create the show in " + m_new_folder;
    }
  }
  if (!m_message.empty())
    ImGui::TextColored(ImVec4(1.0f, 0.45f, 0.4f, 1.0f), "%s", m_message.c_str());
  ImGui::End();
  // Empty until a show is chosen or created, and run keeps looping while it is empty.
  return chosen;
}

std::string StudioStartC::run()
{
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "kolvane-studio: no window: %s\n", SDL_GetError());
    return std::string();
  }
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_Window* window = SDL_CreateWindow("Kolvane Studio", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 720, 480,
                                        SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
  SDL_GLContext gl = window ? SDL_GL_CreateContext(window) : nullptr;
  if (!gl) {
    std::fprintf(stderr, "kolvane-studio: no window: %s\n", SDL_GetError());
    if (window)
      SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return std::string();
  }
  SDL_GL_MakeCurrent(window, gl);
  SDL_GL_SetSwapInterval(1);
  // The previous ImGui context is kept and restored at the end, so the studio's own context, if
  // any, is left as it was.
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGuiContext* context = ImGui::CreateContext();
  ImGui::SetCurrentContext(context);
  // A null ini file name stops ImGui from reading or writing its settings file for this window.
  ImGui::GetIO().IniFilename = nullptr;
  ImGui::StyleColorsDark();
  ImGui_ImplSDL2_InitForOpenGL(window, gl);
  ImGui_ImplOpenGL2_Init();
  // The path field starts at the remembered folder, or at the current folder when nothing usable
  // is remembered.
  m_path = recent_folder();
  if (m_path.empty()) {
    std::error_code failed;
    m_path = std::filesystem::current_path(failed).string();
  }
  std::string chosen;
  bool open = true;
  // The loop ends on the first frame draw answers a path, or once the window is closed.
  while (open && chosen.empty()) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      ImGui_ImplSDL2_ProcessEvent(&event);
      if (event.type == SDL_QUIT ||
          (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE))
        open = false;
    }
    ImGui_ImplOpenGL2_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    chosen = draw();
    ImGui::Render();
    int width = 0;
    int height = 0;
    SDL_GL_GetDrawableSize(window, &width, &height);
    glViewport(0, 0, width, height);
    glClearColor(0.08f, 0.08f, 0.1f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL2_RenderDrawData(ImGui::GetDrawData());
    SDL_GL_SwapWindow(window);
  }
  // Teardown runs in reverse order of setup: the ImGui backends, then the ImGui context, then GL
  // and the window.
  ImGui_ImplOpenGL2_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext(context);
  ImGui::SetCurrentContext(previous);
  SDL_GL_DeleteContext(gl);
  SDL_DestroyWindow(window);
  // Only a real choice is remembered. Closing the window leaves the recent file as it was.
  if (!chosen.empty())
    remember(chosen);
  return chosen;
}
