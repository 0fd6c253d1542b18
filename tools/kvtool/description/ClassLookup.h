#pragma once
// Finding classes of the registry the way descriptions name them: by the descriptor's name
// (case and surrounding spaces ignored, so "PNG Image" finds "PNG Image "), by identifier
// ("0x12C4AA04:0xEA423B31" or [a, b]), and importers by file extension.
#include "registry/ClassIdentC.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

class ClassRegistryC;
namespace PluginClass {
class ClassDescC;
}

// Null when no class has the name.
PluginClass::ClassDescC* find_class_by_name(ClassRegistryC& registry, const std::string& name);
// A class named in a description (name or identifier); null with a reason when there is
// none, naming the closest class name when one is close.
PluginClass::ClassDescC* find_class(ClassRegistryC& registry, const nlohmann::json& reference, std::string& error);
// The first importer class that accepts the file's extension, or null. Scene text files
// (".ase") go to the importer of ".keo" files.
PluginClass::ClassDescC* find_importer_for_file(ClassRegistryC& registry, const std::string& file_name);
// Every extension (without the dot) whose files find_importer_for_file gives this importer:
// its own, then those it reads for another (".ase" for the importer of ".keo").
std::vector<std::string> importer_extensions(ClassRegistryC& registry, PluginClass::ClassDescC* descriptor);
bool parse_class_ident(const std::string& text, ClassIdentC& id);
std::string format_class_ident(const ClassIdentC& id);
// How a dump names a class: its trimmed name when that finds the same class again,
// else its identifier.
nlohmann::json class_reference(ClassRegistryC& registry, const ClassIdentC& id, const char* fallback_name);
std::string trim_text(const std::string& text);
