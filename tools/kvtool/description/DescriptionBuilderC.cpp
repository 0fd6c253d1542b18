// DescriptionBuilderC: the description's root, devices, layers, spans, effects and gizmos.
// A composition's settings are in DescriptionBuilderSettings.cpp, parameters and keys in
// DescriptionBuilderParameters.cpp, the import list in DescriptionBuilderImports.cpp, the
// parsing of the text in DescriptionParser.cpp.
#include "description/DescriptionBuilderC.h"

#include "anim/ActiveSpanC.h"
#include "anim/AnimControllerC.h"
#include "anim/AnimFileKeyC.h"
#include "anim/AnimTcbKeyC.h"
#include "composition/CompositionC.h"
#include "composition/LayerTrackC.h"
#include "contracts/EffectBaseC.h"
#include "contracts/GizmoBaseC.h"
#include "CurrentDirectory.h"
#include "description/Base64.h"
#include "description/ClassLookup.h"
#include "description/DescriptionNames.h"
#include "description/ImageSettingsC.h"
#include "description/JsonPositionsC.h"
#include "description/NameSuggestion.h"
#include "description/StoredPayload.h"
#include "DeviceSetC.h"
#include "GraphicsDriverC.h"
#include "imports/ImportableBaseC.h"
#include "imports/ImportHandleC.h"
#include "imports/ImportListC.h"
#include "params/ColorParameterC.h"
#include "params/FileParameterC.h"
#include "params/FloatParameterC.h"
#include "params/IntParameterC.h"
#include "params/ParameterC.h"
#include "params/TextParameterC.h"
#include "params/Vector2ParameterC.h"
#include "params/Vector3ParameterC.h"
#include "registry/ClassDescC.h"
#include "registry/ClassRegistryC.h"
#include "registry/WellKnownIds.h"
#include "session/ShowDocumentC.h"
#include "session/ToolSessionC.h"
#include "stream/ChunkReaderC.h"
#include "stream/ChunkWriterC.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <climits>
#include <cmath>
#include <filesystem>

using nlohmann::json;

namespace {

// The n-th parameter of the gizmo with the label (n counts from 1), or null.
ParameterC* find_parameter(GizmoBaseC* gizmo, const std::string& label, int occurrence)
{
  // occurrence is counted down on each exact label match, so occurrence 2 returns the second
  // parameter with that label. Labels are compared exactly, blanks included.
  for (int k = 0; k < gizmo->get_parameter_count(); ++k) {
    ParameterC* candidate = gizmo->get_parameter(k);
    if (candidate && candidate->get_name() && label == candidate->get_name() && --occurrence == 0)
      return candidate;
  }
  return nullptr;
}

// A parameter as descriptions name it: "Label" is the first parameter with that label,
// "Label#2" the second, and so on. A label written without the leading or trailing blanks
// some classes give their labels finds it too, when every label that trims to that text is
// the same label ("Frames#2" is the second "  Frames").
ParameterC* find_labelled_parameter(GizmoBaseC* gizmo, const std::string& key)
{
  // The whole key is first tried as a literal label, so a label that itself ends in "#2" is found
  // before the suffix is read as an occurrence number.
  ParameterC* parameter = find_parameter(gizmo, key, 1);
  std::string base = key;
  int occurrence = 1;
  const size_t hash = key.rfind('#');
  // A suffix counts only when it is 1 to 5 digits worth at least 2. "Frames#2" reads as the second
  // "Frames", while "Frames#1", "Frames#" and "Frames#123456" stay literal labels.
  if (hash != std::string::npos && hash + 1 < key.size() &&
      key.find_first_not_of("0123456789", hash + 1) == std::string::npos && key.size() - hash <= 6 &&
      std::atoi(key.c_str() + hash + 1) >= 2) {
    base = key.substr(0, hash);
    occurrence = std::atoi(key.c_str() + hash + 1);
  }
  if (!parameter && occurrence >= 2)
    parameter = find_parameter(gizmo, base, occurrence);
  if (parameter)
    return parameter;
  // Fallback when no exact label matched: every parameter whose label trims to the wanted text is
  // collected, and the first raw label is remembered.
  const std::string wanted = trim_text(base);
  std::string raw;
  bool same = true;
  int count = 0;
  for (int k = 0; k < gizmo->get_parameter_count(); ++k) {
    ParameterC* candidate = gizmo->get_parameter(k);
    if (!candidate || !candidate->get_name() || trim_text(candidate->get_name()) != wanted)
      continue;
    if (count++ == 0)
      raw = candidate->get_name();
    else
      same = same && raw == candidate->get_name();
  }
  // If those parameters carry different raw labels, such as "Frames" and " Frames ", the key is
  // ambiguous and nothing is returned.
  if (count == 0 || !same)
    return nullptr;
  // The search is repeated with the raw label and the same occurrence, so "Frames#2" over two "
  // Frames" labels finds the second.
  return find_parameter(gizmo, raw, occurrence);
}

// A gizmo as descriptions name it: "#2" by index; else an exact label first, or a label that
// matches only one gizmo once blanks are trimmed.
GizmoBaseC* find_gizmo(EffectBaseC* effect, const std::string& label)
{
  // Indexes count from 0, so "#0" is the first gizmo. "#x" or an index out of range gives null and
  // is not tried as a label. A lone "#" is treated as a label.
  if (label.size() > 1 && label[0] == '#') {
    char* end = nullptr;
    long index = std::strtol(label.c_str() + 1, &end, 10);
    if (end && *end == '\0' && index >= 0 && index < effect->get_gizmo_count())
      return effect->get_gizmo(static_cast<int>(index));
    return nullptr;
  }
  GizmoBaseC* trimmed = nullptr;
  int trimmed_count = 0;
  for (int g = 0; g < effect->get_gizmo_count(); ++g) {
    GizmoBaseC* candidate = effect->get_gizmo(g);
    if (!candidate || !candidate->get_name())
      continue;
    if (label == candidate->get_name())
      return candidate;
    // Trimmed matches are only counted. An exact match returns at once, even after trimmed matches
    // have been seen.
    if (trim_text(label) == trim_text(candidate->get_name())) {
      trimmed = candidate;
      ++trimmed_count;
    }
  }
  // Two gizmos that trim to the same label make the name ambiguous and give null.
  return trimmed_count == 1 ? trimmed : nullptr;
}

} // namespace

DescriptionBuilderC::DescriptionBuilderC(ClassRegistryC& registry)
    : m_registry(registry), m_document(nullptr), m_text(nullptr)
{
}

// Only the first failure is kept, and later calls leave m_error alone. Every call answers false,
// so callers can write return fail(...).
bool DescriptionBuilderC::fail(const std::string& path, const std::string& message)
{
  if (!m_error.empty())
    return false;
  // The position is looked up only now: a build that succeeds never scans for positions.
  const std::string where = m_text ? JsonPositionsC(*m_text).describe(path) : std::string();
  // For the file "show.json" with the position "3:5", this gives "show.json:3:5: /devices/0:
  // message". With no position and an empty path it gives "show.json: /: message".
  m_error = m_file_name + ":" + (where.empty() ? " " : where + ": ") + (path.empty() ? "/" : path) + ": " + message;
  return false;
}

bool DescriptionBuilderC::build_file(const std::string& file_name, ShowDocumentC& document)
{
  std::vector<uint8_t> bytes;
  // The dependency list is set even when the read fails, so a caller that watches files still
  // learns which file to watch.
  if (!read_whole_file(file_name, bytes)) {
    m_error = file_name + ": cannot read the file";
    m_dependencies.assign(1, file_name);
    return false;
  }
  // A bare file name has an empty parent folder, so the build runs in ".".
  std::filesystem::path directory = std::filesystem::path(file_name).parent_path();
  return build_text(std::string(bytes.begin(), bytes.end()), file_name,
                    directory.empty() ? std::string(".") : directory.string(), document);
}

bool DescriptionBuilderC::build_text(const std::string& text, const std::string& file_name,
                                     const std::string& directory, ShowDocumentC& document)
{
  // All per-build state is reset, so one builder can run several builds. The document is cleared
  // before anything is added to it.
  m_error.clear();
  m_warnings.clear();
  m_notes.clear();
  m_file_name = file_name;
  m_directory = directory;
  m_imports_by_name.clear();
  m_entries.clear();
  m_pending.clear();
  // The description itself is always the first dependency.
  m_dependencies.assign(1, file_name);
  document.clear();
  m_document = &document;

  json root;
  std::string parse_error;
  if (!parse_description(text, root, parse_error)) {
    // Positions open the text as "LINE:COLUMN: ".
    const bool located = !parse_error.empty() && std::isdigit(static_cast<unsigned char>(parse_error[0]));
    m_error = file_name + (located ? ":" : ": ") + parse_error;
    return false;
  }
  // m_text is set only after a successful parse and is cleared before returning, so fail can look
  // up positions only while build_root runs.
  m_text = &text;

  // Imported files are named relative to the description: read them from its folder.
  char previous[4096];
  // The previous folder is restored whether or not the build succeeds, provided it could be read
  // first.
  bool have_previous = get_current_directory(previous, sizeof(previous));
  bool ok = true;
  if (!set_current_directory(m_directory.c_str())) {
    m_error = file_name + ": cannot enter the folder " + m_directory;
    ok = false;
  }
  if (ok)
    ok = build_root(root);
  if (have_previous)
    set_current_directory(previous);
  // A failed build leaves an empty document rather than a partly built one.
  if (!ok)
    document.clear();
  m_document = nullptr;
  m_text = nullptr;
  return ok;
}

bool DescriptionBuilderC::build_root(const json& root)
{
  if (!root.is_object())
    return fail("", "a show description is a JSON object");
  // Unknown top-level keys are errors rather than being ignored, so a misspelled entry is
  // reported.
  static const std::initializer_list<const char*> allowed = {"music", "devices", "imports", "composition", "notes"};
  std::string unknown = unknown_key(root, allowed);
  if (!unknown.empty())
    return fail(member("", unknown), "unknown entry (known: " + allowed_list(allowed) + ")");

  ShowDocumentC& document = *m_document;
  document.m_composition = new CompositionC();
  document.m_imports = new ImportListC();
  document.m_devices = new DeviceSetC();

  if (root.contains("music")) {
    if (!root["music"].is_string())
      return fail("/music", "the music file name must be a text");
    document.m_music = root["music"].get<std::string>();
    // Builds run in the description's folder, where the player looks for the music.
    std::error_code ignored;
    // A missing music file is only a warning. The relative name is checked against the
    // description's folder, which is the current folder during the build.
    if (!document.m_music.empty() && !std::filesystem::is_regular_file(document.m_music, ignored))
      m_warnings.push_back(m_file_name + ": /music: music file \"" + document.m_music +
                           "\" not found beside the description; the show plays without sound");
  }
  // Notes about the show for its makers: the document's notes chunk, which the player skips.
  if (root.contains("notes")) {
    if (!root["notes"].is_string())
      return fail("/notes", "the notes are a text");
    document.m_notes = root["notes"].get<std::string>();
  }
  // Without a "devices" entry, the show gets the single driver class named "OpenGL Device Driver".
  if (!build_devices(root.contains("devices") ? root["devices"] : json::array({"OpenGL Device Driver"}), "/devices"))
    return false;

  json composition = root.contains("composition") ? root["composition"] : json::object();
  // The root composition starts at 120 beats per minute and 4 divisions. build_settings may change
  // this tempo, and every later time, layers included, is read with the result.
  ShowTempo tempo(120, 4);
  if (!build_settings(composition, "/composition", document.m_composition, tempo))
    return false;

  // Imports are built and their ids assigned before any layer, so the layers see the finished
  // import list.
  if (root.contains("imports") && !build_imports(root["imports"], "/imports", -1))
    return false;
  // Saved file references are entry numbers; stored payloads refer to them through ids.
  for (size_t i = 0; i < m_entries.size(); ++i)
    m_entries[i]->set_id(static_cast<int>(i));
  // Pending loads are finished only after every entry has its id, because stored payloads refer to
  // entries by id.
  for (const PendingLoad& pending : m_pending) {
    if (!finish_pending(pending))
      return false;
  }

  // The root composition's layers are built here, with the tempo that build_settings left.
  if (composition.contains("layers"))
    return build_layers(composition["layers"], "/composition/layers", document.m_composition, tempo);
  return true;
}

bool DescriptionBuilderC::build_devices(const json& devices, const std::string& path)
{
  if (!devices.is_array())
    return fail(path, "devices are a list of device driver classes");
  for (size_t i = 0; i < devices.size(); ++i) {
    const std::string item_path = element(path, i);
    // The entry is copied because an object entry is replaced by its "class" value.
    json reference = devices[i];
    if (reference.is_object()) {
      std::string unknown = unknown_key(reference, {"class"});
      if (!unknown.empty() || !reference.contains("class"))
        return fail(item_path, "a device entry is {\"class\": ...}");
      reference = reference["class"];
    }
    std::string error;
    PluginClass::ClassDescC* descriptor = find_class(m_registry, reference, error);
    if (!descriptor)
      return fail(item_path, error);
    // The class type is checked before an instance is created, so the static_cast below only ever
    // sees device driver objects.
    if (descriptor->get_class_type() != CLASS_TYPE_DEVICE_DRIVER)
      return fail(item_path, std::string("class \"") + descriptor->get_name() + "\" is not a device driver");
    ObjectRootC* object = descriptor->create_instance();
    if (!object)
      return fail(item_path, "the device driver could not be created");
    m_document->m_devices->add_device(static_cast<GraphicsDriverC*>(object));
  }
  // The player refuses a document without one.
  if (!m_document->m_devices->get_device(SC_GRAPHICS_DEVICE))
    return fail(path, "a show needs a graphics device driver (for example \"OpenGL Device Driver\")");
  return true;
}

bool DescriptionBuilderC::read_time(const json& value, const std::string& path, const ShowTempo& tempo, int& ticks)
{
  std::string error;
  if (!parse_show_time(value, tempo, ticks, error))
    return fail(path, error);
  return true;
}

bool DescriptionBuilderC::read_int(const json& value, const std::string& path, long long min, long long max, int& out)
{
  if (!value.is_number_integer())
    return fail(path, "expected an integer");
  // Unsigned values above LLONG_MAX are clamped, so they fail the range check instead of wrapping
  // to a negative number.
  long long number = value.is_number_unsigned() ? static_cast<long long>(std::min<uint64_t>(value.get<uint64_t>(), LLONG_MAX))
                                                : value.get<long long>();
  if (number < min || number > max)
    return fail(path, "value " + std::to_string(number) + " is out of range " + std::to_string(min) + " to " +
                          std::to_string(max));
  // For flags, callers pass INT_MIN to UINT32_MAX, so both signed and unsigned 32-bit spellings of
  // a mask pass.
  out = static_cast<int>(number);
  return true;
}

bool DescriptionBuilderC::read_float(const json& value, const std::string& path, float& out)
{
  if (!value.is_number())
    return fail(path, "expected a number");
  // Any JSON number is accepted, integers included, and narrowed to float.
  out = static_cast<float>(value.get<double>());
  return true;
}

bool DescriptionBuilderC::build_composition(const json& description, const std::string& path,
                                            CompositionC* composition)
{
  // A nested composition starts from its own current tempo rather than the root's default of 120
  // and 4.
  ShowTempo tempo(composition->get_beats_per_minute(), composition->get_beat_divisions());
  if (!build_settings(description, path, composition, tempo))
    return false;
  if (description.contains("layers"))
    return build_layers(description["layers"], member(path, "layers"), composition, tempo);
  return true;
}

bool DescriptionBuilderC::build_layers(const json& layers, const std::string& path, CompositionC* composition,
                                       const ShowTempo& tempo)
{
  if (!layers.is_array())
    return fail(path, "layers are a list (the first is on top)");
  for (size_t i = 0; i < layers.size(); ++i) {
    // Layers are added in description order. The first failure stops the loop, and layers added
    // before it stay in the composition.
    LayerTrackC* layer = build_layer(layers[i], element(path, i), composition, tempo);
    if (!layer)
      return false;
    composition->add_layer(layer);
  }
  return true;
}

bool DescriptionBuilderC::check_entries(const json& description, const std::string& path, const char* what,
                                        const std::initializer_list<const char*>& allowed)
{
  if (!description.is_object())
    return fail(path, std::string(what) + " is a JSON object");
  std::string unknown = unknown_key(description, allowed);
  if (!unknown.empty())
    return fail(member(path, unknown), "unknown entry (known: " + allowed_list(allowed) + ")");
  return true;
}

namespace {

// A layer keeps the whole text; an effect's name ends at the first zero byte.
void set_item_name(LayerTrackC* layer, const std::string& name)
{
  layer->set_name(name);
}

void set_item_name(EffectBaseC* effect, const std::string& name)
{
  effect->set_name(name.c_str());
}

} // namespace

template <class Item>
bool DescriptionBuilderC::build_item_entries(const json& description, const std::string& path, Item* item,
                                             int default_end, const ShowTempo& tempo)
{
  if (description.contains("name")) {
    if (!description["name"].is_string())
      return fail(member(path, "name"), "the name must be a text");
    set_item_name(item, description["name"].get<std::string>());
  }
  int flags = 0;
  if (description.contains("flags")) {
    // Flags may be written as -1 or as 4294967295.
    if (!read_int(description["flags"], member(path, "flags"), INT_MIN, UINT32_MAX, flags))
      return false;
    item->set_flags(flags);
  }
  // Without "span", the item is on from 0 to default_end, which callers take from the
  // composition's end time.
  return build_span(description.contains("span") ? description["span"] : json::array({0, default_end}),
                    member(path, "span"), item->get_time_segment(), tempo);
}

LayerTrackC* DescriptionBuilderC::build_layer(const json& description, const std::string& path,
                                              CompositionC* composition, const ShowTempo& tempo)
{
  if (!check_entries(description, path, "a layer", {"name", "flags", "span", "effects"}))
    return nullptr;
  LayerTrackC* layer = new LayerTrackC(composition);
  // The layer exists before its entries are checked, so any failure below releases it.
  bool ok = build_item_entries(description, path, layer, composition->get_end_time(), tempo);
  if (ok && description.contains("effects")) {
    const json& effects = description["effects"];
    const std::string effects_path = member(path, "effects");
    if (!effects.is_array()) {
      ok = fail(effects_path, "effects are a list (the first is on top)");
    } else {
      // add_effect inserts in front: add the last first so that the list keeps its order.
      std::vector<EffectBaseC*> built;
      // Every effect is built before any is added. If one fails, the effects already built are
      // released and none reaches the layer.
      for (size_t i = 0; ok && i < effects.size(); ++i) {
        EffectBaseC* effect = build_effect(effects[i], element(effects_path, i), tempo, composition->get_end_time());
        if (effect)
          built.push_back(effect);
        else
          ok = false;
      }
      if (ok) {
        for (auto it = built.rbegin(); it != built.rend(); ++it)
          layer->add_effect(*it);
      } else {
        for (EffectBaseC* effect : built)
          effect->release();
      }
    }
  }
  if (!ok) {
    layer->release();
    return nullptr;
  }
  return layer;
}

bool DescriptionBuilderC::build_span(const json& description, const std::string& path, ActiveSpanC* span,
                                     const ShowTempo& tempo)
{
  // A span is either a bare list of keys or an object with "offset" and "keys". An object without
  // "keys" gives a span with no keys.
  json keys = description;
  if (description.is_object()) {
    std::string unknown = unknown_key(description, {"offset", "keys"});
    if (!unknown.empty())
      return fail(member(path, unknown), "unknown entry (known: offset, keys)");
    if (description.contains("offset")) {
      int offset = 0;
      if (!read_time(description["offset"], member(path, "offset"), tempo, offset))
        return false;
      span->set_offset(offset);
    }
    keys = description.contains("keys") ? description["keys"] : json::array();
  }
  const std::string keys_path = description.is_object() ? member(path, "keys") : path;
  // The error names the span's path, not the keys' path, since either form may be meant.
  if (!keys.is_array())
    return fail(path, "a span is a list of on/off times, or {\"offset\": ..., \"keys\": [...]}");
  for (size_t i = 0; i < keys.size(); ++i) {
    const std::string key_path = element(keys_path, i);
    const json& key = keys[i];
    int time = 0;
    int flags = 0;
    // A key is either a bare time, with flags 0, or an object that needs "time" and may give flags
    // from 0 to 255.
    if (key.is_object()) {
      if (!unknown_key(key, {"time", "flags"}).empty() || !key.contains("time"))
        return fail(key_path, "a span key is a time or {\"time\": ..., \"flags\": n}");
      if (!read_time(key["time"], member(key_path, "time"), tempo, time))
        return false;
      if (key.contains("flags") && !read_int(key["flags"], member(key_path, "flags"), 0, 255, flags))
        return false;
    } else if (!read_time(key, key_path, tempo, time)) {
      return false;
    }
    AnimKeyC* added = span->add_key(time);
    added->set_flags(flags);
  }
  return true;
}

EffectBaseC* DescriptionBuilderC::build_effect(const json& description, const std::string& path,
                                               const ShowTempo& tempo, int default_end)
{
  // The class must be present, resolved, checked to be an effect and instantiated before the name,
  // flags, span and gizmos are read.
  if (!check_entries(description, path, "an effect", {"class", "name", "flags", "span", "gizmos"}))
    return nullptr;
  if (!description.contains("class")) {
    fail(path, "an effect needs a \"class\"");
    return nullptr;
  }
  std::string error;
  PluginClass::ClassDescC* descriptor = find_class(m_registry, description["class"], error);
  if (!descriptor) {
    fail(member(path, "class"), error);
    return nullptr;
  }
  if (descriptor->get_class_type() != CLASS_TYPE_EFFECT) {
    fail(member(path, "class"), std::string("class \"") + trim_text(descriptor->get_name()) + "\" is not an effect");
    return nullptr;
  }
  ObjectRootC* object = descriptor->create_instance();
  if (!object) {
    fail(member(path, "class"), "the effect could not be created");
    return nullptr;
  }
  // The static_cast relies on the CLASS_TYPE_EFFECT check above.
  EffectBaseC* effect = static_cast<EffectBaseC*>(object);
  bool ok = build_item_entries(description, path, effect, default_end, tempo);
  if (ok && description.contains("gizmos"))
    ok = build_gizmos(description["gizmos"], member(path, "gizmos"), effect, tempo);
  if (!ok) {
    effect->release();
    return nullptr;
  }
  return effect;
}

bool DescriptionBuilderC::build_gizmos(const json& description, const std::string& path, EffectBaseC* effect,
                                       const ShowTempo& tempo)
{
  if (!description.is_object())
    return fail(path, "gizmos are an object of gizmo names");
  // Gizmos an effect lists only once a file parameter is set (a scene player's light and
  // custom-attribute gizmos) are looked for again after the others are built.
  std::vector<json::const_iterator> order;
  std::vector<json::const_iterator> later;
  // Gizmos found now keep their description order and go first. Unknown ones follow, also in
  // order, and are looked up again once the earlier gizmos' file parameters are set. For {"Light":
  // ..., "Scene": ...}, with "Light" not yet listed, "Scene" is built first.
  for (auto it = description.begin(); it != description.end(); ++it)
    (find_gizmo(effect, it.key()) ? order : later).push_back(it);
  order.insert(order.end(), later.begin(), later.end());
  for (const json::const_iterator& it : order) {
    const std::string gizmo_path = member(path, it.key());
    const std::string& label = it.key();
    GizmoBaseC* gizmo = find_gizmo(effect, label);
    // A gizmo still missing after the others are built is an error that lists the effect's gizmo
    // names and the closest one.
    if (!gizmo) {
      std::vector<std::string> names;
      for (int g = 0; g < effect->get_gizmo_count(); ++g) {
        GizmoBaseC* candidate = effect->get_gizmo(g);
        if (candidate && candidate->get_name())
          names.push_back(candidate->get_name());
      }
      return fail(gizmo_path, std::string("effect \"") + effect->get_class_name() + "\" has no gizmo \"" + label +
                                  "\"" + did_you_mean(label, names) + " (it has " + quoted_list(names) + ")");
    }
    if (!it.value().is_object())
      return fail(gizmo_path, "a gizmo is an object of parameter labels");
    if (!build_gizmo(it.value(), gizmo_path, label, gizmo, tempo))
      return false;
  }
  return true;
}

bool DescriptionBuilderC::build_gizmo(const json& parameters, const std::string& path, const std::string& label,
                                      GizmoBaseC* gizmo, const ShowTempo& tempo)
{
  // File parameters first: setting one may change the choices of the others (a scene
  // player's cameras).
  std::vector<json::const_iterator> parameter_order;
  // Two passes over the same keys: pass 0 takes the file parameters, pass 1 everything else, each
  // in description order. Only a key that is the exact label of a file parameter goes first; a
  // "Label#2" key or a trimmed key waits for the second pass even if it names a file.
  for (int pass = 0; pass < 2; ++pass) {
    for (auto p = parameters.begin(); p != parameters.end(); ++p) {
      ParameterC* found = find_parameter(gizmo, p.key(), 1);
      const bool is_file = found && found->get_type() == PARAM_TYPE_FILE;
      if (is_file == (pass == 0))
        parameter_order.push_back(p);
    }
  }
  for (const json::const_iterator& p : parameter_order) {
    const std::string parameter_path = member(path, p.key());
    // "$name" and "$flags" set the gizmo itself and are handled before any parameter lookup.
    if (p.key() == "$name") {
      if (!p.value().is_string())
        return fail(parameter_path, "the gizmo name must be a text");
      gizmo->set_name(p.value().get<std::string>().c_str());
      continue;
    }
    if (p.key() == "$flags") {
      int flags = 0;
      if (!read_int(p.value(), parameter_path, INT_MIN, UINT32_MAX, flags))
        return false;
      // The value read may run up to UINT32_MAX, and it is passed on as unsigned.
      gizmo->set_flags(static_cast<uint32_t>(flags));
      continue;
    }
    // Parameters use the full naming rules: the "#n" occurrence suffix and trimmed labels.
    ParameterC* parameter = find_labelled_parameter(gizmo, p.key());
    if (!parameter) {
      std::vector<std::string> names;
      for (int k = 0; k < gizmo->get_parameter_count(); ++k) {
        ParameterC* candidate = gizmo->get_parameter(k);
        if (candidate && candidate->get_name())
          names.push_back(candidate->get_name());
      }
      return fail(parameter_path, "gizmo \"" + label + "\" has no parameter \"" + p.key() + "\"" +
                                      did_you_mean(p.key(), names) + " (it has " + quoted_list(names) + ")");
    }
    // The first failing parameter stops the gizmo, and parameters set before it keep their new
    // values.
    if (!build_parameter(p.value(), parameter_path, parameter, tempo))
      return false;
  }
  return true;
}
