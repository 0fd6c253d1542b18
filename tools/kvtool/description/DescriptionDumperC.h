#pragma once
// DescriptionDumperC: describes a loaded document in the form DescriptionBuilderC reads, so
// that building the description reproduces the document. Values equal to what a new object
// of the same class holds are left out; everything the document stores is written.
// Image files go next to the description under their stored names (or into
// "<name>.files/" when a stored name is not a plain relative path); dump collects them and
// write_files writes them. Importers kvtool has no description for keep their stored data
// as base64.
//
// Ownership: reads the objects it is given and keeps nothing; fresh objects made to compare
// against are released before dump returns.
// Members keep the order in which a reader expects them (ordered JSON).
// Failure: dump and write_files answer false with get_error(); write_files refuses to
// replace a file that exists with other content unless told to.
#include "session/ShowTime.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

class ClassRegistryC;
class CompositionC;
class DeviceSetC;
class EffectBaseC;
class ImportHandleC;
class ImportListC;
class IntParameterC;
class ParameterC;

class DescriptionDumperC {
public:
  explicit DescriptionDumperC(ClassRegistryC& registry);
  ~DescriptionDumperC();
  DescriptionDumperC(const DescriptionDumperC&) = delete;
  DescriptionDumperC& operator=(const DescriptionDumperC&) = delete;

  // `directory` is where the description will live (files are written relative to it);
  // `stem` names the folder for files whose stored names cannot be used.
  bool dump(const std::string& music, DeviceSetC* devices, ImportListC* imports, CompositionC* composition,
            const std::string& directory, const std::string& stem, nlohmann::ordered_json& out);
  const std::string& get_error() const { return m_error; }
  // The full form writes every value; the short form (the default) leaves out what the
  // builder would give anyway and names choices by their labels.
  void set_full(bool full) { m_full = full; }
  // Adds a file to write with the imported files (the description itself, say).
  void add_file(const std::string& path, std::vector<uint8_t> bytes);
  // Writes the collected files. Without `replace`, a file that exists and differs stops
  // everything before anything is written.
  bool write_files(bool replace);
  // The text of a description: two-space indents, lists of plain values on one line.
  static std::string to_text(const nlohmann::ordered_json& description);
  // Notes about what could not be described exactly (printed as warnings).
  const std::vector<std::string>& get_warnings() const { return m_warnings; }

private:
  nlohmann::ordered_json describe_composition(CompositionC* composition, bool nested);
  nlohmann::ordered_json choice_or_number(IntParameterC* parameter, int value);
  nlohmann::ordered_json describe_effect(EffectBaseC* effect, const ShowTempo& tempo);
  nlohmann::ordered_json describe_parameter(ParameterC* parameter, ParameterC* fresh, const ShowTempo& tempo);
  nlohmann::ordered_json describe_import(int index, int depth);
  nlohmann::ordered_json describe_static(ParameterC* parameter);
  nlohmann::ordered_json handle_name(ImportHandleC* handle);
  std::string file_target(const std::string& stored_name);
  EffectBaseC* fresh_effect(EffectBaseC* effect);

  ClassRegistryC& m_registry;
  ImportListC* m_imports;
  std::string m_directory;
  std::string m_stem;
  std::string m_error;
  std::vector<std::string> m_warnings;
  std::map<ImportHandleC*, std::string> m_names;
  std::set<std::string> m_written;
  std::vector<std::pair<std::string, std::vector<uint8_t>>> m_files;
  std::vector<EffectBaseC*> m_fresh;
  bool m_full = false;
};
