#pragma once
// DescriptionBuilderC: turns a show description (JSON, comments allowed) into a document in
// memory: composition settings, labels, layers and effects with every gizmo parameter
// (static values or keys with their controller ranges), imports in folders (files through
// the importer registered for their extension or named explicitly, with image settings;
// importers without a file from nested descriptions or stored data), device drivers and
// the music file name. Effects, gizmos and parameters are found through the registry and
// their own interfaces by name; no effect class is special.
//
// Imported files are read relative to the description's folder and stored under the name
// written in the description, so documents carry no paths of the machine that built them.
//
// Ownership: the document it fills owns everything built; the builder keeps nothing.
// Failure: build answers false and get_error() names the file, the line and column of the
// value at fault, its JSON path and what is wrong ("show.json:12:19: /composition/end:
// ..."); the document is then cleared.
#include "session/ShowTime.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class ActiveSpanC;
class ClassRegistryC;
class CompositionC;
class EffectBaseC;
class GizmoBaseC;
class ImportHandleC;
class ImportableBaseC;
class IntParameterC;
class LayerTrackC;
class ParameterC;
class SceneFileContextC;
class ShowDocumentC;
namespace PluginClass {
class ClassDescC;
}

class DescriptionBuilderC {
public:
  explicit DescriptionBuilderC(ClassRegistryC& registry);

  bool build_file(const std::string& file_name, ShowDocumentC& document);
  // `file_name` names the description in errors; imported files are read from `directory`.
  bool build_text(const std::string& text, const std::string& file_name, const std::string& directory,
                  ShowDocumentC& document);

  const std::string& get_error() const { return m_error; }
  // Doubts about a description that still builds (a music file that is not there, ...).
  const std::vector<std::string>& get_warnings() const { return m_warnings; }
  // What the build did beyond the description's words (items added to a scene, pictures
  // converted to PNG).
  const std::vector<std::string>& get_notes() const { return m_notes; }
  // The files read by the last build: the description and every imported file.
  const std::vector<std::string>& get_dependencies() const { return m_dependencies; }

private:
  struct PendingLoad {
    ImportableBaseC* importable;
    std::string path;
    nlohmann::json description;
  };

  bool fail(const std::string& path, const std::string& message);
  bool build_root(const nlohmann::json& root);
  bool build_settings(const nlohmann::json& description, const std::string& path, CompositionC* composition,
                      ShowTempo& tempo);
  bool build_timing(const nlohmann::json& description, const std::string& path, CompositionC* composition,
                    ShowTempo& tempo);
  bool build_layout(const nlohmann::json& description, const std::string& path, CompositionC* composition);
  bool build_labels(const nlohmann::json& labels, const std::string& path, CompositionC* composition,
                    ShowTempo& tempo);
  bool place_labels(const nlohmann::json& labels, const std::string& path, ShowTempo& tempo, std::vector<int>& times);
  bool build_layers(const nlohmann::json& layers, const std::string& path, CompositionC* composition,
                    const ShowTempo& tempo);
  bool build_composition(const nlohmann::json& description, const std::string& path, CompositionC* composition);
  LayerTrackC* build_layer(const nlohmann::json& description, const std::string& path, CompositionC* composition,
                           const ShowTempo& tempo);
  EffectBaseC* build_effect(const nlohmann::json& description, const std::string& path, const ShowTempo& tempo,
                            int default_end);
  bool build_span(const nlohmann::json& description, const std::string& path, ActiveSpanC* span,
                  const ShowTempo& tempo);
  // A layer's or effect's description is an object of the allowed entries; false after
  // reporting the first problem (`what` says what it is: "a layer").
  bool check_entries(const nlohmann::json& description, const std::string& path, const char* what,
                     const std::initializer_list<const char*>& allowed);
  // The entries layers and effects share: "name" (a text), "flags" and "span" (by default
  // from 0 to `default_end`). False after reporting the first bad one.
  template <class Item>
  bool build_item_entries(const nlohmann::json& description, const std::string& path, Item* item, int default_end,
                          const ShowTempo& tempo);
  bool build_gizmos(const nlohmann::json& description, const std::string& path, EffectBaseC* effect,
                    const ShowTempo& tempo);
  // One gizmo's parameters; `label` is the gizmo as the description names it.
  bool build_gizmo(const nlohmann::json& parameters, const std::string& path, const std::string& label,
                   GizmoBaseC* gizmo, const ShowTempo& tempo);
  bool build_parameter(const nlohmann::json& description, const std::string& path, ParameterC* parameter,
                       const ShowTempo& tempo);
  bool set_static_value(const nlohmann::json& value, const std::string& path, ParameterC* parameter);
  bool build_keys(const nlohmann::json& keys, const std::string& path, ParameterC* parameter,
                  const ShowTempo& tempo);
  bool read_components(const nlohmann::json& value, const std::string& path, ParameterC* parameter, float* out);
  bool read_choice(const std::string& label, const std::string& path, IntParameterC* parameter, float& out);
  bool check_int_range(int value, const std::string& path, IntParameterC* parameter, const char* label);
  bool find_import(const nlohmann::json& name, const std::string& path, ImportHandleC*& handle);
  bool build_devices(const nlohmann::json& devices, const std::string& path);
  bool build_imports(const nlohmann::json& items, const std::string& path, int parent, int depth = 0);
  // One entry of the import list, in steps: a folder; the importer's class and the entry's
  // name; a file read through the importer (with the scene additions asked for); the files
  // the importer brought along; what kvtool tells about a scene.
  bool build_import(const nlohmann::json& item, const std::string& path, int parent, int depth);
  bool build_folder(const nlohmann::json& item, const std::string& path, int parent, int depth);
  bool find_import_class(const nlohmann::json& item, const std::string& path, const std::string& file,
                         PluginClass::ClassDescC*& descriptor);
  bool find_import_name(const nlohmann::json& item, const std::string& path, const std::string& file,
                        std::string& name);
  bool read_scene_additions(const nlohmann::json& item, const std::string& path, int& additions);
  bool import_file(const nlohmann::json& item, const std::string& path, int parent, ImportableBaseC* importable,
                   PluginClass::ClassDescC* descriptor, const std::string& file);
  void adopt_context_files(const SceneFileContextC& context, int parent);
  void report_scene(const SceneFileContextC& context, const std::string& path, ImportableBaseC* importable,
                    const std::string& file, const std::string& name);
  // Initialises an instance of the importable's default effect with the composition's time
  // base, as an editor's effect on a layer would be before a file is imported (a scene's
  // custom-attribute keys are converted with that time base).
  void prepare_default_effect(ImportableBaseC* importable);
  bool finish_pending(const PendingLoad& pending);
  bool load_stored(ImportableBaseC* importable, const std::vector<uint8_t>& chunks, const std::string& path);
  bool read_time(const nlohmann::json& value, const std::string& path, const ShowTempo& tempo, int& ticks);
  bool read_int(const nlohmann::json& value, const std::string& path, long long min, long long max, int& out);
  bool read_float(const nlohmann::json& value, const std::string& path, float& out);

  ClassRegistryC& m_registry;
  ShowDocumentC* m_document;
  // The description's text while a build runs: errors look up their line and column in it.
  const std::string* m_text;
  std::string m_file_name;
  std::string m_directory;
  std::string m_error;
  std::vector<std::string> m_warnings;
  std::vector<std::string> m_notes;
  std::map<std::string, ImportHandleC*> m_imports_by_name;
  std::vector<ImportHandleC*> m_entries;
  std::vector<PendingLoad> m_pending;
  std::vector<std::string> m_dependencies;
};

// Parses a description's text, comments allowed. False with the parser's reason, opened
// by "LINE:COLUMN: " when the fault has a place.
bool parse_description(const std::string& text, nlohmann::json& out, std::string& error);
