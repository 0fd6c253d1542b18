// StudioAppC: opening the show, the loop, window events and shortcuts, watching files and
// autosave. The panels, menus and prompts are drawn in StudioLayout.cpp.
#include "app/StudioAppC.h"

#include "app/ViewportViewC.h"
#include "composition/CompositionC.h"
#include "GraphicsDriverC.h"
#include "model/ShowModelC.h"
#include "session/ShowTime.h"
#include "WindowMessages.h"

#include <imgui.h>
#include <imgui_impl_opengl2.h>
#include <imgui_impl_sdl.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

// How often, in SDL_GetTicks64 milliseconds, the description's write time is compared.
const uint64_t CHANGE_CHECK_MS = 250;
// Autosave interval of one minute; a file is written only when the model holds unsaved edits.
const uint64_t AUTOSAVE_MS = 60000;

// The size test comes first so the offset given to compare cannot go below zero.
bool ends_with(const std::string& text, const std::string& end)
{
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A question in a message box: the index of the button chosen, -1 when none can be shown.
int ask(const char* title, const std::string& text, std::initializer_list<const char*> buttons)
{
  // Video is initialised on demand so a question can be asked before any window exists; -1 tells
  // callers that no box could be shown.
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0 && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    return -1;
  std::vector<SDL_MessageBoxButtonData> data;
  int id = 0;
  for (const char* button : buttons) {
    // The first button is the Return key's default, and each id is the button's position, so the
    // answer is an index into the list.
    data.push_back({id == 0 ? static_cast<Uint32>(SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT) : 0u, id, button});
    ++id;
  }
  const SDL_MessageBoxData box{SDL_MESSAGEBOX_INFORMATION, nullptr, title, text.c_str(), static_cast<int>(data.size()),
                               data.data(), nullptr};
  int chosen = -1;
  // Failure to show the box also answers -1.
  return SDL_ShowMessageBox(&box, &chosen) == 0 ? chosen : -1;
}

} // namespace

// The context points at members of this object, and its registry is the viewport session's.
StudioAppC::StudioAppC(const StudioOptions& options)
    : m_options(options), m_model(new ShowModelC(options.plugin_directory)),
      m_viewport(new ViewportViewC(options.plugin_directory))
{
  m_context.model = m_model.get();
  m_context.play_head = &m_play_head;
  m_context.registry = &m_viewport->get_session().get_registry();
}

StudioAppC::~StudioAppC()
{
  // m_imgui is set only by open, so the backends are shut down only when they were initialised.
  if (m_imgui) {
    ImGui::SetCurrentContext(m_imgui);
    ImGui_ImplOpenGL2_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext(m_imgui);
  }
}

StudioAppC::AutosaveAnswer StudioAppC::offer_autosave(const std::string& description)
{
  // The question is asked only when an autosave exists.
  if (!ShowModelC::has_autosave(description))
    return AUTOSAVE_NONE;
  const std::string autosave = ShowModelC::autosave_path(description);
  const int answer = ask("Kolvane Studio",
                         "The studio kept unsaved edits of " + description + " in " + autosave +
                             ".\nRestore them? (They open as unsaved edits: the description on disk stays as "
                             "it is until you save, and Undo goes back to it.)",
                         {"Restore", "Discard", "Not now"});
  // Discard deletes the autosave, ignoring errors; Not now, or no box at all, leaves it for the
  // next open.
  if (answer == 0)
    return AUTOSAVE_RESTORE;
  if (answer == 1) {
    std::error_code failed;
    std::filesystem::remove(autosave, failed);
  }
  return AUTOSAVE_NONE;
}

bool StudioAppC::restore_autosave(const std::string& description, std::string& error)
{
  // The autosave's text in place of the description's, as one undo step; the autosave
  // stays until the next save replaces the description.
  std::ifstream in(ShowModelC::autosave_path(description), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  // An autosave that cannot be opened leaves the stream failed and is reported here.
  if (!in) {
    error = ShowModelC::autosave_path(description) + ": cannot read the file";
    return false;
  }
  // An autosave equal to the loaded text adds no undo step.
  if (text.str() == m_model->get_text())
    return true;
  if (!m_model->replace_text(text.str(), "Restore the autosave", error)) {
    error = "the autosave could not be restored: " + error;
    return false;
  }
  m_context.report("Restored the unsaved edits of the autosave (Ctrl+Z: the description as saved)", false);
  return true;
}

bool StudioAppC::open_show(std::string& error)
{
  std::string description = m_options.show;
  // Only an all-lowercase or all-uppercase extension selects the document path; any other casing
  // opens the file as a description.
  if (ends_with(description, ".dmo") || ends_with(description, ".DMO")) {
    // A document is edited through a description written beside it, with consent.
    const std::string beside = description.substr(0, description.size() - 4) + ".json";
    // The yes option stands in for the answer, so no box is shown.
    bool consent = m_options.yes;
    if (!consent) {
      const int answer = ask("Kolvane Studio",
                             description + " is a document. The studio edits it through a description written "
                                           "beside it (" + beside + ", with its files). Write it?",
                             {"Write it", "Cancel"});
      if (answer < 0) {
        error = "cannot ask whether to write a description beside " + description + " (no display): give --yes";
        return false;
      }
      consent = answer == 0;
    }
    if (!consent) {
      error = "no description was written beside " + description;
      return false;
    }
    std::string written;
    // No autosave is offered for a document; the options then name the description that was
    // written.
    if (m_model->open_document(m_options.show, written, error) != 0)
      return false;
    m_options.show = written;
    return true;
  }
  // The question comes before the model opens, while the restore needs the opened model and
  // follows it.
  const AutosaveAnswer autosave = offer_autosave(description);
  if (m_model->open(description, error) != 0)
    return false;
  std::string problem;
  // A failed restore is reported without failing the open.
  if (autosave == AUTOSAVE_RESTORE && !restore_autosave(description, problem)) {
    // The show opens as saved; the autosave stays for another try.
    std::fprintf(stderr, "kolvane-studio: %s\n", problem.c_str());
    m_context.report(problem);
  }
  return true;
}

bool StudioAppC::open(std::string& error)
{
  if (!open_show(error))
    return false;
  if (!m_viewport->open(m_model->get_document(), m_options.width, m_options.height, error))
    return false;
  SDL_Window* window = m_viewport->get_window();
  m_viewport->get_device()->activate();
  m_imgui = ImGui::CreateContext();
  ImGui::SetCurrentContext(m_imgui);
  // Without an ini file name, ImGui neither reads nor writes its layout file.
  ImGui::GetIO().IniFilename = nullptr;
  ImGui::StyleColorsDark();
  ImGui_ImplSDL2_InitForOpenGL(window, SDL_GL_GetCurrentContext());
  ImGui_ImplOpenGL2_Init();
  // The stamp is taken after opening, so the first check does not mistake the open for an outside
  // change.
  m_stamp = description_stamp();
  m_last_check = m_last_autosave = SDL_GetTicks64();
  adopt_revision();
  update_title();
  return true;
}

int StudioAppC::run()
{
  std::string error;
  if (!open(error)) {
    std::fprintf(stderr, "kolvane-studio: %s\n", error.c_str());
    return 1;
  }
  while (step()) {
  }
  return 0;
}

void StudioAppC::adopt_revision()
{
  // An unchanged revision returns at once, which keeps the two calls in each step cheap.
  if (m_model->get_revision() == m_revision)
    return;
  m_revision = m_model->get_revision();
  // An edit inside the composition that changed only values is copied onto the viewport's
  // session; anything else loads the whole rebuilt document.
  const bool values_only = m_model->get_change().compare(0, 13, "/composition/") == 0 &&
                           m_viewport->take_values(m_model->get_composition(), m_model->get_import_list());
  std::string error;
  // A failed load is reported while tempo, end and music are still refreshed.
  if (!values_only && !m_viewport->load(m_model->get_document(), error))
    m_context.report(error);
  CompositionC* composition = m_model->get_composition();
  if (composition)
    m_play_head.set_show(composition_tempo(composition), composition->get_end_time());
  // The music named by the document, beside the description.
  const std::string name = m_viewport->get_music_name();
  // The music name is relative to the description's folder: for shows/a.json and song.ogg it is
  // shows/song.ogg.
  const std::string music =
      name.empty() ? "" : (std::filesystem::path(m_model->get_path()).parent_path() / name).string();
  // The music reopens only when its path changes, so ordinary edits do not restart it.
  if (music != m_play_head.get_music_file()) {
    m_play_head.open_music(music);
    // The timeline gets an empty name when the music did not open.
    m_timeline.set_music(m_play_head.has_music() ? music : "");
    if (!m_play_head.get_music_problem().empty())
      m_context.report("No sound: " + m_play_head.get_music_problem(), false);
  }
}

std::filesystem::file_time_type StudioAppC::description_stamp() const
{
  std::error_code failed;
  return std::filesystem::last_write_time(m_model->get_path(), failed);
}

void StudioAppC::watch_files()
{
  const uint64_t now = SDL_GetTicks64();
  // No check runs while a prompt is showing, so a pending question is not raised again.
  if (now - m_last_check >= CHANGE_CHECK_MS && m_prompt == PROMPT_NONE) {
    m_last_check = now;
    const std::filesystem::file_time_type stamp = description_stamp();
    // The stamp is not adopted here, so the difference remains until the prompt is answered.
    if (stamp != m_stamp && m_model->is_dirty()) {
      // The description changed on disk while the window holds unsaved edits: ask.
      m_prompt = PROMPT_RELOAD;
    } else {
      std::string message;
      if (m_model->reload_if_changed(message) && !message.empty())
        m_context.report(message, false);
      // The new stamp is adopted whether or not anything was reloaded.
      m_stamp = stamp;
    }
  }
  // The autosave timer runs on its own, even while a prompt is showing.
  if (now - m_last_autosave >= AUTOSAVE_MS) {
    m_last_autosave = now;
    std::string error;
    if (m_model->is_dirty() && m_model->autosave(error) != 0)
      m_context.report("Autosave failed: " + error);
  }
}

void StudioAppC::save()
{
  std::string error;
  if (m_model->save(error) != 0) {
    m_context.report("Not saved: " + error);
    return;
  }
  // The stamp is refreshed after saving, so the studio's own write is not taken for an outside
  // change.
  m_stamp = description_stamp();
  m_context.report("Saved " + shown_path(), false);
}

void StudioAppC::undo(bool redo)
{
  // The label is read before the step, since afterwards the model would name the following one.
  const std::string label = redo ? m_model->get_redo_label() : m_model->get_undo_label();
  if (redo ? m_model->redo() : m_model->undo())
    m_context.report((redo ? "Redone: " : "Undone: ") + label, false);
}

void StudioAppC::handle_shortcut(const SDL_Event& event)
{
  const SDL_Keycode key = event.key.keysym.sym;
  const bool ctrl = (event.key.keysym.mod & KMOD_CTRL) != 0;
  const bool shift = (event.key.keysym.mod & KMOD_SHIFT) != 0;
  // Ctrl combinations act even while a text field has focus; Ctrl+Shift+Z and Ctrl+Y both redo.
  if (ctrl) {
    if (key == SDLK_s)
      save();
    else if (key == SDLK_z)
      undo(shift);
    else if (key == SDLK_y)
      undo(true);
    return;
  }
  // Plain keys belong to a text field being typed in.
  if (ImGui::GetIO().WantTextInput)
    return;
  const int t = m_play_head.get_time();
  switch (key) {
  case SDLK_SPACE:
    m_play_head.toggle();
    break;
  case SDLK_HOME:
    m_play_head.seek(0);
    break;
  case SDLK_i:
    m_play_head.set_loop_in(t);
    break;
  case SDLK_o:
    m_play_head.set_loop_out(t);
    break;
  case SDLK_l:
    m_play_head.clear_loop();
    break;
  default:
    break;
  }
}

void StudioAppC::handle_event(const SDL_Event& event)
{
  ImGui_ImplSDL2_ProcessEvent(&event);
  // Repeats of a held key are ignored, so holding Space toggles playback only once.
  if (event.type == SDL_KEYDOWN && event.key.repeat == 0)
    handle_shortcut(event);
}

bool StudioAppC::step()
{
  if (m_quit)
    return false;
  SDL_Window* window = m_viewport->get_window();
  WindowMessage message;
  while (peek_window_message(window, message)) {
    if (message.posted) {
      // A quit request with unsaved edits becomes a prompt instead of quitting.
      if (message.code == DEVICE_QUIT_REQUEST) {
        if (m_model->is_dirty())
          m_prompt = PROMPT_QUIT;
        else
          m_quit = true;
      }
      continue;
    }
    // Messages not posted by the program carry an SDL event.
    const SDL_Event* event = reinterpret_cast<const SDL_Event*>(message.event);
    handle_event(*event);
    // Escape is ImGui's (closing a popup, leaving a field), not a request to quit.
    if (message.code == SDL_KEYDOWN && message.detail == SDLK_ESCAPE)
      continue;
    dispatch_window_message(message);
  }
  if (m_quit)
    return false;
  // The revision before this frame tells whether the frame made an edit.
  const int revision = m_revision;
  watch_files();
  // Adopted before rendering so the viewport shows the latest revision, and again after drawing so
  // the panels' edits reach the viewport before the next render.
  adopt_revision();
  m_viewport->render(m_play_head.update());
  draw_frame();
  adopt_revision();
  update_title();
  // Paused, the loop rests between frames, but not right after an edit, so that the frame
  // showing an edit made in this one follows at once.
  if (!m_play_head.is_playing() && m_revision == revision)
    SDL_Delay(5);
  return !m_quit;
}

std::string StudioAppC::shown_path() const
{
  // Relative to the folder the studio started in; a file outside it by its name.
  std::error_code failed;
  const std::filesystem::path path = std::filesystem::absolute(m_model->get_path(), failed);
  const std::filesystem::path relative = std::filesystem::relative(path, std::filesystem::current_path(failed), failed);
  const std::string shown = relative.generic_string();
  // A failed computation, an empty result or a path leading upward shows only the file name:
  // started in /work, /work/shows/a.json shows as shows/a.json and /other/b.json as b.json.
  if (failed || shown.empty() || shown.compare(0, 2, "..") == 0)
    return path.filename().string();
  return shown;
}

void StudioAppC::update_title()
{
  const std::string title = "Kolvane Studio - " + std::filesystem::path(m_model->get_path()).filename().string() +
                            (m_model->is_dirty() ? " *" : "");
  // The window title is set only when it differs from the last one.
  if (title == m_title)
    return;
  m_title = title;
  SDL_SetWindowTitle(m_viewport->get_window(), title.c_str());
}
