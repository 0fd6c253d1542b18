#pragma once
// ShowModelC: an open show for editing: the description text, the document built from it and
// the history of edits. Every edit changes the text through JsonTextEditorC (only the edited
// lines change; new objects in dump's short form with the file's indentation), then the
// document is rebuilt from the text; an edit the builder refuses is reverted and answers
// false with the builder's message. The history holds commands (pointer, old and new
// value), not copies of the show, and survives saving.
//
// Paths name a parameter either as a JSON pointer into the description
// ("/composition/layers/0/effects/1/gizmos/Transform/Position") or by labels:
// "LAYER/EFFECT/GIZMO/PARAMETER" with layers and effects by name or index (see
// tools/README.md, "Paths").
//
// Ownership: owns its tool session (registry, plug-in modules), the built document and the
// history. Failure: edits answer false with the reason and change nothing; open and save
// answer non-zero with the reason.
#include "model/ShowSelectionC.h"

#include <nlohmann/json.hpp>

#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CompositionC;
class ImportListC;
class ParameterEditC;
class ShowModelStateC;

class ShowModelC {
public:
  static const int NO_TIME = INT_MIN;

  explicit ShowModelC(const std::string& plugin_directory);
  ~ShowModelC();
  ShowModelC(const ShowModelC&) = delete;
  ShowModelC& operator=(const ShowModelC&) = delete;

  // Opens a description (.json); 0 on success.
  int open(const std::string& path, std::string& error);
  // Writes a description beside a document with dump (DOCUMENT.json; the caller asks the
  // maker first), then opens it; `description_path` receives its name.
  int open_document(const std::string& dmo_path, std::string& description_path, std::string& error);

  const std::string& get_path() const;
  // The document built from the current text, as `kvtool build` writes it.
  const std::vector<uint8_t>& get_document() const;
  // Counts successful rebuilds and reloads.
  int get_revision() const;
  // Where the edit behind the current revision was made: the JSON pointer of the edited
  // value or object (undo and redo: the step's), or "" when the whole description may have
  // changed (opened, reloaded from disk, an autosave restored). A view that holds a copy of
  // the document may update only that part, but must still check it.
  const std::string& get_change() const;
  // The built document's structure; for reading, not for drawing. Each rebuild makes new
  // objects: pointers held from before a revision change are gone.
  CompositionC* get_composition() const;
  ImportListC* get_import_list() const;
  const std::string& get_text() const;
  // The description as parsed (comments dropped).
  const nlohmann::json& get_description() const;
  const std::string& get_last_error() const;
  // Warnings and notes of the last build, then messages of the last edit or reload.
  const std::vector<std::string>& get_messages() const;

  // A time as kvtool's command line writes it ("3:1", "drop+2b", "4.5s", "512t"), in the
  // tempo and labels of the composition `path` names; false with the reason.
  bool parse_time(const std::string& path, const std::string& text, int& ticks, std::string& error) const;

  // Edits: each one undo step; false with `error` and nothing changed when it cannot apply.
  // at_tick NO_TIME sets the static value; a time writes a key when the parameter is
  // animated and the static value otherwise.
  bool set_value(const std::string& path, const nlohmann::json& value, int at_tick, std::string& error);
  bool set_key(const std::string& path, int tick, const nlohmann::json& value, std::string& error);
  bool delete_key(const std::string& path, int tick, std::string& error);
  // Moves a key to another time (written in the form of its neighbours).
  bool move_key(const std::string& path, int from_tick, int to_tick, std::string& error);
  bool set_animated(const std::string& path, bool animated, int at_tick, std::string& error);
  // Sets members of the key at the time: "flags" ("linear", "smooth", "hold" or a list of
  // them), "tension", "continuity", "bias", "ease_in", "ease_out"; a null member is removed
  // so that the key takes its default. One undo step for all of them.
  bool set_key_fields(const std::string& path, int tick, const nlohmann::ordered_json& fields, std::string& error);
  // Replaces or inserts the value at a JSON pointer of the description (a pointer ending in
  // the list's size or "-" appends).
  // (Members keep their order as given in an ordered_json.)
  bool apply_json(const std::string& pointer, const nlohmann::ordered_json& value, std::string& error);
  bool remove_json(const std::string& pointer, std::string& error);
  bool add_layer(const std::string& name, std::string& error);
  bool add_effect(int layer, const std::string& class_name, std::string& error);
  bool remove_layer(int layer, std::string& error);
  bool remove_effect(int layer, int effect, std::string& error);
  bool move_layer(int from, int to, std::string& error);
  bool duplicate_effect(int layer, int effect, std::string& error);
  // Moves an effect to another place in its layer's list (the first is drawn on top).
  bool move_effect(int layer, int from, int to, std::string& error);
  // Puts a whole text in place of the description's (an autosave restored), as one undo
  // step; the description on disk is left alone until saved.
  bool replace_text(const std::string& text, const std::string& label, std::string& error);
  // Import entries are counted as get_import_list() lists them (folders included).
  bool add_import(const std::string& file, std::string& error);
  bool rename_import(int index, const std::string& name, std::string& error);
  // Refused while an effect refers to the entry, naming the effect.
  bool remove_import(int index, std::string& error);

  bool undo();
  bool redo();
  bool can_undo() const;
  bool can_redo() const;
  std::string get_undo_label() const;
  std::string get_redo_label() const;
  // Edited since opened or last saved.
  bool is_dirty() const;

  // Writes the description through a temporary file in its folder, renamed over it.
  int save(std::string& error);
  // Writes the document with a notes chunk (0x3000) and an editor-settings chunk (0x6000).
  int save_document(const std::string& dmo_path, const std::vector<uint8_t>& editor_settings, std::string& error);
  // Writes DESCRIPTION.autosave beside the description; has_autosave tells if one is there.
  int autosave(std::string& error);
  static bool has_autosave(const std::string& description_path);
  static std::string autosave_path(const std::string& description_path);
  // The description or an imported file changed on disk since read or saved. With unsaved
  // edits (is_dirty) the caller asks the maker before reload_if_changed replaces them.
  bool changed_on_disk() const;
  // When the description or an imported file changed on disk: rebuilds, keeps the
  // selection, drops undo steps that no longer apply (the message says so). True if
  // reloaded.
  bool reload_if_changed(std::string& message);

  ShowSelectionC& selection();
  // The document's notes ("notes" of the description).
  std::string get_notes() const;
  bool set_notes(const std::string& text, std::string& error);

private:
  bool edit_parameter(const std::string& path, const std::string& verb,
                      const std::function<bool(ParameterEditC&, std::string&)>& change, std::string& error);

  std::unique_ptr<ShowModelStateC> m_state;
};
