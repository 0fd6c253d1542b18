// StudioAppC: the frame's panels on their fixed grid, the menu bar, the status line, the
// prompts (unsaved edits on closing, a description changed on disk) and "Save document".
#include "app/StudioAppC.h"

#include "app/UiTrace.h"
#include "app/ViewportViewC.h"
#include "GraphicsDriverC.h"
#include "model/ShowModelC.h"

#include <SDL_opengl.h>
#include <imgui.h>
#include <imgui_impl_opengl2.h>
#include <imgui_impl_sdl.h>
#include <imgui_stdlib.h>
#include <nlohmann/json.hpp>

namespace {

// Panels are pinned to the grid and keep nothing in the ImGui settings file. Focusing one does not
// raise it above the others.
const ImGuiWindowFlags PANEL = ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse |
                               ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus;
// The status strip's height in pixels. The panels stop this far above the bottom of the display.
const float STATUS_HEIGHT = 24.0f;

// Only the next ImGui::Begin takes this position and size, so each panel calls it just before its
// own Begin.
void place(float x, float y, float width, float height)
{
  ImGui::SetNextWindowPos(ImVec2(x, y));
  ImGui::SetNextWindowSize(ImVec2(width, height));
}

} // namespace

// Each frame runs in a fixed order: start the ImGui frame, build the menu, panels, status line and
// modal popups, then Render to freeze the draw data before the deferred edits run, and only then
// clear the window and draw that data. The menu is built first so its height is known when the
// panels are placed.
void StudioAppC::draw_frame()
{
  ImGui::SetCurrentContext(m_imgui);
  ImGui_ImplOpenGL2_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
  const ImVec2 size = ImGui::GetIO().DisplaySize;
  draw_menu();
  // The menu bar's height, read after it is drawn. The panels start below it and get the display
  // height minus the bar and the status strip.
  const float top = ImGui::GetFrameHeight();
  draw_panels(top, size.x, size.y - top - STATUS_HEIGHT);
  draw_status(size.x, size.y);
  draw_prompts();
  draw_save_document();
  ImGui::Render();
  // Edits rebuild the show: applied once nothing of this frame refers to it any more.
  m_context.apply_edits();
  int width = 0;
  int height = 0;
  // The GL viewport uses the drawable size in pixels, which SDL may report larger than the
  // window's size on high-density displays.
  SDL_GL_GetDrawableSize(m_viewport->get_window(), &width, &height);
  glViewport(0, 0, width, height);
  // glClear honours the scissor test, so it is switched off to clear the whole drawable and not
  // only the last clipped rectangle.
  glDisable(GL_SCISSOR_TEST);
  glClearColor(0.08f, 0.08f, 0.1f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  ImGui_ImplOpenGL2_RenderDrawData(ImGui::GetDrawData());
  m_viewport->get_device()->flip();
}

void StudioAppC::draw_menu()
{
  if (!ImGui::BeginMainMenuBar())
    return;
  if (ImGui::BeginMenu("File")) {
    if (ImGui::MenuItem("Save", "Ctrl+S"))
      save();
    if (ImGui::MenuItem("Save document...")) {
      m_save_document = true;
      const std::string path = m_model->get_path();
      // The document path is the description's path with a trailing ".json" swapped for ".dmo"
      // ("shows/intro.json" becomes "shows/intro.dmo"). Any other path gets ".dmo" appended. A
      // bare ".json" is not longer than five characters, so it becomes ".json.dmo".
      m_document_path = path.size() > 5 && path.compare(path.size() - 5, 5, ".json") == 0
                            ? path.substr(0, path.size() - 5) + ".dmo"
                            : path + ".dmo";
    }
    ImGui::Separator();
    if (ImGui::MenuItem("Quit")) {
      // Quitting with unsaved edits only raises the prompt. draw_prompts sets m_quit once the
      // maker answers.
      if (m_model->is_dirty())
        m_prompt = PROMPT_QUIT;
      else
        m_quit = true;
    }
    ImGui::EndMenu();
  }
  if (ImGui::BeginMenu("Edit")) {
    // The menu labels carry the model's names for the next undo and redo steps. A step that cannot
    // run is greyed out.
    const std::string undo_label = "Undo " + m_model->get_undo_label();
    const std::string redo_label = "Redo " + m_model->get_redo_label();
    if (ImGui::MenuItem(undo_label.c_str(), "Ctrl+Z", false, m_model->can_undo()))
      undo(false);
    if (ImGui::MenuItem(redo_label.c_str(), "Ctrl+Shift+Z", false, m_model->can_redo()))
      undo(true);
    ImGui::EndMenu();
  }
  if (ImGui::BeginMenu("Play")) {
    if (ImGui::MenuItem(m_play_head.is_playing() ? "Pause" : "Play", "Space"))
      m_play_head.toggle();
    if (ImGui::MenuItem("Back to the start", "Home"))
      m_play_head.seek(0);
    if (ImGui::MenuItem("Loop in at the play head", "I"))
      m_play_head.set_loop_in(m_play_head.get_time());
    if (ImGui::MenuItem("Loop out at the play head", "O"))
      m_play_head.set_loop_out(m_play_head.get_time());
    if (ImGui::MenuItem("Clear the loop", "L"))
      m_play_head.clear_loop();
    ImGui::EndMenu();
  }
  ImGui::EndMainMenuBar();
}

// Worked example at width 1280: the inspector column is max(300, 358.4) = 358.4, the left column
// is max(220, 281.6) = 281.6, and the centre is 1280 - 358.4 - 281.6 = 640. When the window is so
// narrow that the centre is held at 100, the inspector takes only what is left: at width 500 it
// gets 500 - 220 - 100 = 180.
void StudioAppC::draw_panels(float top, float width, float height)
{
  // Left column and viewport above the timeline; the inspector down the right side.
  const float right = std::max(300.0f, width * 0.28f);
  const float left = std::max(220.0f, width * 0.22f);
  const float upper = height * 0.58f;
  const float centre = std::max(100.0f, width - right - left);

  place(0, top, left, upper);
  // The tab bar is only entered when the window is visible. End is still called regardless, as
  // ImGui requires after every Begin.
  if (ImGui::Begin("Show", nullptr, PANEL) && ImGui::BeginTabBar("##left tabs")) {
    if (ImGui::BeginTabItem("Layers")) {
      m_layers.draw(m_context);
      ImGui::EndTabItem();
    }
    if (ImGui::BeginTabItem("Imports")) {
      m_imports.draw(m_context);
      ImGui::EndTabItem();
    }
    if (ImGui::BeginTabItem("Notes")) {
      m_notes.draw(m_context);
      ImGui::EndTabItem();
    }
    ImGui::EndTabBar();
  }
  ImGui::End();

  place(left, top, centre, upper);
  // The padding is pushed before Begin and popped after End, so it applies to the viewport window
  // alone.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(2, 2));
  if (ImGui::Begin("Viewport", nullptr, PANEL))
    m_viewport->draw_panel();
  trace_item("viewport");
  ImGui::End();
  ImGui::PopStyleVar();

  // The timeline spans the left column and the viewport, below them. The inspector runs the full
  // height on the right.
  place(0, top + upper, left + centre, height - upper);
  if (ImGui::Begin("Timeline", nullptr, PANEL))
    m_timeline.draw(m_context);
  ImGui::End();

  place(left + centre, top, width - left - centre, height);
  if (ImGui::Begin("Inspector", nullptr, PANEL))
    m_inspector.draw(m_context);
  ImGui::End();
}

void StudioAppC::draw_status(float width, float height)
{
  place(0, height - STATUS_HEIGHT, width, STATUS_HEIGHT);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(6, 3));
  ImGui::Begin("##status", nullptr, PANEL | ImGuiWindowFlags_NoDecoration);
  // Precedence: a status a view reported wins, then the model's latest message, then the
  // description's path.
  if (!m_context.status.empty()) {
    const ImVec4 colour = m_context.status_is_error ? ImVec4(1.0f, 0.45f, 0.4f, 1.0f) : ImVec4(0.7f, 0.85f, 0.7f, 1.0f);
    ImGui::TextColored(colour, "%s", m_context.status.c_str());
  } else if (!m_model->get_messages().empty()) {
    ImGui::TextDisabled("%s", m_model->get_messages().back().c_str());
  } else {
    ImGui::TextDisabled("%s", shown_path().c_str());
  }
  ImGui::End();
  ImGui::PopStyleVar();
}

void StudioAppC::draw_prompts()
{
  // While a prompt is pending, its popup is reopened every frame it is not already open. OpenPopup
  // must be called in the same ImGui ID scope as the BeginPopupModal that shows it.
  if (m_prompt == PROMPT_QUIT && !ImGui::IsPopupOpen("Unsaved edits"))
    ImGui::OpenPopup("Unsaved edits");
  if (m_prompt == PROMPT_RELOAD && !ImGui::IsPopupOpen("Changed on disk"))
    ImGui::OpenPopup("Changed on disk");
  if (ImGui::BeginPopupModal("Unsaved edits", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
    ImGui::Text("%s has unsaved edits.", shown_path().c_str());
    if (ImGui::Button("Save and close")) {
      save();
      // The window only closes if saving left the model clean. Otherwise the prompt is dropped and
      // the studio stays open with its edits.
      m_quit = !m_model->is_dirty();
      m_prompt = PROMPT_NONE;
      ImGui::CloseCurrentPopup();
    }
    ImGui::SameLine();
    if (ImGui::Button("Close without saving")) {
      m_quit = true;
      ImGui::CloseCurrentPopup();
    }
    ImGui::SameLine();
    if (ImGui::Button("Cancel")) {
      m_prompt = PROMPT_NONE;
      ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
  }
  if (ImGui::BeginPopupModal("Changed on disk", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
    ImGui::Text("%s changed on disk, and the studio holds unsaved edits.", shown_path().c_str());
    if (ImGui::Button("Reload from disk (drop my edits)")) {
      std::string message;
      // The model reloads only if the file really changed. Any message it gives is shown as a
      // status, not as an error.
      m_model->reload_if_changed(message);
      if (!message.empty())
        m_context.report(message, false);
      // The stored stamp is brought up to the file now on disk, so this change is not asked about
      // again.
      m_stamp = description_stamp();
      m_prompt = PROMPT_NONE;
      ImGui::CloseCurrentPopup();
    }
    ImGui::SameLine();
    if (ImGui::Button("Keep my edits")) {
      // Asked once for this change; saving writes the window's version.
      m_stamp = description_stamp();
      m_prompt = PROMPT_NONE;
      ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
  }
}

void StudioAppC::draw_save_document()
{
  // The popup is opened while m_save_document is set. The menu item sets it together with the
  // default path.
  if (m_save_document && !ImGui::IsPopupOpen("Save document"))
    ImGui::OpenPopup("Save document");
  if (!ImGui::BeginPopupModal("Save document", nullptr, ImGuiWindowFlags_AlwaysAutoResize))
    return;
  ImGui::TextUnformatted("The document, with the notes and the studio's settings (which the player skips):");
  ImGui::SetNextItemWidth(480.0f);
  ImGui::InputText("##document path", &m_document_path);
  if (ImGui::Button("Save")) {
    const ShowSelectionC& selection = m_model->selection();
    // The studio's settings travel with the document as JSON: the play head time, the loop as [in,
    // out], the selected layer and effect, and the layout name.
    const nlohmann::json settings = {{"play_head", m_play_head.get_time()},
                                     {"loop", {m_play_head.get_loop_in(), m_play_head.get_loop_out()}},
                                     {"selection", {{"layer", selection.layer}, {"effect", selection.effect}}},
                                     {"layout", "fixed grid"}};
    const std::string text = settings.dump();
    std::string error;
    // save_document answers non-zero on failure, with the reason in error. In both outcomes the
    // popup closes and the result goes to the status line.
    if (m_model->save_document(m_document_path, std::vector<uint8_t>(text.begin(), text.end()), error) != 0)
      m_context.report("Document not saved: " + error);
    else
      m_context.report("Saved the document " + m_document_path, false);
    m_save_document = false;
    ImGui::CloseCurrentPopup();
  }
  ImGui::SameLine();
  if (ImGui::Button("Cancel")) {
    m_save_document = false;
    ImGui::CloseCurrentPopup();
  }
  ImGui::EndPopup();
}
