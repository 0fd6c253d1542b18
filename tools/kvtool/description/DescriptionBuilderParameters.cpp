// DescriptionBuilderC: parameters, their static values and their keys.
#include "description/DescriptionBuilderC.h"

#include "anim/ActiveSpanC.h"
#include "anim/AnimControllerC.h"
#include "anim/AnimFileKeyC.h"
#include "anim/AnimTcbKeyC.h"
#include "composition/CompositionC.h"
#include "composition/LayerTrackC.h"
#include "composition/LayerTrackC.h"
#include "contracts/EffectBaseC.h"
#include "contracts/GizmoBaseC.h"
#include "CurrentDirectory.h"
#include "description/Base64.h"
#include "description/ClassLookup.h"
#include "description/DescriptionNames.h"
#include "description/ImageSettingsC.h"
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
#include <cstdlib>
#include <climits>
#include <cmath>
#include <filesystem>
#include <set>

using nlohmann::json;


// A null name is a valid "no import" and leaves `handle` null. Otherwise the name must match an
// entry of m_imports_by_name exactly, which holds imported items and files adopted from scenes but
// not folders.
bool DescriptionBuilderC::find_import(const json& name, const std::string& path, ImportHandleC*& handle)
{
  handle = nullptr;
  if (name.is_null())
    return true;
  if (!name.is_string())
    return fail(path, "expected the name of an import (or null)");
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
  // Defaults are filled first, so a colour given with three components gets an alpha of 1. For
  // example, [1, 0, 0] yields 1, 0, 0, 1.
  out[0] = out[1] = out[2] = 0.0f;
  out[3] = 1.0f;
  switch (type) {
  case PARAM_TYPE_INT: {
    IntParameterC* integer = static_cast<IntParameterC*>(parameter);
    const int min = integer->get_min();
    const int max = integer->get_max();
    // An integer parameter accepts a choice label, a boolean (on/off parameters only) or an
    // integer. A number with a fraction such as 1.5 is refused, and the integer must then pass the
    // parameter's own range.
    if (value.is_string())
      return read_choice(value.get<std::string>(), path, integer, out[0]);
    if (value.is_boolean()) {
      const bool on_off = is_on_off(integer);
      if (!on_off)
        return fail(path, std::string("parameter \"") + parameter->get_name() +
                              "\" is not an on/off parameter (it takes integers" +
                              (min < max ? " " + std::to_string(min) + " to " + std::to_string(max) : "") + ")");
      out[0] = value.get<bool>() ? 1.0f : 0.0f;
      return true;
    }
    int number = 0;
    if (!value.is_number_integer())
      return fail(path, std::string("parameter \"") + parameter->get_name() + "\" expects an integer");
    if (!read_int(value, path, INT_MIN, INT_MAX, number) || !check_int_range(number, path, integer, nullptr))
      return false;
    out[0] = static_cast<float>(number);
    return true;
  }
  case PARAM_TYPE_FLOAT:
    if (!value.is_number())
      return fail(path, std::string("parameter \"") + parameter->get_name() + "\" expects a number");
    // Any JSON number is accepted for a float parameter, integers included.
    out[0] = static_cast<float>(value.get<double>());
    return true;
  case PARAM_TYPE_VECTOR2:
  case PARAM_TYPE_VECTOR3:
  case PARAM_TYPE_COLOR: {
    size_t n = type == PARAM_TYPE_VECTOR2 ? 2 : 3;
    // Vectors need exactly 2 or 3 numbers; colours take 3 or 4, and a fourth number replaces the
    // default alpha.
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
    // Text and file parameters never reach here from set_static_value, but keys with a "value" on
    // such a parameter end here.
    return fail(path, std::string("parameter \"") + parameter->get_name() + "\" has no numeric value");
  }
}

// A choice by its label. A label whose value the parameter's range forbids is refused as
// the integer would be: the parameter would store another choice.
bool DescriptionBuilderC::read_choice(const std::string& label, const std::string& path, IntParameterC* parameter,
                                      float& out)
{
  // Labels are compared exactly and in order; the first match wins and null labels are skipped. On
  // a miss, `names` holds every non-null label for the message and the suggestion.
  std::vector<std::string> names;
  for (int i = 0; i < parameter->get_label_count(); ++i) {
    const char* name = parameter->get_label_name(i);
    if (!name)
      continue;
    if (label == name) {
      const int value = parameter->get_label_value(i);
      // A matched label's value goes through the same range check as an integer, with the label
      // named in the error.
      if (!check_int_range(value, path, parameter, label.c_str()))
        return false;
      out = static_cast<float>(value);
      return true;
    }
    names.push_back(name);
  }
  // A scene player's "Camera" offers the cameras of its scene by name.
  if (std::string(parameter->get_name()) == "Camera")
    return fail(path, "\"" + label + "\" is not a camera of the scene (" +
                          (names.empty() ? std::string("it has none; ask its import for one with \"add\": [\"camera\"]")
                                         : "its cameras: " + quoted_list(names)) +
                          ")" + did_you_mean(label, names) + "; the parameter takes a camera's name or its index from 0");
  return fail(path, "\"" + label + "\" is not a choice of this parameter" + did_you_mean(label, names) +
                        (names.empty() ? std::string(" (it takes integers)") : " (" + quoted_list(names) + ")"));
}

// The parameter would clamp silently; a value its range forbids is a mistake (a class's own
// default may lie outside its range, and stays accepted). `label` names a choice given by
// its label.
bool DescriptionBuilderC::check_int_range(int value, const std::string& path, IntParameterC* parameter,
                                          const char* label)
{
  const int min = parameter->get_min();
  const int max = parameter->get_max();
  // When min >= max the parameter has no range and every value passes. Otherwise, with a range of
  // 0 to 10, 12 fails unless get_value(0) already reports 12. In set_static_value that is the
  // value held before the new one is written.
  if (min >= max || (value >= min && value <= max) || value == parameter->get_value(0))
    return true;
  const std::string what = label ? "choice \"" + std::string(label) + "\" (" + std::to_string(value) + ")"
                                 : "value " + std::to_string(value);
  return fail(path, what + " is out of the range " + std::to_string(min) + " to " + std::to_string(max) +
                        " of parameter \"" + parameter->get_name() + "\"");
}

bool DescriptionBuilderC::set_static_value(const json& value, const std::string& path, ParameterC* parameter)
{
  const int type = parameter->get_type();
  // Text and file values are written directly. Every other kind is parsed into four floats by
  // read_components and then written by type below.
  if (type == PARAM_TYPE_TEXT) {
    if (!value.is_string())
      return fail(path, std::string("parameter \"") + parameter->get_name() + "\" expects a text");
    static_cast<TextParameterC*>(parameter)->set_val(0, value.get<std::string>().c_str());
    return true;
  }
  if (type == PARAM_TYPE_FILE) {
    ImportHandleC* handle = nullptr;
    // A file parameter takes an import's name or null, and null clears it.
    if (!value.is_null() && !value.is_string())
      return fail(path, std::string("parameter \"") + parameter->get_name() + "\" expects the name of an import");
    if (!find_import(value, path, handle))
      return false;
    FileParameterC* file = static_cast<FileParameterC*>(parameter);
    // set_file may refuse a handle of a class the parameter does not accept; reading the value
    // back is how the refusal is detected.
    file->set_file(0, handle);
    if (file->get_file(0) != handle)
      return fail(path, "import \"" + value.get<std::string>() + "\" is not of a class parameter \"" +
                            parameter->get_name() + "\" accepts");
    return true;
  }
  float c[4];
  if (!read_components(value, path, parameter, c))
    return false;
  switch (type) {
  // Integers were parsed as floats by read_components and are turned back into int here.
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
  if (!description.is_object()) {
    if (!set_static_value(description, path, parameter))
      return false;
    // A plain value always leaves the parameter static, even when it was animated before.
    parameter->set_flags(original_flags & ~static_cast<uint32_t>(PARAM_ANIMATED));
    return true;
  }
  static const std::initializer_list<const char*> allowed = {"value", "keys", "start_range", "end_range",
                                                             "animated", "flags", "aux", "offset", "scale"};
  std::string unknown = unknown_key(description, allowed);
  if (!unknown.empty())
    return fail(member(path, unknown), "unknown entry (known: " + allowed_list(allowed) + ")");
  if (description.contains("value") && !set_static_value(description["value"], member(path, "value"), parameter))
    return false;
  // A time offset and scale are allowed only on file parameters; the offset is read as a time, the
  // same way as key times.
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
  if (description.contains("keys")) {
    if (!controller)
      return fail(member(path, "keys"), std::string("parameter \"") + parameter->get_name() + "\" cannot be animated");
    if (!build_keys(description["keys"], member(path, "keys"), parameter, tempo))
      return false;
    // The parameter counts as animated by default only if the controller ends up holding at least
    // one key, so "keys": [] leaves it static.
    has_keys = controller->get_key_count() > 0;
  }
  for (const char* which : {"start_range", "end_range"}) {
    if (!description.contains(which))
      continue;
    int range = 0;
    if (!controller)
      return fail(member(path, which), std::string("parameter \"") + parameter->get_name() + "\" cannot be animated");
    // parse_range turns the text or number into the controller's range value; anything it refuses
    // gets this message.
    if (!parse_range(description[which], range))
      return fail(member(path, which), "a range is \"hold\", \"repeat\", \"loop\" or a number 0 to 255");
    if (std::string(which) == "start_range")
      controller->set_start_range(range);
    else
      controller->set_end_range(range);
  }
  // prepare runs on every parameter with a controller, after keys and ranges are set, even when
  // the description gave neither.
  if (controller)
    controller->prepare();

  bool animated = has_keys;
  if (description.contains("animated")) {
    if (!description["animated"].is_boolean())
      return fail(member(path, "animated"), "animated is true or false");
    animated = description["animated"].get<bool>();
  }
  // For example, original flags 0x5 with PARAM_ANIMATED set become 0x5 without it, plus the bit
  // again if animated is true or keys exist. An explicit "flags" replaces this whole value,
  // including the animated bit.
  uint32_t flags = (original_flags & ~static_cast<uint32_t>(PARAM_ANIMATED)) | (animated ? PARAM_ANIMATED : 0u);
  if (description.contains("flags")) {
    int stored = 0;
    if (!read_int(description["flags"], member(path, "flags"), INT_MIN, UINT32_MAX, stored))
      return false;
    flags = static_cast<uint32_t>(stored);
  }
  parameter->set_flags(flags);
  if (description.contains("aux")) {
    int aux = 0;
    // "aux" must be at least 1.
    if (!read_int(description["aux"], member(path, "aux"), 1, INT_MAX, aux))
      return false;
    parameter->set_aux(aux);
  }
  return true;
}

// The controller is non-null here because build_parameter refuses "keys" without one. A file-kind
// controller takes "file", "offset" and "scale" keys; any other kind takes TCB keys with a value
// and shape fields.
bool DescriptionBuilderC::build_keys(const json& keys, const std::string& path, ParameterC* parameter,
                                     const ShowTempo& tempo)
{
  if (!keys.is_array())
    return fail(path, "keys are a list of {\"time\": ..., ...}");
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
    // -1 means "leave the new key's flags as the controller made them". Any given flags are
    // applied after every other field of the key.
    int flags = -1;
    if (key.contains("flags")) {
      // One flag may be given as a text: "flags": "linear".
      const json value = key["flags"].is_string() ? json::array({key["flags"]}) : key["flags"];
      if (value.is_array()) {
        flags = 0;
        // Each element must be a known flag name. A name listed more than once in KEY_FLAG_NAMES
        // sets every matching bit, because the search does not stop at the first match. For
        // example, ["linear", "mark"] yields those two bits OR'ed together.
        for (size_t f = 0; f < value.size(); ++f) {
          bool known = false;
          for (const NamedKeyFlag& named : KEY_FLAG_NAMES) {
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
    // Keys are added in the order listed, each at its own time. The class of the key the
    // controller returns is checked before it is cast.
    AnimKeyC* added = controller->add_key(time);
    if (!added)
      return fail(key_path, "the key could not be added");
    if (file_kind) {
      if (added->get_key_class() != KEY_CLASS_FILE)
        return fail(key_path, "the controller made a key of another kind");
      AnimFileKeyC* file_key = static_cast<AnimFileKeyC*>(added);
      ImportHandleC* handle = nullptr;
      // A file key without "file" is set to no import (null).
      if (key.contains("file") && !find_import(key["file"], member(key_path, "file"), handle))
        return false;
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
        // A key's value follows the parameter's static rules: the same component counts, choice
        // labels and range checks apply.
        if (!read_components(key["value"], member(key_path, "value"), parameter, c))
          return false;
        tcb->set_value(c);
      }
      struct Field {
        const char* name;
        void (AnimTcbKeyC::*set)(float);
      };
      static const Field fields[] = {{"tension", &AnimTcbKeyC::set_tension},
                                     {"continuity", &AnimTcbKeyC::set_continuity},
                                     {"bias", &AnimTcbKeyC::set_bias},
                                     {"ease_in", &AnimTcbKeyC::set_ease_in},
                                     {"ease_out", &AnimTcbKeyC::set_ease_out}};
      // Each shape field given is read as a float and applied through the setter in the table;
      // fields left out keep the key's defaults.
      for (const Field& field : fields) {
        if (!key.contains(field.name))
          continue;
        float number = 0.0f;
        if (!read_float(key[field.name], member(key_path, field.name), number))
          return false;
        (tcb->*field.set)(number);
      }
    }
    if (flags >= 0)
      added->set_flags(flags);
  }
  return true;
}
