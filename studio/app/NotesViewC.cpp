/*
 * Shows the notes in a multiline field filling the panel; until the user edits, it mirrors the
 * model each frame, and a changed text is deferred to set_notes when the field is left.
 */
#include "app/NotesViewC.h"

#include "app/StudioContextC.h"
#include "model/ShowModelC.h"

#include <imgui.h>
#include <imgui_stdlib.h>

void NotesViewC::draw(StudioContextC& context)
{
  if (!m_editing)
    m_text = context.model->get_notes();
  ImGui::InputTextMultiline("##notes", &m_text, ImGui::GetContentRegionAvail());
  if (ImGui::IsItemActive())
    m_editing = true;
  if (ImGui::IsItemDeactivated() && m_editing) {
    m_editing = false;
    if (m_text != context.model->get_notes()) {
      ShowModelC* model = context.model;
      const std::string text = m_text;
      context.defer([=](std::string& error) { return model->set_notes(text, error); });
    }
  }
}
