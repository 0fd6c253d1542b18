/*
 * Turns a JSON show description into a ShowDocumentC. parse_description reads the text, build_text
 * moves into the description's folder, and build_root builds in a fixed order. That order is
 * devices, composition settings, imports, stored import payloads, and last the layers with their
 * effects, gizmos, parameters and keys. Each builder checks the JSON's shape and allowed keys,
 * reports through fail with a JSON-pointer path, and releases what it created when it fails.
 * Import handles are kept in m_entries, where each one's id is its position, and named imports are
 * also kept in m_imports_by_name. Parameters, keys and stored payloads look imports up in those
 * two. m_dependencies lists the description and every imported file named.
 */
#include "DescriptionBuilderC.h"

#include "ActiveSpanC.h"
#include "AnimControllerC.h"
#include "AnimFileKeyC.h"
#include "AnimTcbKeyC.h"
#include "Base64.h"
#include "ChunkReaderC.h"
#include "ChunkWriterC.h"
#include "ClassDescC.h"
#include "ClassLookup.h"
#include "ClassRegistryC.h"
#include "ColorParameterC.h"
#include "CompositionC.h"
#include "CurrentDirectory.h"
#include "DeviceSetC.h"
#include "EffectBaseC.h"
#include "FileParameterC.h"
#include "FloatParameterC.h"
#include "GizmoBaseC.h"
#include "GraphicsDriverC.h"
#include "ImageSettingsC.h"
#include "ImportHandleC.h"
#include "ImportListC.h"
#include "ImportableBaseC.h"
#include "IntParameterC.h"
#include "LayerTrackC.h"
#include "ParameterC.h"
#include "ShowDocumentC.h"
#include "StoredPayload.h"
#include "TextParameterC.h"
#include "ToolSessionC.h"
#include "Vector2ParameterC.h"
#include "Vector3ParameterC.h"
#include "WellKnownIds.h"

#include <algorithm>
#include <cstdlib>
#include <climits>
#include <cmath>
#include <filesystem>
#include <set>

using nlohmann::json;

namespace {

// Gives the wording used in the "parameter ... expects ..." messages of read_components.
const char* kind_name(int type)
{
  switch (type) {
  case PARAM_TYPE_INT: return "an integer";
  case PARAM_TYPE_FLOAT: return "a number";
  case PARAM_TYPE_VECTOR2: return "[x, y]";
  case PARAM_TYPE_VECTOR3: return "[x, y, z]";
  case PARAM_TYPE_COLOR: return "[r, g, b] or [r, g, b, a]";
  case PARAM_TYPE_TEXT: return "a text";
  case PARAM_TYPE_FILE: return "the name of an import";
  default: return "a value";
  }
}

// The JSON path of a member: '~' and '/' escaped as in JSON pointers.
std::string member(const std::string& path, const std::string& key)
{
  // member("/gizmos", "a/b~") gives "/gizmos/a~1b~0". Each character is escaped on its own, so no
  // escape is escaped twice.
  std::string escaped;
  for (char c : key) {
    if (c == '~')
      escaped += "~0";
    else if (c == '/')
      escaped += "~1";
    else
      escaped += c;
  }
  return path + "/" + escaped;
}

std::string element(const std::string& path, size_t index)
{
  // element("/layers", 2) gives "/layers/2".
  return path + "/" + std::to_string(index);
}

// The first key of an object that is not in the allowed list, or "".
std::string unknown_key(const json& object, std::initializer_list<const char*> allowed)
{
  // Keys come in nlohmann::json's sorted key order, so when two keys are unknown, the
  // alphabetically first is reported. Matching is exact and case-sensitive.
  for (auto it = object.begin(); it != object.end(); ++it) {
    bool known = false;
    for (const char* name : allowed)
      known = known || it.key() == name;
    if (!known)
      return it.key();
  }
  return "";
}

std::string allowed_list(std::initializer_list<const char*> allowed)
{
  // Joins the names with ", " for the "known: ..." part of error messages.
  std::string text;
  for (const char* name : allowed)
    text += (text.empty() ? "" : ", ") + std::string(name);
  return text;
}

// This is the deepest folder nesting build_imports accepts; each folder's items are built one
// level deeper.
const int MAX_FOLDER_DEPTH = 64;

struct NamedFlag {
  const char* name;
  int bit;
};
// These are the names a key's "flags" list may use. Each name ORs in its bit, so ["linear",
// "mark"] gives KEY_FLAG_LINEAR | KEY_FLAG_MARK.
const NamedFlag KEY_FLAG_NAMES[] = {
    {"mark", KEY_FLAG_MARK}, {"linear", KEY_FLAG_LINEAR}, {"smooth", KEY_FLAG_SMOOTH},
    {"hold", KEY_FLAG_HOLD}, {"file", KEY_FLAG_FILE}};

// The n-th parameter of the gizmo with the label (n counts from 1), or null.
ParameterC* find_parameter(GizmoBaseC* gizmo, const std::string& label, int occurrence)
{
  // occurrence drops by one at each parameter with the label, and the match that brings it to 0 is
  // returned. With occurrence 2, the first "Scale" makes it 1 and the second "Scale" is returned.
  // Parameters without a name are passed over.
  for (int k = 0; k < gizmo->get_parameter_count(); ++k) {
    ParameterC* candidate = gizmo->get_parameter(k);
    if (candidate && candidate->get_name() && label == candidate->get_name() && --occurrence == 0)
      return candidate;
  }
  return nullptr;
}

bool parse_range(const json& value, int& range)
{
  // Accepts "hold", "repeat", "loop", or an integer 0 to 255 taken as the range code itself.
  // Anything else answers false and leaves range untouched.
  if (value.is_string()) {
    const std::string name = value.get<std::string>();
    if (name == "hold")
      range = RANGE_HOLD;
    else if (name == "repeat")
      range = RANGE_REPEAT;
    else if (name == "loop")
      range = RANGE_LOOP;
    else
      return false;
    return true;
  }
  if (value.is_number_integer() && value.get<long long>() >= 0 && value.get<long long>() <= 255) {
    range = value.get<int>();
    return true;
  }
  return false;
}

// Error-recording SAX parser: fills the document like the DOM parser, and keeps the
// parser's message instead of throwing.
class RecordingParser : public nlohmann::detail::json_sax_dom_parser<json> {
public:
  explicit RecordingParser(json& out) : nlohmann::detail::json_sax_dom_parser<json>(out, false) {}
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex)
  {
    // Keeps the text after "] ", so the message starts with "parse error at line ..." and carries
    // its own position.
    message = ex.what();
    // The library prefixes "[json.exception.parse_error.101] parse error at line..".
    size_t bracket = message.find("] ");
    if (bracket != std::string::npos)
      message = message.substr(bracket + 2);
    return false;
  }
  std::string message;
};

} // namespace

bool parse_description(const std::string& text, json& out, std::string& error)
{
  out = json();
  RecordingParser parser(out);
  // Strict, so bytes after the value are an error, and comments are skipped. The parser's own
  // message is preferred to the generic one.
  bool ok = json::sax_parse(text, &parser, json::input_format_t::json, true, true);
  if (!ok || !parser.message.empty()) {
    error = parser.message.empty() ? "not valid JSON" : parser.message;
    return false;
  }
  return true;
}

DescriptionBuilderC::DescriptionBuilderC(ClassRegistryC& registry) : m_registry(registry), m_document(nullptr) {}

// Only the first message is kept, so a later call cannot replace the one that names where the
// build really failed. The answer is always false, so callers can return it. An example is
// "show.json: /composition/tempo: expected an integer"; an empty path shows as "/".
bool DescriptionBuilderC::fail(const std::string& path, const std::string& message)
{
  if (m_error.empty())
    m_error = m_file_name + ": " + (path.empty() ? "/" : path) + ": " + message;
  return false;
}

bool DescriptionBuilderC::build_file(const std::string& file_name, ShowDocumentC& document)
{
  // Reads the whole file; the dependency list names the file even when reading fails.
  std::vector<uint8_t> bytes;
  if (!read_whole_file(file_name, bytes)) {
    m_error = file_name + ": cannot read the file";
    m_dependencies.assign(1, file_name);
    return false;
  }
  // The folder of the description, or "." for a bare file name, is where imported files are looked
  // up.
  std::filesystem::path directory = std::filesystem::path(file_name).parent_path();
  return build_text(std::string(bytes.begin(), bytes.end()), file_name,
                    directory.empty() ? std::string(".") : directory.string(), document);
}

bool DescriptionBuilderC::build_text(const std::string& text, const std::string& file_name,
                                     const std::string& directory, ShowDocumentC& document)
{
  // Clears every piece of state left from an earlier build; the description itself is always the
  // first dependency.
  m_error.clear();
  m_file_name = file_name;
  m_directory = directory;
  m_imports_by_name.clear();
  m_entries.clear();
  m_pending.clear();
  m_dependencies.assign(1, file_name);
  document.clear();
  m_document = &document;

  json root;
  std::string parse_error;
  if (!parse_description(text, root, parse_error)) {
    m_error = file_name + ": " + parse_error;
    return false;
  }

  // Imported files are named relative to the description: read them from its folder.
  char previous[4096];
  // The working directory is the description's folder only while build_root runs. It is set back
  // afterwards whether or not the build worked, but only if it could be read into the buffer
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
  // A failed build leaves the document empty rather than half built.
  if (!ok)
    document.clear();
  // m_document points to the document only while a build runs.
  m_document = nullptr;
  return ok;
}

bool DescriptionBuilderC::build_root(const json& root)
{
  if (!root.is_object())
    return fail("", "a show description is a JSON object");
  static const std::initializer_list<const char*> allowed = {"music", "devices", "imports", "composition"};
  std::string unknown = unknown_key(root, allowed);
  if (!unknown.empty())
    return fail(member("", unknown), "unknown entry (known: " + allowed_list(allowed) + ")");

  ShowDocumentC& document = *m_document;
  // The composition, import list and device set are created up front so later steps can fill them;
  // on failure build_text clears the document.
  document.m_composition = new CompositionC();
  document.m_imports = new ImportListC();
  document.m_devices = new DeviceSetC();

  if (root.contains("music")) {
    if (!root["music"].is_string())
      return fail("/music", "the music file name must be a text");
    document.m_music = root["music"].get<std::string>();
  }
  // Without "devices", the list ["OpenGL Device Driver"] is used.
  if (!build_devices(root.contains("devices") ? root["devices"] : json::array({"OpenGL Device Driver"}), "/devices"))
    return false;

  // A missing "composition" counts as {}. Its settings are read first so every later time has a
  // tempo. Its layers wait until all imports and stored payloads are done, since parameters and
  // keys find imports by name.
  json composition = root.contains("composition") ? root["composition"] : json::object();
  // build_settings always replaces this tempo with the composition's timing when it succeeds.
  ShowTempo tempo{120, 4};
  if (!build_settings(composition, "/composition", document.m_composition, tempo))
    return false;

  if (root.contains("imports") && !build_imports(root["imports"], "/imports", -1))
    return false;
  // Saved file references are entry numbers; stored payloads refer to them through ids.
  for (size_t i = 0; i < m_entries.size(); ++i)
    m_entries[i]->set_id(static_cast<int>(i));
  // Stored payloads load only after every import exists and has its id. A payload may refer to any
  // entry by number, and a "source" may name another import's id, including imports listed after
  // it.
  for (const PendingLoad& pending : m_pending) {
    if (!finish_pending(pending))
      return false;
  }

  // Layers are built with the tempo that build_settings set.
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
    // A device is its class reference itself or {"class": ...}, and the reference is handed to
    // find_class as it stands.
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
  // Times go through parse_show_time with the tempo in force, so the same written time can give
  // different ticks under a different tempo.
  if (!parse_show_time(value, tempo, ticks, error))
    return fail(path, error);
  return true;
}

bool DescriptionBuilderC::read_int(const json& value, const std::string& path, long long min, long long max, int& out)
{
  if (!value.is_number_integer())
    return fail(path, "expected an integer");
  // Unsigned values above LLONG_MAX are clamped before the range check. So 18446744073709551615 is
  // reported as the out-of-range value 9223372036854775807 instead of turning negative.
  long long number = value.is_number_unsigned() ? static_cast<long long>(std::min<uint64_t>(value.get<uint64_t>(), LLONG_MAX))
                                                : value.get<long long>();
  if (number < min || number > max)
    return fail(path, "value " + std::to_string(number) + " is out of range " + std::to_string(min) + " to " +
                          std::to_string(max));
  out = static_cast<int>(number);
  return true;
}

bool DescriptionBuilderC::read_float(const json& value, const std::string& path, float& out)
{
  if (!value.is_number())
    return fail(path, "expected a number");
  // Integers are accepted too; the double is narrowed to float.
  out = static_cast<float>(value.get<double>());
  return true;
}

bool DescriptionBuilderC::build_settings(const json& description, const std::string& path,
                                         CompositionC* composition, ShowTempo& tempo)
{
  if (!description.is_object())
    return fail(path, "a composition is a JSON object");
  static const std::initializer_list<const char*> allowed = {
      "name", "size", "end", "tempo", "divisions", "time_setting_a", "time_setting_b", "layout_setting",
      "color", "labels", "layers"};
  std::string unknown = unknown_key(description, allowed);
  if (!unknown.empty())
    return fail(member(path, unknown), "unknown entry (known: " + allowed_list(allowed) + ")");

  if (description.contains("name")) {
    if (!description["name"].is_string())
      return fail(member(path, "name"), "the name must be a text");
    composition->set_name(description["name"].get<std::string>());
  }
  // The composition's current values are the defaults, so a missing key keeps what the composition
  // already had.
  int bpm = composition->get_beats_per_minute();
  int divisions = composition->get_beat_divisions();
  int a = composition->get_time_setting_a();
  int b = composition->get_time_setting_b();
  // Tempo and divisions are 1 to 100000, time_setting_a is at least 1, and time_setting_b may be
  // any int.
  if (description.contains("tempo") && !read_int(description["tempo"], member(path, "tempo"), 1, 100000, bpm))
    return false;
  if (description.contains("divisions") &&
      !read_int(description["divisions"], member(path, "divisions"), 1, 100000, divisions))
    return false;
  if (description.contains("time_setting_a") &&
      !read_int(description["time_setting_a"], member(path, "time_setting_a"), 1, INT_MAX, a))
    return false;
  if (description.contains("time_setting_b") &&
      !read_int(description["time_setting_b"], member(path, "time_setting_b"), INT_MIN, INT_MAX, b))
    return false;
  // Timing is set, and the tempo updated, before "end" and "labels" are read, so those times are
  // converted with this description's own tempo.
  composition->set_timing(bpm, divisions, a, b);
  tempo = ShowTempo{bpm, divisions};

  if (description.contains("size")) {
    const json& size = description["size"];
    int width = 0;
    int height = 0;
    // The size must be exactly two integers, each 1 to 65536.
    if (!size.is_array() || size.size() != 2)
      return fail(member(path, "size"), "the size is [width, height]");
    if (!read_int(size[0], element(member(path, "size"), 0), 1, 65536, width) ||
        !read_int(size[1], element(member(path, "size"), 1), 1, 65536, height))
      return false;
    composition->set_layout(width, height);
  }
  if (description.contains("end")) {
    int end = 0;
    if (!read_time(description["end"], member(path, "end"), tempo, end))
      return false;
    composition->set_end_time(end);
  }
  if (description.contains("layout_setting")) {
    int setting = 0;
    if (!read_int(description["layout_setting"], member(path, "layout_setting"), INT_MIN, INT_MAX, setting))
      return false;
    composition->set_layout_setting(setting);
  }
  if (description.contains("color")) {
    const json& color = description["color"];
    if (!color.is_array() || color.size() < 3 || color.size() > 4)
      return fail(member(path, "color"), "the colour is [r, g, b] or [r, g, b, a] with components 0 to 1");
    // Alpha defaults to 1, so [0, 0, 0] is opaque black.
    float c[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    for (size_t i = 0; i < color.size(); ++i) {
      if (!read_float(color[i], element(member(path, "color"), i), c[i]))
        return false;
    }
    composition->set_layout_color(RgbaC(c[0], c[1], c[2], c[3]));
  }
  if (description.contains("labels")) {
    const json& labels = description["labels"];
    const std::string labels_path = member(path, "labels");
    if (!labels.is_array())
      return fail(labels_path, "labels are a list of {\"time\": ..., \"name\": ...}");
    std::vector<std::pair<int, std::string>> list;
    std::set<int> times;
    for (size_t i = 0; i < labels.size(); ++i) {
      const json& label = labels[i];
      const std::string label_path = element(labels_path, i);
      if (!label.is_object() || !unknown_key(label, {"time", "name"}).empty() || !label.contains("time") ||
          !label.contains("name") || !label["name"].is_string())
        return fail(label_path, "a label is {\"time\": ..., \"name\": \"...\"}");
      int time = 0;
      if (!read_time(label["time"], member(label_path, "time"), tempo, time))
        return false;
      // The check runs on converted ticks, so two times written differently that land on the same
      // tick are refused.
      if (!times.insert(time).second)
        return fail(label_path, "two labels at the same time");
      list.emplace_back(time, label["name"].get<std::string>());
    }
    // Stored sorted by time, as the composition keeps them after loading.
    std::stable_sort(list.begin(), list.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    for (const auto& label : list)
      composition->add_label(label.first, label.second);
  }
  return true;
}

bool DescriptionBuilderC::build_composition(const json& description, const std::string& path,
                                            CompositionC* composition)
{
  // For a nested scene, the tempo starts from the new composition's own timing; build_settings may
  // change it before the layers use it.
  ShowTempo tempo{composition->get_beats_per_minute(), composition->get_beat_divisions()};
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
  // Layers are added in list order. A failing layer stops the loop, and the layers already added
  // stay in the composition.
  for (size_t i = 0; i < layers.size(); ++i) {
    LayerTrackC* layer = build_layer(layers[i], element(path, i), composition, tempo);
    if (!layer)
      return false;
    composition->add_layer(layer);
  }
  return true;
}

LayerTrackC* DescriptionBuilderC::build_layer(const json& description, const std::string& path,
                                              CompositionC* composition, const ShowTempo& tempo)
{
  if (!description.is_object()) {
    fail(path, "a layer is a JSON object");
    return nullptr;
  }
  static const std::initializer_list<const char*> allowed = {"name", "flags", "span", "effects"};
  std::string unknown = unknown_key(description, allowed);
  if (!unknown.empty()) {
    fail(member(path, unknown), "unknown entry (known: " + allowed_list(allowed) + ")");
    return nullptr;
  }
  // The layer is created before its entries are checked, so every later failure goes through ok
  // and ends in release.
  LayerTrackC* layer = new LayerTrackC(composition);
  bool ok = true;
  if (description.contains("name")) {
    if (description["name"].is_string())
      layer->set_name(description["name"].get<std::string>());
    else
      ok = fail(member(path, "name"), "the name must be a text");
  }
  int flags = 0;
  if (ok && description.contains("flags")) {
    // A flag word accepts INT_MIN to UINT32_MAX, so it may be written signed or unsigned.
    ok = read_int(description["flags"], member(path, "flags"), INT_MIN, UINT32_MAX, flags);
    if (ok)
      layer->set_flags(flags);
  }
  // Without "span", the layer's span is built from 0 and the composition's end time as
  // build_settings left it.
  if (ok)
    ok = build_span(description.contains("span") ? description["span"] : json::array({0, composition->get_end_time()}),
                    member(path, "span"), layer->get_time_segment(), tempo);
  if (ok && description.contains("effects")) {
    const json& effects = description["effects"];
    const std::string effects_path = member(path, "effects");
    if (!effects.is_array()) {
      ok = fail(effects_path, "effects are a list (the first is on top)");
    } else {
      // add_effect inserts in front: add the last first so that the list keeps its order.
      std::vector<EffectBaseC*> built;
      // The loop stops at the first failing effect. Effects built so far are released rather than
      // added, and then the layer is released.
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
  // A plain list is the keys themselves. An object may add "offset" and may leave out "keys",
  // which then means no keys.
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
  // Key errors name ".../keys/i" in the object form and ".../i" in the list form.
  const std::string keys_path = description.is_object() ? member(path, "keys") : path;
  if (!keys.is_array())
    return fail(path, "a span is a list of on/off times, or {\"offset\": ..., \"keys\": [...]}");
  for (size_t i = 0; i < keys.size(); ++i) {
    const std::string key_path = element(keys_path, i);
    const json& key = keys[i];
    int time = 0;
    int flags = 0;
    if (key.is_object()) {
      // A key is a time, or {"time": ..., "flags": n} with n from 0 to 255; a plain time gets
      // flags 0.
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
  if (!description.is_object()) {
    fail(path, "an effect is a JSON object");
    return nullptr;
  }
  static const std::initializer_list<const char*> allowed = {"class", "name", "flags", "span", "gizmos"};
  std::string unknown = unknown_key(description, allowed);
  if (!unknown.empty()) {
    fail(member(path, unknown), "unknown entry (known: " + allowed_list(allowed) + ")");
    return nullptr;
  }
  // "class" is required and resolved before anything is created, and only effect classes pass.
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
  EffectBaseC* effect = static_cast<EffectBaseC*>(object);
  bool ok = true;
  if (description.contains("name")) {
    if (description["name"].is_string())
      effect->set_name(description["name"].get<std::string>().c_str());
    else
      ok = fail(member(path, "name"), "the name must be a text");
  }
  int flags = 0;
  if (ok && description.contains("flags")) {
    ok = read_int(description["flags"], member(path, "flags"), INT_MIN, UINT32_MAX, flags);
    if (ok)
      effect->set_flags(static_cast<uint32_t>(flags));
  }
  // Without "span", the effect is active from 0 to default_end, the composition end that
  // build_layer passes in.
  if (ok)
    ok = build_span(description.contains("span") ? description["span"] : json::array({0, default_end}),
                    member(path, "span"), effect->get_time_segment(), tempo);
  if (ok && description.contains("gizmos"))
    ok = build_gizmos(description["gizmos"], member(path, "gizmos"), effect, tempo);
  // One release covers every failure after creation, whether in the name, flags, span or gizmos.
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
  for (auto it = description.begin(); it != description.end(); ++it) {
    const std::string gizmo_path = member(path, it.key());
    GizmoBaseC* gizmo = nullptr;
    const std::string& label = it.key();
    // A key "#N" picks gizmo N by position, counting from 0. N must reach the end of the key and
    // lie within the gizmo count: with three gizmos "#2" is the third, while "#x", "#-1" and "#9"
    // find nothing. Such keys are never matched by name.
    if (label.size() > 1 && label[0] == '#') {
      char* end = nullptr;
      long index = std::strtol(label.c_str() + 1, &end, 10);
      if (end && *end == '\0' && index >= 0 && index < effect->get_gizmo_count())
        gizmo = effect->get_gizmo(static_cast<int>(index));
    } else {
      // Any other key picks the first gizmo whose name equals it.
      for (int g = 0; g < effect->get_gizmo_count() && !gizmo; ++g) {
        GizmoBaseC* candidate = effect->get_gizmo(g);
        if (candidate && candidate->get_name() && label == candidate->get_name())
          gizmo = candidate;
      }
    }
    if (!gizmo) {
      // The message lists the names of all the effect's gizmos, or says "none".
      std::string names;
      for (int g = 0; g < effect->get_gizmo_count(); ++g) {
        GizmoBaseC* candidate = effect->get_gizmo(g);
        if (candidate)
          names += (names.empty() ? "\"" : ", \"") + std::string(candidate->get_name()) + "\"";
      }
      return fail(gizmo_path, std::string("effect \"") + effect->get_class_name() + "\" has no gizmo \"" + label +
                                  "\" (it has " + (names.empty() ? "none" : names) + ")");
    }
    const json& parameters = it.value();
    if (!parameters.is_object())
      return fail(gizmo_path, "a gizmo is an object of parameter labels");
    for (auto p = parameters.begin(); p != parameters.end(); ++p) {
      const std::string parameter_path = member(gizmo_path, p.key());
      // "$name" and "$flags" set the gizmo itself; every other key is a parameter label.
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
        gizmo->set_flags(static_cast<uint32_t>(flags));
        continue;
      }
      // "Label" is the first parameter with that label, "Label#2" the second, and so on.
      ParameterC* parameter = find_parameter(gizmo, p.key(), 1);
      // When no parameter has the exact label, a tail "#N" of one to five digits with N at least 2
      // picks the N-th parameter with the label before the '#'. So "Scale#3" is the third "Scale".
      // Five digits keep atoi within int. An exact label containing '#' wins, and "Scale#1" is
      // refused.
      const size_t hash = p.key().rfind('#');
      if (!parameter && hash != std::string::npos && hash + 1 < p.key().size() &&
          p.key().find_first_not_of("0123456789", hash + 1) == std::string::npos && p.key().size() - hash <= 6) {
        const int occurrence = std::atoi(p.key().c_str() + hash + 1);
        if (occurrence >= 2)
          parameter = find_parameter(gizmo, p.key().substr(0, hash), occurrence);
      }
      if (!parameter) {
        std::string names;
        for (int k = 0; k < gizmo->get_parameter_count(); ++k) {
          ParameterC* candidate = gizmo->get_parameter(k);
          if (candidate)
            names += (names.empty() ? "\"" : ", \"") + std::string(candidate->get_name()) + "\"";
        }
        return fail(parameter_path, "gizmo \"" + label + "\" has no parameter \"" + p.key() + "\" (it has " +
                                        (names.empty() ? "none" : names) + ")");
      }
      // The value shape, whether bare or an object with keys, is decided in build_parameter.
      if (!build_parameter(p.value(), parameter_path, parameter, tempo))
        return false;
    }
  }
  return true;
}

bool DescriptionBuilderC::find_import(const json& name, const std::string& path, ImportHandleC*& handle)
{
  handle = nullptr;
  // null means no import: handle stays null and the call succeeds, so the caller sets a null file.
  if (name.is_null())
    return true;
  if (!name.is_string())
    return fail(path, "expected the name of an import (or null)");
  // Only named imports can be found here; folders are never put in the name map.
  auto found = m_imports_by_name.find(name.get<std::string>());
  if (found == m_imports_by_name.end())
    return fail(path, "no import named \"" + name.get<std::string>() + "\"");
  handle = found->second;
  return true;
}

bool DescriptionBuilderC::read_components(const json& value, const std::string& path, ParameterC* parameter,
                                          float* out)
{
  const int type = parameter->get_type();
  // out always receives four floats, with 0 for unused components and 1 for the fourth, so a
  // three-component colour has alpha 1.
  out[0] = out[1] = out[2] = 0.0f;
  out[3] = 1.0f;
  switch (type) {
  case PARAM_TYPE_INT: {
    // An integer parameter also takes one of its label names and uses that label's value. With
    // labels "off"=0 and "on"=1, "on" gives 1.0. An unknown name is answered with the list of
    // labels, or with "it takes integers" when there are none.
    if (value.is_string()) {
      IntParameterC* integer = static_cast<IntParameterC*>(parameter);
      for (int i = 0; i < integer->get_label_count(); ++i) {
        if (value.get<std::string>() == integer->get_label_name(i)) {
          out[0] = static_cast<float>(integer->get_label_value(i));
          return true;
        }
      }
      std::string names;
      for (int i = 0; i < integer->get_label_count(); ++i)
        names += (names.empty() ? "\"" : ", \"") + std::string(integer->get_label_name(i)) + "\"";
      return fail(path, "\"" + value.get<std::string>() + "\" is not a choice of this parameter" +
                            (names.empty() ? std::string(" (it takes integers)") : " (" + names + ")"));
    }
    // Any other value must be an integer within int; it reaches the caller as a float.
    int number = 0;
    if (!value.is_number_integer())
      return fail(path, std::string("parameter \"") + parameter->get_name() + "\" expects an integer");
    if (!read_int(value, path, INT_MIN, INT_MAX, number))
      return false;
    out[0] = static_cast<float>(number);
    return true;
  }
  case PARAM_TYPE_FLOAT:
    if (!value.is_number())
      return fail(path, std::string("parameter \"") + parameter->get_name() + "\" expects a number");
    out[0] = static_cast<float>(value.get<double>());
    return true;
  case PARAM_TYPE_VECTOR2:
  case PARAM_TYPE_VECTOR3:
  case PARAM_TYPE_COLOR: {
    // Vector2 needs exactly two numbers, vector3 three, and colour three or four, and every
    // element must be a number.
    size_t n = type == PARAM_TYPE_VECTOR2 ? 2 : 3;
    bool ok = value.is_array() && (value.size() == n || (type == PARAM_TYPE_COLOR && value.size() == 4));
    for (size_t i = 0; ok && i < value.size(); ++i)
      ok = value[i].is_number();
    if (!ok)
      return fail(path, std::string("parameter \"") + parameter->get_name() + "\" expects " + kind_name(type));
    for (size_t i = 0; i < value.size(); ++i)
      out[i] = static_cast<float>(value[i].get<double>());
    return true;
  }
  default:
    // Any other type, text or file among them, has no numeric components.
    return fail(path, std::string("parameter \"") + parameter->get_name() + "\" has no numeric value");
  }
}

bool DescriptionBuilderC::set_static_value(const json& value, const std::string& path, ParameterC* parameter)
{
  const int type = parameter->get_type();
  if (type == PARAM_TYPE_TEXT) {
    if (!value.is_string())
      return fail(path, std::string("parameter \"") + parameter->get_name() + "\" expects a text");
    // Index 0 holds the static value; the text is set as written.
    static_cast<TextParameterC*>(parameter)->set_val(0, value.get<std::string>().c_str());
    return true;
  }
  if (type == PARAM_TYPE_FILE) {
    ImportHandleC* handle = nullptr;
    if (!value.is_null() && !value.is_string())
      return fail(path, std::string("parameter \"") + parameter->get_name() + "\" expects the name of an import");
    if (!find_import(value, path, handle))
      return false;
    FileParameterC* file = static_cast<FileParameterC*>(parameter);
    file->set_file(0, handle);
    // The parameter is asked for its file again afterwards, so an import it did not take is
    // reported.
    if (file->get_file(0) != handle)
      return fail(path, "import \"" + value.get<std::string>() + "\" is not of a class parameter \"" +
                            parameter->get_name() + "\" accepts");
    return true;
  }
  float c[4];
  if (!read_components(value, path, parameter, c))
    return false;
  switch (type) {
  // Each type's set_val at index 0 takes the components it needs, and colour uses all four.
  case PARAM_TYPE_INT: static_cast<IntParameterC*>(parameter)->set_val(0, static_cast<int>(c[0])); break;
  case PARAM_TYPE_FLOAT: static_cast<FloatParameterC*>(parameter)->set_val(0, c[0]); break;
  case PARAM_TYPE_VECTOR2: static_cast<Vector2ParameterC*>(parameter)->set_val(0, Vec2C(c[0], c[1])); break;
  case PARAM_TYPE_VECTOR3: static_cast<Vector3ParameterC*>(parameter)->set_val(0, Vec3C(c[0], c[1], c[2])); break;
  case PARAM_TYPE_COLOR: static_cast<ColorParameterC*>(parameter)->set_val(0, RgbaC(c[0], c[1], c[2], c[3])); break;
  default: return fail(path, "unknown parameter kind " + std::to_string(type));
  }
  return true;
}

bool DescriptionBuilderC::build_parameter(const json& description, const std::string& path, ParameterC* parameter,
                                          const ShowTempo& tempo)
{
  const int type = parameter->get_type();
  // Values are set while the parameter is static, so that they land in the static value.
  const uint32_t original_flags = parameter->get_flags();
  parameter->del_flags(PARAM_ANIMATED);
  // A bare value, not an object, is the static value, and the parameter ends up static even if it
  // was animated before.
  if (!description.is_object()) {
    if (!set_static_value(description, path, parameter))
      return false;
    parameter->set_flags(original_flags & ~static_cast<uint32_t>(PARAM_ANIMATED));
    return true;
  }
  static const std::initializer_list<const char*> allowed = {"value", "keys", "start_range", "end_range",
                                                             "animated", "flags", "aux", "offset", "scale"};
  std::string unknown = unknown_key(description, allowed);
  if (!unknown.empty())
    return fail(member(path, unknown), "unknown entry (known: " + allowed_list(allowed) + ")");
  // "value" is set first, while PARAM_ANIMATED is still cleared.
  if (description.contains("value") && !set_static_value(description["value"], member(path, "value"), parameter))
    return false;
  // "offset" and "scale" apply only to file parameters, and set the time offset and scale of the
  // static file at index 0.
  if (description.contains("offset") || description.contains("scale")) {
    if (type != PARAM_TYPE_FILE)
      return fail(path, "offset and scale belong to file parameters");
    FileParameterC* file = static_cast<FileParameterC*>(parameter);
    if (description.contains("offset")) {
      int offset = 0;
      if (!read_time(description["offset"], member(path, "offset"), tempo, offset))
        return false;
      file->set_time_offset(0, offset);
    }
    if (description.contains("scale")) {
      float scale = 1.0f;
      if (!read_float(description["scale"], member(path, "scale"), scale))
        return false;
      file->set_time_scale(0, scale);
    }
  }
  bool has_keys = false;
  AnimControllerC* controller = parameter->get_controller();
  // "keys" needs a controller. has_keys is read from the controller after building, so an empty
  // list leaves the parameter static.
  if (description.contains("keys")) {
    if (!controller)
      return fail(member(path, "keys"), std::string("parameter \"") + parameter->get_name() + "\" cannot be animated");
    if (!build_keys(description["keys"], member(path, "keys"), parameter, tempo))
      return false;
    has_keys = controller->get_key_count() > 0;
  }
  // "start_range" and "end_range" also need a controller, and each is read by parse_range.
  for (const char* which : {"start_range", "end_range"}) {
    if (!description.contains(which))
      continue;
    int range = 0;
    if (!controller)
      return fail(member(path, which), std::string("parameter \"") + parameter->get_name() + "\" cannot be animated");
    if (!parse_range(description[which], range))
      return fail(member(path, which), "a range is \"hold\", \"repeat\", \"loop\" or a number 0 to 255");
    if (std::string(which) == "start_range")
      controller->set_start_range(range);
    else
      controller->set_end_range(range);
  }
  // prepare runs once, after all keys and ranges are in place.
  if (controller)
    controller->prepare();

  // "animated" defaults to whether any keys exist and may override that; the other original flag
  // bits are kept.
  bool animated = has_keys;
  if (description.contains("animated")) {
    if (!description["animated"].is_boolean())
      return fail(member(path, "animated"), "animated is true or false");
    animated = description["animated"].get<bool>();
  }
  uint32_t flags = (original_flags & ~static_cast<uint32_t>(PARAM_ANIMATED)) | (animated ? PARAM_ANIMATED : 0u);
  // An explicit "flags" replaces the whole word, PARAM_ANIMATED included, so it wins over
  // "animated".
  if (description.contains("flags")) {
    int stored = 0;
    if (!read_int(description["flags"], member(path, "flags"), INT_MIN, UINT32_MAX, stored))
      return false;
    flags = static_cast<uint32_t>(stored);
  }
  parameter->set_flags(flags);
  if (description.contains("aux")) {
    int aux = 0;
    // aux must be at least 1.
    if (!read_int(description["aux"], member(path, "aux"), 1, INT_MAX, aux))
      return false;
    parameter->set_aux(aux);
  }
  return true;
}

bool DescriptionBuilderC::build_keys(const json& keys, const std::string& path, ParameterC* parameter,
                                     const ShowTempo& tempo)
{
  if (!keys.is_array())
    return fail(path, "keys are a list of {\"time\": ..., ...}");
  // build_parameter has already made sure the controller exists. The controller's kind decides
  // whether the keys are file keys or TCB keys, and which entries they may have.
  AnimControllerC* controller = parameter->get_controller();
  const bool file_kind = controller->get_kind() == CTRL_KIND_FILE;
  for (size_t i = 0; i < keys.size(); ++i) {
    const std::string key_path = element(path, i);
    const json& key = keys[i];
    if (!key.is_object() || !key.contains("time"))
      return fail(key_path, "a key is an object with a \"time\"");
    static const std::initializer_list<const char*> numeric = {"time",    "value",    "flags",   "tension",
                                                               "continuity", "bias", "ease_in", "ease_out"};
    static const std::initializer_list<const char*> file = {"time", "file", "offset", "scale", "flags"};
    std::string unknown = unknown_key(key, file_kind ? file : numeric);
    if (!unknown.empty())
      return fail(member(key_path, unknown), "unknown entry (known: " + allowed_list(file_kind ? file : numeric) + ")");
    int time = 0;
    if (!read_time(key["time"], member(key_path, "time"), tempo, time))
      return false;
    // -1 means no flags were given, so the key keeps the flags add_key gave it.
    int flags = -1;
    if (key.contains("flags")) {
      const json& value = key["flags"];
      // Flags are either a list of names such as ["hold", "mark"] or an integer 0 to 255.
      if (value.is_array()) {
        flags = 0;
        for (size_t f = 0; f < value.size(); ++f) {
          bool known = false;
          for (const NamedFlag& named : KEY_FLAG_NAMES) {
            if (value[f].is_string() && value[f].get<std::string>() == named.name) {
              flags |= named.bit;
              known = true;
            }
          }
          if (!known)
            return fail(element(member(key_path, "flags"), f), "key flags are linear, smooth, hold, file or mark");
        }
      } else if (!read_int(value, member(key_path, "flags"), 0, 255, flags)) {
        return false;
      }
    }
    // Keys are added in list order at their converted times, and the key class is checked before
    // the cast.
    AnimKeyC* added = controller->add_key(time);
    if (!added)
      return fail(key_path, "the key could not be added");
    if (file_kind) {
      if (added->get_key_class() != KEY_CLASS_FILE)
        return fail(key_path, "the controller made a key of another kind");
      AnimFileKeyC* file_key = static_cast<AnimFileKeyC*>(added);
      ImportHandleC* handle = nullptr;
      if (key.contains("file") && !find_import(key["file"], member(key_path, "file"), handle))
        return false;
      // A file key without "file" gets a null handle.
      file_key->set_file(handle);
      if (key.contains("offset")) {
        int offset = 0;
        if (!read_time(key["offset"], member(key_path, "offset"), tempo, offset))
          return false;
        file_key->set_time_offset(offset);
      }
      if (key.contains("scale")) {
        float scale = 1.0f;
        if (!read_float(key["scale"], member(key_path, "scale"), scale))
          return false;
        file_key->set_time_scale(scale);
      }
    } else {
      if (added->get_key_class() != KEY_CLASS_TCB)
        return fail(key_path, "the controller made a key of another kind");
      AnimTcbKeyC* tcb = static_cast<AnimTcbKeyC*>(added);
      if (key.contains("value")) {
        float c[4];
        // A key's "value" is read like a static value of this parameter, so a colour key takes [r,
        // g, b] or [r, g, b, a] and an integer key accepts a label name.
        if (!read_components(key["value"], member(key_path, "value"), parameter, c))
          return false;
        tcb->set_value(c);
      }
      struct Field {
        const char* name;
        void (AnimTcbKeyC::*set)(float);
      };
      // This table pairs each TCB entry with its setter, and an entry is read as a float only when
      // present.
      static const Field fields[] = {{"tension", &AnimTcbKeyC::set_tension},
                                     {"continuity", &AnimTcbKeyC::set_continuity},
                                     {"bias", &AnimTcbKeyC::set_bias},
                                     {"ease_in", &AnimTcbKeyC::set_ease_in},
                                     {"ease_out", &AnimTcbKeyC::set_ease_out}};
      for (const Field& field : fields) {
        if (!key.contains(field.name))
          continue;
        float number = 0.0f;
        if (!read_float(key[field.name], member(key_path, field.name), number))
          return false;
        (tcb->*field.set)(number);
      }
    }
    // Flags are set after all other fields, and only when given.
    if (flags >= 0)
      added->set_flags(flags);
  }
  return true;
}

bool DescriptionBuilderC::build_imports(const json& items, const std::string& path, int parent, int depth)
{
  // Depth is checked before anything at this level is built; a folder's items are built at depth +
  // 1.
  if (depth > MAX_FOLDER_DEPTH)
    return fail(path, "folders are nested more than " + std::to_string(MAX_FOLDER_DEPTH) + " deep");
  if (!items.is_array())
    return fail(path, "imports are a list of files, folders and importers");
  for (size_t i = 0; i < items.size(); ++i) {
    if (!build_import(items[i], element(path, i), parent, depth))
      return false;
  }
  return true;
}

bool DescriptionBuilderC::build_import(const json& item, const std::string& path, int parent, int depth)
{
  ImportListC* imports = m_document->m_imports;
  // A bare string is short for {"file": ...}, so it gets every default of a file entry: its
  // importer from the extension and its name from the file.
  if (item.is_string())
    return build_import(json{{"file", item}}, path, parent, depth);
  if (!item.is_object())
    return fail(path, "an import is a file name or an object");
  // A "folder" entry makes a folder, which is not entered in m_imports_by_name; its place in
  // m_entries becomes the parent of its items.
  if (item.contains("folder")) {
    std::string unknown = unknown_key(item, {"folder", "items"});
    if (!unknown.empty())
      return fail(member(path, unknown), "unknown entry of a folder (known: folder, items)");
    if (!item["folder"].is_string())
      return fail(member(path, "folder"), "the folder name must be a text");
    ImportHandleC* handle = imports->add_folder(item["folder"].get<std::string>().c_str(), 0);
    handle->set_parent(parent);
    // number is the folder's index in m_entries, the same number build_root later sets as its id.
    const int number = static_cast<int>(m_entries.size());
    m_entries.push_back(handle);
    if (item.contains("items"))
      return build_imports(item["items"], member(path, "items"), number, depth + 1);
    return true;
  }
  static const std::initializer_list<const char*> allowed = {"file", "class", "name", "settings", "stored_name",
                                                             "scene", "source", "data"};
  std::string unknown = unknown_key(item, allowed);
  if (!unknown.empty())
    return fail(member(path, unknown), "unknown entry (known: folder, items, " + allowed_list(allowed) + ")");

  std::string file;
  // "file" must be a non-empty text when present.
  if (item.contains("file")) {
    if (!item["file"].is_string() || item["file"].get<std::string>().empty())
      return fail(member(path, "file"), "the file name must be a text");
    file = item["file"].get<std::string>();
  }
  PluginClass::ClassDescC* descriptor = nullptr;
  // An explicit "class" wins; otherwise the importer registered for the file's extension is used.
  // With neither, the import is refused.
  if (item.contains("class")) {
    std::string error;
    descriptor = find_class(m_registry, item["class"], error);
    if (!descriptor)
      return fail(member(path, "class"), error);
  } else if (!file.empty()) {
    descriptor = find_importer_for_file(m_registry, file);
    if (!descriptor)
      return fail(member(path, "file"), "no importer is registered for the extension of \"" + file +
                                            "\" (name one with \"class\")");
  } else {
    return fail(path, "an import needs a \"file\" or a \"class\"");
  }
  if (!class_type_is_importable(descriptor->get_class_type()))
    return fail(item.contains("class") ? member(path, "class") : path,
                std::string("class \"") + trim_text(descriptor->get_name()) + "\" is not an importer");

  std::string name;
  if (item.contains("name")) {
    if (!item["name"].is_string() || item["name"].get<std::string>().empty())
      return fail(member(path, "name"), "the name must be a non-empty text");
    name = item["name"].get<std::string>();
  } else if (!file.empty()) {
    name = ImportListC::file_part(file.c_str());
  } else {
    return fail(path, "an import without a file needs a \"name\"");
  }
  // Names must be unique among imports, since file parameters and keys refer to imports by name.
  if (m_imports_by_name.count(name))
    return fail(path, "a second import named \"" + name + "\" (give one a different \"name\")");

  // The importer is created only after every check on the entry itself, then registered under its
  // name at once.
  ObjectRootC* object = descriptor->create_instance();
  if (!object)
    return fail(path, "the importer could not be created");
  ImportableBaseC* importable = static_cast<ImportableBaseC*>(object);
  ImportHandleC* handle = imports->add_importable(importable, 0);
  handle->set_parent(parent);
  handle->set_name(name.c_str());
  m_entries.push_back(handle);
  m_imports_by_name[name] = handle;

  if (item.contains("settings")) {
    std::string error;
    // "settings" is accepted only for importers that ImageSettingsC handles.
    if (!ImageSettingsC::handles(descriptor))
      return fail(member(path, "settings"), std::string("importer \"") + trim_text(descriptor->get_name()) +
                                                "\" has no settings kvtool knows");
    if (!ImageSettingsC::apply(importable, item["settings"], error))
      return fail(member(path, "settings"), error);
  }
  // An import with "data", "scene" or "source" is loaded later by finish_pending, once every entry
  // exists. Such an import, or one without a file, may not carry a "stored_name".
  const bool stored = item.contains("data") || item.contains("scene") || item.contains("source");
  if (item.contains("stored_name") && (stored || file.empty()))
    return fail(member(path, "stored_name"), "a stored name belongs to an imported file");
  if (stored) {
    m_pending.push_back(PendingLoad{importable, path, item});
    return true;
  }
  if (!file.empty()) {
    // The dependency is the path joined to the description's folder, added before the existence
    // check so that a missing file is still listed. The check and the load use the relative name,
    // since the working directory is that folder.
    const std::string full = (std::filesystem::path(m_directory) / file).string();
    m_dependencies.push_back(full);
    std::error_code ignored;
    if (!std::filesystem::is_regular_file(file, ignored))
      return fail(member(path, "file"), "file \"" + file + "\" not found (looked in " + m_directory + ")");
    if (!importable->load_file(file.c_str(), nullptr))
      return fail(member(path, "file"), "importer \"" + trim_text(descriptor->get_name()) + "\" could not read \"" +
                                            file + "\"");
    // "stored_name" is set after the load, and only for image importers.
    if (item.contains("stored_name")) {
      std::string error;
      if (!ImageSettingsC::handles(descriptor))
        return fail(member(path, "stored_name"), "only the image importers' stored names can be set");
      if (!item["stored_name"].is_string())
        return fail(member(path, "stored_name"), "the stored name must be a text");
      if (!ImageSettingsC::set_stored_name(m_registry, importable, item["stored_name"].get<std::string>(), error))
        return fail(member(path, "stored_name"), error);
    }
    return true;
  }
  // With neither a file nor stored data, the importer must be able to start out empty.
  if (!importable->can_create_empty() || !importable->create_empty(nullptr))
    return fail(path, "importer \"" + trim_text(descriptor->get_name()) + "\" needs a \"file\"");
  return true;
}

bool DescriptionBuilderC::load_stored(ImportableBaseC* importable, const std::vector<uint8_t>& chunks,
                                      const std::string& path)
{
  std::vector<std::string> errors;
  std::vector<std::pair<ImportHandleC**, int>> patches;
  // Besides its result, the payload loader returns slots that refer to import entries by number. A
  // nonzero result fails with the first of its error messages.
  int result = load_from_payload(m_registry, importable, chunks, patches, errors);
  if (result != 0)
    return fail(path, "the importer could not read its stored data (result " + std::to_string(result) + ")" +
                          (errors.empty() ? std::string() : ": " + errors.front()));
  // Each slot receives the handle at its entry number, which equals the handle's id. A number
  // outside the entries, or a null slot, fails.
  for (const auto& patch : patches) {
    if (patch.second < 0 || patch.second >= static_cast<int>(m_entries.size()) || !patch.first)
      return fail(path, "the stored data refers to import entry " + std::to_string(patch.second) +
                            ", which does not exist");
    *patch.first = m_entries[patch.second];
  }
  return true;
}

bool DescriptionBuilderC::finish_pending(const PendingLoad& pending)
{
  const json& item = pending.description;
  ImportableBaseC* importable = pending.importable;
  std::vector<uint8_t> chunks;
  // "data" is base64 of stored chunks loaded as they are, and it cannot be combined with "scene"
  // or "source".
  if (item.contains("data")) {
    if (item.contains("scene") || item.contains("source"))
      return fail(pending.path, "\"data\" cannot be combined with \"scene\" or \"source\"");
    if (!item["data"].is_string() || !decode_base64(item["data"].get<std::string>(), chunks))
      return fail(member(pending.path, "data"), "data must be base64 text");
    return load_stored(importable, chunks, member(pending.path, "data"));
  }
  // "scene" is only for the Scene importer. The nested scene is built into its own composition
  // with build_composition, so it keeps its own timing and can use every import by name.
  // scene_payload stores it as chunks, and the composition is released whether or not that worked.
  if (item.contains("scene")) {
    if (importable->get_class_id() != CID_SCENE_IMPORT)
      return fail(member(pending.path, "scene"), std::string("a nested scene belongs to the \"Scene\" importer, not \"") +
                                                     importable->get_class_name() + "\"");
    CompositionC* composition = new CompositionC(true);
    bool ok = build_composition(item["scene"], member(pending.path, "scene"), composition);
    if (ok)
      ok = scene_payload(composition, chunks) == 0;
    composition->release();
    if (!ok)
      return m_error.empty() ? fail(member(pending.path, "scene"), "the nested scene could not be stored") : false;
    return load_stored(importable, chunks, member(pending.path, "scene"));
  }
  // Any other pending item has "source", which is only for the Scene to Image importer and names a
  // Scene import or null.
  if (importable->get_class_id() != CID_SCENE_TO_IMAGE)
    return fail(member(pending.path, "source"), std::string("a source scene belongs to the \"Scene to Image\" importer, not \"") +
                                                    importable->get_class_name() + "\"");
  ImportHandleC* source = nullptr;
  if (!find_import(item["source"], member(pending.path, "source"), source))
    return false;
  if (source && (!source->get_importable() || source->get_importable()->get_class_id() != CID_SCENE_IMPORT))
    return fail(member(pending.path, "source"), "the source must be a \"Scene\" import");
  // When present, "name" was already checked by build_import to be a non-empty text.
  std::string name = item.contains("name") ? item["name"].get<std::string>() : std::string();
  // The source goes in by id, -1 for none, which is why ids are set before the pending loads run.
  if (scene_to_image_payload(name, source ? source->get_id() : -1, chunks) != 0)
    return fail(pending.path, "the item could not be stored");
  return load_stored(importable, chunks, pending.path);
}
