#include "model/ShowModelC.h"

#include <string>
#include <vector>

class ShowModelStateC {
public:
  std::string m_plugin_directory;
  std::string m_path;
  std::string m_text;
  std::string m_error;
  nlohmann::json m_description;
  std::vector<uint8_t> m_document;
  std::vector<std::string> m_messages;
  ShowSelectionC m_selection;
  int m_revision = 0;
};

namespace {
bool not_yet(std::string& error) {
  error = "not available yet";
  return false;
}
}  // namespace

ShowModelC::ShowModelC(const std::string& plugin_directory) : m_state(new ShowModelStateC) {
  m_state->m_plugin_directory = plugin_directory;
}
ShowModelC::~ShowModelC() {}

int ShowModelC::open(const std::string& path, std::string& error) {
  m_state->m_path = path;
  return not_yet(error) ? 0 : 1;
}
int ShowModelC::open_document(const std::string&, std::string&, std::string& error) {
  return not_yet(error) ? 0 : 1;
}
const std::string& ShowModelC::get_path() const { return m_state->m_path; }
const std::vector<uint8_t>& ShowModelC::get_document() const { return m_state->m_document; }
int ShowModelC::get_revision() const { return m_state->m_revision; }
CompositionC* ShowModelC::get_composition() const { return nullptr; }
ImportListC* ShowModelC::get_import_list() const { return nullptr; }
const std::string& ShowModelC::get_text() const { return m_state->m_text; }
const nlohmann::json& ShowModelC::get_description() const { return m_state->m_description; }
const std::string& ShowModelC::get_last_error() const { return m_state->m_error; }
const std::vector<std::string>& ShowModelC::get_messages() const { return m_state->m_messages; }

bool ShowModelC::set_value(const std::string&, const nlohmann::json&, int, std::string& error) { return not_yet(error); }
bool ShowModelC::set_key(const std::string&, int, const nlohmann::json&, std::string& error) { return not_yet(error); }
bool ShowModelC::delete_key(const std::string&, int, std::string& error) { return not_yet(error); }
bool ShowModelC::move_key(const std::string&, int, int, std::string& error) { return not_yet(error); }
bool ShowModelC::set_animated(const std::string&, bool, int, std::string& error) { return not_yet(error); }
bool ShowModelC::apply_json(const std::string&, const nlohmann::json&, std::string& error) { return not_yet(error); }
bool ShowModelC::remove_json(const std::string&, std::string& error) { return not_yet(error); }
bool ShowModelC::add_layer(const std::string&, std::string& error) { return not_yet(error); }
bool ShowModelC::add_effect(int, const std::string&, std::string& error) { return not_yet(error); }
bool ShowModelC::remove_layer(int, std::string& error) { return not_yet(error); }
bool ShowModelC::remove_effect(int, int, std::string& error) { return not_yet(error); }
bool ShowModelC::move_layer(int, int, std::string& error) { return not_yet(error); }
bool ShowModelC::duplicate_effect(int, int, std::string& error) { return not_yet(error); }
bool ShowModelC::add_import(const std::string&, std::string& error) { return not_yet(error); }
bool ShowModelC::rename_import(int, const std::string&, std::string& error) { return not_yet(error); }
bool ShowModelC::remove_import(int, std::string& error) { return not_yet(error); }
bool ShowModelC::undo() { return false; }
bool ShowModelC::redo() { return false; }
bool ShowModelC::can_undo() const { return false; }
bool ShowModelC::can_redo() const { return false; }
std::string ShowModelC::get_undo_label() const { return std::string(); }
std::string ShowModelC::get_redo_label() const { return std::string(); }
bool ShowModelC::is_dirty() const { return false; }
int ShowModelC::save(std::string& error) { return not_yet(error) ? 0 : 1; }
int ShowModelC::save_document(const std::string&, const std::vector<uint8_t>&, std::string& error) {
  return not_yet(error) ? 0 : 1;
}
int ShowModelC::autosave(std::string& error) { return not_yet(error) ? 0 : 1; }
bool ShowModelC::has_autosave(const std::string&) { return false; }
std::string ShowModelC::autosave_path(const std::string& description_path) { return description_path + ".autosave"; }
bool ShowModelC::reload_if_changed(std::string& message) {
  message.clear();
  return false;
}
ShowSelectionC& ShowModelC::selection() { return m_state->m_selection; }
std::string ShowModelC::get_notes() const { return std::string(); }
bool ShowModelC::set_notes(const std::string&, std::string& error) { return not_yet(error); }
