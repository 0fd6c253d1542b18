/*
 * Holds an open description and what was built from it, in ShowModelStateC: the text and its
 * parse, the stored document bytes, the builder's messages, stamps of the files read, the undo
 * history and a selection. Every change goes through the text. edit runs a text change, rebuilds
 * with DescriptionBuilderC and DocumentWriterC, and reparses the earlier text on failure, so the
 * text matches the last good build. Successful edits record a splice, and undo and redo apply
 * splices back or forward through replace_text. Parameter edits resolve a ParameterPathC and run a
 * ParameterEditC inside edit.
 */
#include "model/ShowModelC.h"

#include "description/DescriptionBuilderC.h"
#include "model/ParameterEditC.h"
#include "model/ParameterPathC.h"
#include "model/ShowModelStateC.h"
#include "model/TimeForms.h"
#include "session/DocumentWriterC.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

FileStampC FileStampC::of(const std::string& path)
{
  FileStampC stamp;
  struct stat info;
  // If stat fails, the stamp keeps its default members. The time combines seconds and nanoseconds
  // into nanoseconds.
  if (stat(path.c_str(), &info) == 0) {
    stamp.m_time = static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
    stamp.m_size = static_cast<long long>(info.st_size);
  }
  return stamp;
}

bool ShowModelStateC::rebuild(const std::string& text, std::string& error)
{
  // The build goes into a fresh document, so a failure leaves the previous document, bytes and
  // messages as they were.
  std::unique_ptr<ShowDocumentC> document(new ShowDocumentC());
  DescriptionBuilderC builder(m_session.get_registry());
  if (!builder.build_text(text, m_path, m_directory, *document)) {
    error = builder.get_error();
    return false;
  }
  std::vector<uint8_t> bytes;
  int result = DocumentWriterC::write_memory(*document, bytes);
  if (result != 0) {
    error = m_path + ": the document could not be stored (result " + std::to_string(result) + ")";
    return false;
  }
  // The new state is committed only after both building and storing succeed.
  m_document = std::move(document);
  m_bytes.swap(bytes);
  // Warnings come first, followed by notes.
  m_messages = builder.get_warnings();
  m_messages.insert(m_messages.end(), builder.get_notes().begin(), builder.get_notes().end());
  // Imported files as this build read them; the description as last read or saved.
  std::map<std::string, FileStampC> files;
  for (const std::string& file : builder.get_dependencies()) {
    std::filesystem::path path(file);
    // Relative dependencies resolve against the description's directory. The description's own
    // path is kept as given so it matches m_path.
    std::string full = path.is_absolute() || file == m_path ? file : (std::filesystem::path(m_directory) / path).string();
    auto known = m_files.find(full);
    // The description keeps the stamp from its last read or save, while imported files are stamped
    // now.
    files[full] = full == m_path && known != m_files.end() ? known->second : FileStampC::of(full);
  }
  m_files.swap(files);
  // Cleared here because edit sets the changed pointer only after the rebuild.
  m_change.clear();
  ++m_revision;
  return true;
}

void ShowModelStateC::remember_files()
{
  for (auto& file : m_files)
    file.second = FileStampC::of(file.first);
}

bool ShowModelStateC::edit(const std::string& label, const std::string& pointer,
                           const std::function<bool(std::string&)>& change, std::string& error)
{
  error.clear();
  const std::string before = m_text.get_text();
  bool ok = change(error);
  // A change that leaves the text identical counts as a failure.
  if (ok && m_text.get_text() == before) {
    error = pointer + ": nothing to change";
    ok = false;
  }
  if (ok && !rebuild(m_text.get_text(), error))
    ok = false;
  if (!ok) {
    // Reparsing the earlier text restores the text that matches the unchanged document, and the
    // error is kept for get_last_error.
    m_text.parse(before);
    m_error = error;
    return false;
  }
  m_change = pointer;
  EditStepC step;
  step.m_label = label;
  step.m_pointer = pointer;
  // The history stores only the difference between the two texts, which undo and redo apply back
  // or forward.
  step.m_splice = EditHistoryC::difference(before, m_text.get_text());
  m_history.push(step);
  m_error.clear();
  return true;
}

bool ShowModelStateC::replace_text(const std::string& text, std::string& error)
{
  const std::string before = m_text.get_text();
  // A text that does not parse is rejected before building, and the parse is restored.
  if (!m_text.parse(text)) {
    error = m_path + ":" + m_text.get_error();
    m_text.parse(before);
    return false;
  }
  if (!rebuild(text, error)) {
    m_text.parse(before);
    return false;
  }
  return true;
}

ShowModelC::ShowModelC(const std::string& plugin_directory) : m_state(new ShowModelStateC(plugin_directory)) {}

ShowModelC::~ShowModelC() {}

int ShowModelC::open(const std::string& path, std::string& error)
{
  ShowModelStateC& s = *m_state;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot read the file";
    return 1;
  }
  std::stringstream buffer;
  buffer << in.rdbuf();
  JsonTextC text;
  // Parsing happens before any state changes, so an unreadable file leaves the open model
  // untouched.
  if (!text.parse(buffer.str())) {
    error = path + ":" + text.get_error();
    return 1;
  }
  std::filesystem::path file(path);
  // rebuild resolves dependencies with m_path and m_directory, so they are set first and restored
  // on failure.
  const std::string previous_path = s.m_path;
  const std::string previous_directory = s.m_directory;
  s.m_path = path;
  // A bare file name gives an empty parent, so "." is used as the directory.
  s.m_directory = file.parent_path().empty() ? std::string(".") : file.parent_path().string();
  if (!s.rebuild(text.get_text(), error)) {
    s.m_path = previous_path;
    s.m_directory = previous_directory;
    return 1;
  }
  // Only after a successful build are the text, disk text, stamps, history, selection and error
  // replaced.
  s.m_text = text;
  s.m_disk_text = text.get_text();
  s.remember_files();
  s.m_history.clear();
  s.m_selection = ShowSelectionC();
  s.m_error.clear();
  return 0;
}

const std::string& ShowModelC::get_path() const { return m_state->m_path; }
const std::vector<uint8_t>& ShowModelC::get_document() const { return m_state->m_bytes; }
int ShowModelC::get_revision() const { return m_state->m_revision; }
const std::string& ShowModelC::get_change() const { return m_state->m_change; }

CompositionC* ShowModelC::get_composition() const
{
  // Null until a description has been built.
  return m_state->m_document ? m_state->m_document->m_composition : nullptr;
}

ImportListC* ShowModelC::get_import_list() const
{
  return m_state->m_document ? m_state->m_document->m_imports : nullptr;
}

const std::string& ShowModelC::get_text() const { return m_state->m_text.get_text(); }
const nlohmann::json& ShowModelC::get_description() const { return m_state->m_text.get_value(); }
const std::string& ShowModelC::get_last_error() const { return m_state->m_error; }
const std::vector<std::string>& ShowModelC::get_messages() const { return m_state->m_messages; }
ShowSelectionC& ShowModelC::selection() { return m_state->m_selection; }

namespace {

std::string label_of_path(const std::string& verb, const ParameterPathC& path)
{
  return verb + " " + path.get_gizmo() + "/" + path.get_parameter();
}

} // namespace

// The parameter edits share one pattern: resolve the path, edit through ParameterEditC.
bool ShowModelC::edit_parameter(const std::string& path, const std::string& verb,
                                const std::function<bool(ParameterEditC&, std::string&)>& change, std::string& error)
{
  ShowModelStateC& s = *m_state;
  ParameterPathC place;
  // Resolution errors are also kept as the last error.
  if (!place.resolve(s.m_text, path, error)) {
    s.m_error = error;
    return false;
  }
  const nlohmann::json* composition = s.m_text.find_value(place.get_composition());
  // Times use the tempo of the parameter's own composition, so a nested scene uses its own. A
  // missing composition reads as empty JSON.
  const ShowTempo tempo = description_tempo(composition ? *composition : nlohmann::json());
  // The step label reads like "Set Transform/Position", and the parameter's pointer becomes the
  // changed pointer.
  return s.edit(label_of_path(verb, place), place.pointer(),
                [&](std::string& reason) {
                  // The editor is made inside the change, binding it to the text that edit
                  // restores on failure.
                  ParameterEditC edit(s.m_text, place, tempo);
                  return change(edit, reason);
                },
                error);
}

bool ShowModelC::parse_time(const std::string& path, const std::string& text, int& ticks, std::string& error) const
{
  ParameterPathC place;
  if (!place.resolve(m_state->m_text, path, error))
    return false;
  const nlohmann::json* composition = m_state->m_text.find_value(place.get_composition());
  // Unlike the edits, this leaves the last error untouched.
  return parse_command_line_time(text, description_tempo(composition ? *composition : nlohmann::json()), ticks, error);
}

bool ShowModelC::set_value(const std::string& path, const nlohmann::json& value, int at_tick, std::string& error)
{
  return edit_parameter(path, "Set", [&](ParameterEditC& edit, std::string& reason) {
    // A time applies only to an animated parameter. Otherwise the static value is written even
    // when a time is given.
    if (at_tick != NO_TIME && edit.is_animated())
      return edit.set_key(at_tick, value, reason);
    return edit.set_static(value, reason);
  }, error);
}

bool ShowModelC::set_key(const std::string& path, int tick, const nlohmann::json& value, std::string& error)
{
  return edit_parameter(path, "Set key of", [&](ParameterEditC& edit, std::string& reason) {
    return edit.set_key(tick, value, reason);
  }, error);
}

bool ShowModelC::delete_key(const std::string& path, int tick, std::string& error)
{
  return edit_parameter(path, "Delete key of", [&](ParameterEditC& edit, std::string& reason) {
    return edit.delete_key(tick, reason);
  }, error);
}

bool ShowModelC::move_key(const std::string& path, int from_tick, int to_tick, std::string& error)
{
  return edit_parameter(path, "Move key of", [&](ParameterEditC& edit, std::string& reason) {
    return edit.move_key(from_tick, to_tick, reason);
  }, error);
}

bool ShowModelC::set_animated(const std::string& path, bool animated, int at_tick, std::string& error)
{
  return edit_parameter(path, animated ? "Animate" : "Stop animating", [&](ParameterEditC& edit, std::string& reason) {
    return edit.set_animated(animated, at_tick, reason);
  }, error);
}

bool ShowModelC::set_key_fields(const std::string& path, int tick, const nlohmann::ordered_json& fields,
                                std::string& error)
{
  return edit_parameter(path, "Set key of", [&](ParameterEditC& edit, std::string& reason) {
    return edit.set_key_fields(tick, fields, reason);
  }, error);
}

bool ShowModelC::undo()
{
  ShowModelStateC& s = *m_state;
  if (!s.m_history.can_undo())
    return false;
  std::string text = s.m_text.get_text();
  // On failure the history position stays where it was. replace_text reports its error into the
  // last error.
  if (!EditHistoryC::apply(text, s.m_history.next_undo().m_splice, false) || !s.replace_text(text, s.m_error))
    return false;
  // The step is read before undone() moves the history position past it.
  s.m_change = s.m_history.next_undo().m_pointer;
  s.m_history.undone();
  return true;
}

bool ShowModelC::redo()
{
  ShowModelStateC& s = *m_state;
  if (!s.m_history.can_redo())
    return false;
  std::string text = s.m_text.get_text();
  if (!EditHistoryC::apply(text, s.m_history.next_redo().m_splice, true) || !s.replace_text(text, s.m_error))
    return false;
  s.m_change = s.m_history.next_redo().m_pointer;
  s.m_history.redone();
  return true;
}

bool ShowModelC::can_undo() const { return m_state->m_history.can_undo(); }
bool ShowModelC::can_redo() const { return m_state->m_history.can_redo(); }

std::string ShowModelC::get_undo_label() const
{
  return can_undo() ? m_state->m_history.next_undo().m_label : std::string();
}

std::string ShowModelC::get_redo_label() const
{
  return can_redo() ? m_state->m_history.next_redo().m_label : std::string();
}

// Dirty means the history is not at its clean position.
bool ShowModelC::is_dirty() const { return !m_state->m_history.is_clean(); }

std::string ShowModelC::get_notes() const
{
  const nlohmann::json* notes = m_state->m_text.find_value("/notes");
  return notes && notes->is_string() ? notes->get<std::string>() : std::string();
}

bool ShowModelC::set_notes(const std::string& text, std::string& error)
{
  // Empty text removes the notes, and succeeds with no change when there are none. Other text goes
  // through apply_json at "/notes".
  if (text.empty())
    return m_state->m_text.find("/notes") == JSON_NO_NODE ? true : remove_json("/notes", error);
  return apply_json("/notes", text, error);
}
