/*
 * Resolves the class references that descriptions and dumps use against a ClassRegistryC. Names
 * are matched after trimming spaces and tabs and lowering the case. Identifiers are parsed from
 * "a:b" text or from two-number arrays. Importers are found by file extension, with a small alias
 * table. find_class tries a name before an identifier and, when both fail, builds an error with a
 * did_you_mean suggestion. class_reference goes the other way: it writes a name only when
 * find_class_by_name would map that name back to the same descriptor.
 */
#include "description/ClassLookup.h"

#include "description/NameSuggestion.h"
#include "registry/ClassDescC.h"
#include "registry/ClassRegistryC.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

std::string lower(const std::string& text)
{
  std::string out = text;
  for (char& c : out)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Base 0 lets strtoull read decimal, "0x" hex or leading-zero octal. The whole trimmed text must
// be consumed and fit in 32 bits. strtoull accepts a leading minus, so the '-' test is what
// rejects text such as "-0", which would otherwise read as 0.
bool parse_word(const std::string& text, uint32_t& word)
{
  std::string t = trim_text(text);
  if (t.empty())
    return false;
  const char* begin = t.c_str();
  char* end = nullptr;
  errno = 0;
  unsigned long long value = std::strtoull(begin, &end, 0);
  if (errno != 0 || end != begin + t.size() || value > 0xFFFFFFFFull || t[0] == '-')
    return false;
  word = static_cast<uint32_t>(value);
  return true;
}

// Extensions read by the importer of another extension: scene text files keep the
// exporter's own extension "ase"; they are what the importer of "keo" files reads.
struct ExtensionAlias {
  const char* extension;
  const char* read_as;
};
const ExtensionAlias EXTENSION_ALIASES[] = {{"ase", "keo"}};

} // namespace

std::string trim_text(const std::string& text)
{
  // Only spaces and tabs are trimmed, and text made only of those becomes empty.
  size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string::npos)
    return "";
  size_t end = text.find_last_not_of(" \t");
  return text.substr(begin, end - begin + 1);
}

PluginClass::ClassDescC* find_class_by_name(ClassRegistryC& registry, const std::string& name)
{
  // Registry order decides: the first descriptor whose trimmed, lowered name matches is returned,
  // so a later class with the same name cannot be reached by name.
  const std::string wanted = lower(trim_text(name));
  for (int i = 0; i < registry.get_class_count(); ++i) {
    PluginClass::ClassDescC* descriptor = registry.get_class(i);
    const char* class_name = descriptor ? descriptor->get_name() : nullptr;
    if (class_name && lower(trim_text(class_name)) == wanted)
      return descriptor;
  }
  return nullptr;
}

bool parse_class_ident(const std::string& text, ClassIdentC& id)
{
  // The first ':' or ',' splits the text: "0x10:0x20" gives a = 16 and b = 32. Text with a second
  // separator fails, because the remainder is not a whole number.
  size_t separator = text.find_first_of(":,");
  if (separator == std::string::npos)
    return false;
  uint32_t a = 0;
  uint32_t b = 0;
  if (!parse_word(text.substr(0, separator), a) || !parse_word(text.substr(separator + 1), b))
    return false;
  id = ClassIdentC(a, b);
  return true;
}

std::string format_class_ident(const ClassIdentC& id)
{
  char text[32];
  std::snprintf(text, sizeof(text), "0x%08X:0x%08X", id.a, id.b);
  return text;
}

PluginClass::ClassDescC* find_class(ClassRegistryC& registry, const nlohmann::json& reference, std::string& error)
{
  ClassIdentC id;
  bool by_id = false;
  // Only non-negative integers qualify, so [1, -2] or [1.5, 2] falls through to the type error
  // below.
  if (reference.is_array() && reference.size() == 2 && reference[0].is_number_unsigned() &&
      reference[1].is_number_unsigned()) {
    id = ClassIdentC(reference[0].get<uint32_t>(), reference[1].get<uint32_t>());
    by_id = true;
  } else if (reference.is_string()) {
    const std::string text = reference.get<std::string>();
    // A name wins over identifier text, so a class whose name itself reads like "0x1:0x2" shadows
    // that identifier.
    if (PluginClass::ClassDescC* descriptor = find_class_by_name(registry, text))
      return descriptor;
    by_id = parse_class_ident(text, id);
    if (!by_id) {
      // The suggestion is drawn from the trimmed names of every class in the registry.
      std::vector<std::string> names;
      for (int i = 0; i < registry.get_class_count(); ++i) {
        PluginClass::ClassDescC* descriptor = registry.get_class(i);
        if (descriptor && descriptor->get_name())
          names.push_back(trim_text(descriptor->get_name()));
      }
      error = "unknown class \"" + text + "\"" + did_you_mean(text, names);
      return nullptr;
    }
  } else {
    error = "a class is named by a string (its name or \"0xA:0xB\") or an [a, b] pair";
    return nullptr;
  }
  if (by_id) {
    if (PluginClass::ClassDescC* descriptor = registry.find_class(id))
      return descriptor;
    error = "unknown class " + format_class_ident(id);
  }
  return nullptr;
}

PluginClass::ClassDescC* find_importer_for_file(ClassRegistryC& registry, const std::string& file_name)
{
  size_t slash = file_name.find_last_of("/\\");
  size_t dot = file_name.rfind('.');
  // A dot inside a folder name, as in "dir.v2/file", is not an extension. That name, and a name
  // with no dot at all, give null.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
    return nullptr;
  const std::string extension = lower(file_name.substr(dot + 1));
  auto accepting = [&](const std::string& wanted) -> PluginClass::ClassDescC* {
    for (int i = 0; i < registry.get_class_count(); ++i) {
      PluginClass::ClassDescC* descriptor = registry.get_class(i);
      if (!descriptor || !class_type_is_importable(descriptor->get_class_type()))
        continue;
      for (int e = 0; e < descriptor->get_extension_count(); ++e) {
        const char* accepted = descriptor->get_extension(e);
        if (accepted && lower(trim_text(accepted)) == wanted)
          return descriptor;
      }
    }
    return nullptr;
  };
  // The importer's own extensions are tried before the aliases, so an importer that accepts "ase"
  // itself wins over the alias to "keo".
  if (PluginClass::ClassDescC* descriptor = accepting(extension))
    return descriptor;
  for (const ExtensionAlias& alias : EXTENSION_ALIASES) {
    if (extension == alias.extension)
      return accepting(alias.read_as);
  }
  return nullptr;
}

std::vector<std::string> importer_extensions(ClassRegistryC& registry, PluginClass::ClassDescC* descriptor)
{
  std::vector<std::string> extensions;
  for (int e = 0; e < descriptor->get_extension_count(); ++e) {
    const char* extension = descriptor->get_extension(e);
    if (extension && !trim_text(extension).empty())
      extensions.push_back(trim_text(extension));
  }
  for (const ExtensionAlias& alias : EXTENSION_ALIASES) {
    bool listed = false;
    for (const std::string& extension : extensions)
      listed = listed || lower(extension) == alias.extension;
    // An alias is added only when resolving a file with that extension really lands on this
    // descriptor, so the list agrees with find_importer_for_file. It is skipped when the extension
    // is already listed, in any case.
    if (!listed && find_importer_for_file(registry, std::string("file.") + alias.extension) == descriptor)
      extensions.push_back(alias.extension);
  }
  return extensions;
}

nlohmann::json class_reference(ClassRegistryC& registry, const ClassIdentC& id, const char* fallback_name)
{
  PluginClass::ClassDescC* descriptor = registry.find_class(id);
  const char* name = descriptor ? descriptor->get_name() : fallback_name;
  // The name is written only when looking it up again gives this same descriptor. If an earlier
  // class has the same trimmed name, or the registry lacks the class, the identifier text is
  // written instead.
  if (name && !trim_text(name).empty() && descriptor && find_class_by_name(registry, name) == descriptor)
    return trim_text(name);
  return format_class_ident(id);
}
