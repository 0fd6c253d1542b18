/*
 * Draws the imports panel: a path field with an Add button, a picker of the files in the show's
 * folder, and then the import list, where each handle without an importable opens a tree node for
 * the entries after it. Adding, renaming and removing are handed to context.defer as closures that
 * call the model and fill an error string. m_path is the typed path, m_renaming the index of the
 * entry whose name field is shown (-1 for none) and m_name that field's text.
 */
#include "app/ImportsViewC.h"

#include "app/StudioContextC.h"
#include "app/UiTrace.h"
#include "description/DescriptionNames.h"
#include "imports/ImportableBaseC.h"
#include "imports/ImportHandleC.h"
#include "imports/ImportListC.h"
#include "model/ShowModelC.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <filesystem>

void ImportsViewC::draw_add(StudioContextC& context)
{
  ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x - 60.0f);
  ImGui::InputTextWithHint("##import path", "file to import (beside the show)", &m_path);
  ImGui::SameLine();
  if (ImGui::Button("Add") && !m_path.empty()) {
    ShowModelC* model = context.model;
    // A local copy is needed because [=] reaches m_path through this, and m_path is cleared before
    // the deferred closure runs.
    const std::string path = m_path;
    context.defer([=](std::string& error) { return model->add_import(path, error); });
    m_path.clear();
  }
  // The files beside the description, to pick from.
  const std::filesystem::path folder = std::filesystem::path(context.model->get_path()).parent_path();
  std::error_code failed;
  // The picker shows only while the field is empty; the error_code overload keeps a missing or
  // unreadable folder from throwing and simply skips the picker.
  if (!m_path.empty() || !std::filesystem::is_directory(folder, failed))
    return;
  if (ImGui::BeginCombo("##pick", "or pick a file of the show's folder")) {
    std::vector<std::string> files;
    // On failure the iterator is the end iterator, so the combo opens empty.
    for (const auto& entry : std::filesystem::directory_iterator(folder, failed)) {
      const std::string name = entry.path().filename().string();
      // The description file itself is left out of the choices.
      if (entry.is_regular_file(failed) && name != std::filesystem::path(context.model->get_path()).filename())
        files.push_back(name);
    }
    std::sort(files.begin(), files.end());
    for (const std::string& name : files) {
      if (ImGui::Selectable(name.c_str()))
        m_path = name;
    }
    ImGui::EndCombo();
  }
}

void ImportsViewC::draw(StudioContextC& context)
{
  ImportListC* imports = context.model->get_import_list();
  if (!imports) {
    ImGui::TextUnformatted("No show is open.");
    return;
  }
  draw_add(context);
  ImGui::Separator();
  const std::vector<std::string> names = import_reference_names(imports);
  // folder is the index of the last folder handle seen (-1 before any) and open whether its tree
  // node is open; entries before the first folder are drawn at the top level.
  int folder = -1;
  bool open = true;
  for (int i = 0; i < imports->get_handle_count(); ++i) {
    ImportHandleC* handle = imports->get_handle(i);
    if (!handle)
      continue;
    ImportableBaseC* importable = handle->get_importable();
    ImGui::PushID(i);
    if (!importable) {
      // A folder: its entries follow it.
      if (folder >= 0 && open)
        ImGui::TreePop();
      // TreePop is only called for a node that opened, since TreeNodeEx pushes nothing when it
      // returns false.
      folder = i;
      open = ImGui::TreeNodeEx(handle->get_name() ? handle->get_name() : "folder", ImGuiTreeNodeFlags_DefaultOpen);
      ImGui::PopID();
      continue;
    }
    // Entries of a collapsed folder are skipped, but the ID pushed above still has to be popped.
    if (folder >= 0 && !open) {
      ImGui::PopID();
      continue;
    }
    // Reference names are indexed like the handles; "?" stands in when the list is shorter.
    const std::string name = i < static_cast<int>(names.size()) ? names[static_cast<size_t>(i)] : "?";
    if (m_renaming == i) {
      ImGui::SetNextItemWidth(160.0f);
      if (ImGui::InputText("##rename", &m_name, ImGuiInputTextFlags_EnterReturnsTrue)) {
        ShowModelC* model = context.model;
        const std::string name = m_name;
        // The index i is captured by value, so the rename targets the entry that was clicked.
        context.defer([=](std::string& error) { return model->rename_import(i, name, error); });
        m_renaming = -1;
      }
      // Leaving the field without Enter drops the rename and writes nothing.
      if (ImGui::IsItemDeactivated())
        m_renaming = -1;
    } else {
      ImGui::TextUnformatted(name.c_str());
      trace_item("imports " + name);
    }
    ImGui::SameLine();
    ImGui::TextDisabled("%s  %s", importable->get_class_name(), importable->get_info() ? importable->get_info() : "");
    ImGui::SameLine();
    if (ImGui::SmallButton("rename")) {
      m_renaming = i;
      m_name = name;
    }
    ImGui::SameLine();
    if (ImGui::SmallButton("remove")) {
      ShowModelC* model = context.model;
      context.defer([=](std::string& error) { return model->remove_import(i, error); });
    }
    ImGui::PopID();
  }
  if (folder >= 0 && open)
    ImGui::TreePop();
}
