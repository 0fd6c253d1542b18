#pragma once
// StudioAppC: the Kolvane Studio window. It opens a show through the edit model, shows the
// views on a fixed grid (layers, imports and notes on the left above the timeline, the
// viewport in the middle, the inspector on the right) and runs the loop: window events,
// the play head with its music, the viewport's picture, the views, file watching and
// autosave.
//   Space           play / pause              Ctrl+S         save the description
//   Ctrl+Z          undo                      Ctrl+Shift+Z   redo (Ctrl+Y too)
//   I / O / L       loop in / out / clear     Home           back to the start
// Closing the window with unsaved edits asks first. When the description changes on disk
// it is reloaded at the same play head, keeping the selection; with unsaved edits the
// studio asks before. Every minute unsaved edits are written to an autosave beside the
// description, which the next start offers back as unsaved edits (one undo step).
//
// Ownership: owns the edit model, the viewport (and through it the window), the play head
// and the views. Failure: run answers 1 with the reason on standard error when the show does
// not open or the window cannot start.
#include "app/ImportsViewC.h"
#include "app/InspectorViewC.h"
#include "app/LayersViewC.h"
#include "app/NotesViewC.h"
#include "app/PlayHeadC.h"
#include "app/StudioContextC.h"
#include "app/TimelineViewC.h"

#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

class ShowModelC;
class ViewportViewC;
struct ImGuiContext;

struct StudioOptions {
  std::string show;
  std::string plugin_directory;
  int width = 1280;
  int height = 800;
  // The maker's consent to write a description beside a document given on the command
  // line (asked in a message box otherwise).
  bool yes = false;
};

class StudioAppC {
public:
  explicit StudioAppC(const StudioOptions& options);
  ~StudioAppC();
  StudioAppC(const StudioAppC&) = delete;
  StudioAppC& operator=(const StudioAppC&) = delete;

  int run();
  bool open(std::string& error);
  // One turn of the loop: waiting events, then one frame. False once the studio closes.
  bool step();

  ShowModelC& get_model() { return *m_model; }
  ViewportViewC& get_viewport() { return *m_viewport; }
  PlayHeadC& get_play_head() { return m_play_head; }

private:
  enum Prompt { PROMPT_NONE, PROMPT_QUIT, PROMPT_RELOAD };

  bool open_show(std::string& error);
  enum AutosaveAnswer { AUTOSAVE_NONE, AUTOSAVE_RESTORE };
  // Asks whether to restore an autosave beside the description (Discard removes it).
  AutosaveAnswer offer_autosave(const std::string& description);
  // The autosave's text as unsaved edits of the opened show (one undo step).
  bool restore_autosave(const std::string& description, std::string& error);
  void handle_event(const SDL_Event& event);
  void handle_shortcut(const SDL_Event& event);
  void adopt_revision();
  void watch_files();
  void save();
  void undo(bool redo);
  void update_title();
  // The description's path as the status line shows it: relative to the current folder.
  std::string shown_path() const;
  void draw_frame();
  void draw_menu();
  void draw_panels(float top, float width, float height);
  void draw_status(float width, float height);
  void draw_prompts();
  void draw_save_document();
  std::filesystem::file_time_type description_stamp() const;

  StudioOptions m_options;
  std::unique_ptr<ShowModelC> m_model;
  std::unique_ptr<ViewportViewC> m_viewport;
  PlayHeadC m_play_head;
  StudioContextC m_context;
  TimelineViewC m_timeline;
  InspectorViewC m_inspector;
  ImportsViewC m_imports;
  NotesViewC m_notes;
  LayersViewC m_layers;
  ImGuiContext* m_imgui = nullptr;
  int m_revision = -1;
  bool m_quit = false;
  Prompt m_prompt = PROMPT_NONE;
  bool m_save_document = false;
  std::string m_document_path;
  std::filesystem::file_time_type m_stamp;
  uint64_t m_last_check = 0;
  uint64_t m_last_autosave = 0;
  std::string m_title;
};
