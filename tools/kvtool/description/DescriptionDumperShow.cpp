/*
 * Turns a composition into the JSON of a description. describe_composition writes the settings,
 * labels and layers, and calls describe_effect for each effect. describe_effect walks the effect's
 * gizmos and passes each parameter to describe_parameter. describe_parameter starts from
 * describe_static's unanimated value and adds keys, ranges, file timing, flags and aux only when
 * there is something to say. In the short form, each value is compared with a newly made
 * composition, effect or same-index parameter and left out when equal; with m_full set, those
 * comparisons are skipped. Every time goes through format_show_time with the composition's tempo.
 */
#include "description/DescriptionDumperC.h"

#include "anim/ActiveSpanC.h"
#include "anim/AnimFileKeyC.h"
#include "anim/AnimTcbKeyC.h"
#include "composition/CompositionC.h"
#include "composition/LayerTrackC.h"
#include "contracts/EffectBaseC.h"
#include "contracts/GizmoBaseC.h"
#include "description/ClassLookup.h"
#include "description/DescriptionNames.h"
#include "params/ColorParameterC.h"
#include "params/FileParameterC.h"
#include "params/FloatParameterC.h"
#include "params/IntParameterC.h"
#include "params/TextParameterC.h"
#include "params/Vector2ParameterC.h"
#include "params/Vector3ParameterC.h"
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <cmath>
#include <cstdio>

using json = nlohmann::ordered_json;

// The composition side of a dump: layers, effects, spans, gizmos and parameters with their
// static values and keys, written as a description writes them.

namespace {

// Layers whose flags equal this value get no "flags" member, in the full form too, because the
// check at the layer ignores m_full.
const int LAYER_DEFAULT_FLAGS = 0x14;

// The shortest decimal that reads back as the same float (0.2f prints as 0.2).
json number(float value)
{
  // Non-finite values cannot round-trip through text, so they are passed on as doubles unchanged.
  if (!std::isfinite(value))
    return static_cast<double>(value);
  char text[48];
  // Tries 6 to 9 significant digits and keeps the first text that strtof reads back as the same
  // float; 9 digits always round-trip a float. For example, 0.2f prints as "0.2" at precision 6,
  // so the double 0.2 is stored rather than the float's exact 0.200000003.
  for (int precision = 6; precision <= 9; ++precision) {
    std::snprintf(text, sizeof(text), "%.*g", precision, static_cast<double>(value));
    if (std::strtof(text, nullptr) == value)
      return std::strtod(text, nullptr);
  }
  // Reached only when no precision from 6 to 9 reads back equal.
  return static_cast<double>(value);
}

// `c` holds one to four floats, depending on the type; unknown types give null.
json components(int type, const float* c)
{
  switch (type) {
  case PARAM_TYPE_INT:
    // A whole value below 2e9 in magnitude is written as an int, so the cast stays in range: 3.0
    // gives 3 and 2.5 gives 2.5.
    return std::floor(c[0]) == c[0] && std::fabs(c[0]) < 2e9f ? json(static_cast<int>(c[0])) : number(c[0]);
  case PARAM_TYPE_FLOAT: return number(c[0]);
  case PARAM_TYPE_VECTOR2: return json::array({number(c[0]), number(c[1])});
  case PARAM_TYPE_VECTOR3: return json::array({number(c[0]), number(c[1]), number(c[2])});
  case PARAM_TYPE_COLOR: return json::array({number(c[0]), number(c[1]), number(c[2]), number(c[3])});
  default: return json();
  }
}

// Names the set bits in KEY_FLAG_NAMES order, so linear|hold gives ["linear", "hold"]. If any bit
// has no name, the whole number is returned instead, so no bit is lost.
json key_flags(int flags)
{
  int known = 0;
  json list = json::array();
  for (const NamedKeyFlag& name : KEY_FLAG_NAMES) {
    known |= name.bit;
    if (flags & name.bit)
      list.push_back(name.name);
  }
  if (flags & ~known)
    return flags;
  return list;
}

// A span with offset 0 and no flagged keys is written as a plain list of times. Otherwise it
// becomes {"offset", "keys"}, where flagged keys are {"time", "flags"} with the flags as a number.
json describe_span(ActiveSpanC* span, const ShowTempo& tempo)
{
  json keys = json::array();
  bool plain = span->get_offset() == 0;
  for (int i = 0; i < span->get_key_count(); ++i) {
    AnimKeyC* key = span->get_key(i);
    // The mark bit is dropped, so a key with only that bit is written as its bare time; a null key
    // also counts as unflagged.
    int flags = key ? key->get_flags() & ~KEY_FLAG_MARK : 0;
    json time = json(format_show_time(span->get_key_time(i), tempo));
    if (flags) {
      plain = false;
      keys.push_back(json{{"time", time}, {"flags", flags}});
    } else {
      keys.push_back(time);
    }
  }
  if (plain)
    return keys;
  return json{{"offset", json(format_show_time(span->get_offset(), tempo))}, {"keys", keys}};
}

} // namespace

json DescriptionDumperC::describe_composition(CompositionC* composition, bool nested)
{
  // Every time written below, including spans, labels and keys, is formatted with this tempo.
  const ShowTempo tempo(composition->get_beats_per_minute(), composition->get_beat_divisions());
  // The short form leaves out what a new composition of the same kind already holds.
  CompositionC* fresh = m_full ? nullptr : new CompositionC(nested);
  json out = json::object();
  if (!fresh || std::string(composition->get_name()) != fresh->get_name())
    out["name"] = composition->get_name();
  // Size and end are always written, since the comparison with a new composition is skipped for
  // them.
  out["size"] = {composition->get_layout_width(), composition->get_layout_height()};
  if (!fresh || composition->get_beats_per_minute() != fresh->get_beats_per_minute())
    out["tempo"] = composition->get_beats_per_minute();
  if (!fresh || composition->get_beat_divisions() != fresh->get_beat_divisions())
    out["divisions"] = composition->get_beat_divisions();
  if (!fresh || composition->get_time_setting_a() != fresh->get_time_setting_a())
    out["time_setting_a"] = composition->get_time_setting_a();
  if (!fresh || composition->get_time_setting_b() != fresh->get_time_setting_b())
    out["time_setting_b"] = composition->get_time_setting_b();
  out["end"] = json(format_show_time(composition->get_end_time(), tempo));
  if (!fresh || composition->get_layout_setting() != fresh->get_layout_setting())
    out["layout_setting"] = composition->get_layout_setting();
  const RgbaC& color = composition->get_layout_color();
  // When there is no fresh composition, this default color is never compared, because `!fresh`
  // short-circuits first.
  const RgbaC fresh_color = fresh ? fresh->get_layout_color() : RgbaC();
  if (!fresh || color.r != fresh_color.r || color.g != fresh_color.g || color.b != fresh_color.b ||
      color.a != fresh_color.a)
    out["color"] = {number(color.r), number(color.g), number(color.b), number(color.a)};
  // The fresh composition is released as soon as the settings are compared; nothing below uses it.
  if (fresh)
    fresh->release();
  // Spans written as [0, end] are what the builder gives a layer or effect without one.
  const json whole_show = json::array({0, format_show_time(composition->get_end_time(), tempo)});
  json labels = json::array();
  for (int i = 0; i < composition->get_label_count(); ++i)
    labels.push_back(json{{"time", json(format_show_time(composition->get_label_time(i), tempo))},
                          {"name", composition->get_label_name(i)}});
  if (!labels.empty())
    out["labels"] = labels;
  json layers = json::array();
  // Null layers are skipped, so they produce no entry in the list.
  for (int i = 0; i < composition->get_layer_count(); ++i) {
    LayerTrackC* layer = composition->get_layer(i);
    if (!layer)
      continue;
    json description = json::object();
    // In the short form an empty name is left out.
    if (m_full || *layer->get_name())
      description["name"] = layer->get_name();
    if (layer->get_flags() != LAYER_DEFAULT_FLAGS)
      description["flags"] = layer->get_flags();
    json span = describe_span(layer->get_time_segment(), tempo);
    // A plain span of two keys at 0 and at the end compares equal to whole_show and is left out.
    if (m_full || span != whole_show)
      description["span"] = span;
    json effects = json::array();
    for (int e = 0; e < layer->get_effect_count(); ++e) {
      if (EffectBaseC* effect = layer->get_effect(e)) {
        json item = describe_effect(effect, tempo);
        // describe_effect always writes the span; it is removed here because only this caller
        // knows the show's end.
        if (!m_full && item.contains("span") && item["span"] == whole_show)
          item.erase("span");
        effects.push_back(item);
      }
    }
    if (m_full || !effects.empty())
      description["effects"] = effects;
    layers.push_back(description);
  }
  out["layers"] = layers;
  return out;
}

json DescriptionDumperC::describe_effect(EffectBaseC* effect, const ShowTempo& tempo)
{
  // fresh may be null; then the name and flags are always written, and every parameter is kept.
  EffectBaseC* fresh = fresh_effect(effect);
  json out = json::object();
  out["class"] = json(class_reference(m_registry, effect->get_class_id(), effect->get_class_name()));
  const std::string effect_name = effect->get_name() ? effect->get_name() : "";
  if (m_full || !fresh || effect_name != (fresh->get_name() ? fresh->get_name() : ""))
    out["name"] = effect_name;
  // Flags are compared even in the full form, so equal flags are left out there too.
  if (!fresh || fresh->get_flags() != effect->get_flags())
    out["flags"] = effect->get_flags();
  out["span"] = describe_span(effect->get_time_segment(), tempo);
  json gizmos = json::object();
  for (int g = 0; g < effect->get_gizmo_count(); ++g) {
    GizmoBaseC* gizmo = effect->get_gizmo(g);
    if (!gizmo)
      continue;
    // The fresh gizmo is matched by index, not by name.
    GizmoBaseC* fresh_gizmo = fresh && g < fresh->get_gizmo_count() ? fresh->get_gizmo(g) : nullptr;
    std::string name = gizmo->get_name() ? gizmo->get_name() : "";
    // A gizmo is found by its name in a new effect: use its index when the name would not
    // find this one.
    bool by_name = !name.empty() && name[0] != '#' && fresh_gizmo && name == fresh_gizmo->get_name() &&
                   !gizmos.contains(name);
    // A name also fails when an earlier gizmo of the new effect bears it, because a lookup by name
    // finds the first. Two gizmos named "Blur" at 0 and 1 give "Blur" and "#1" with "$name":
    // "Blur".
    for (int k = 0; by_name && k < g; ++k)
      by_name = !(fresh->get_gizmo(k) && name == fresh->get_gizmo(k)->get_name());
    json description = json::object();
    if (!by_name)
      description["$name"] = name;
    if (!fresh_gizmo || fresh_gizmo->get_flags() != gizmo->get_flags())
      description["$flags"] = gizmo->get_flags();
    // Three parameters labelled "Size" become "Size", "Size#2" and "Size#3", in the order they
    // appear.
    std::map<std::string, int> occurrences;
    for (int p = 0; p < gizmo->get_parameter_count(); ++p) {
      ParameterC* parameter = gizmo->get_parameter(p);
      if (!parameter)
        continue;
      ParameterC* fresh_parameter =
          fresh_gizmo && p < fresh_gizmo->get_parameter_count() ? fresh_gizmo->get_parameter(p) : nullptr;
      // Parameters that share a label are told apart as "Label", "Label#2", ...
      std::string label = parameter->get_name() ? parameter->get_name() : "";
      int occurrence = ++occurrences[label];
      if (occurrence > 1)
        label += "#" + std::to_string(occurrence);
      json value = describe_parameter(parameter, fresh_parameter, tempo);
      // The short form leaves out parameters at the value a new effect holds.
      if (!m_full && fresh_parameter && !value.is_object() && value == describe_static(fresh_parameter))
        continue;
      description[label] = value;
    }
    // In the short form, a gizmo that differs in nothing is left out.
    if (m_full || !description.empty())
      gizmos[by_name ? name : "#" + std::to_string(g)] = description;
  }
  if (m_full || !gizmos.empty())
    out["gizmos"] = gizmos;
  return out;
}

// For each non-empty label, finds the first label with the same name. The name is returned only if
// that first label is this one and holds `value`, so a repeated name later in the list is never
// used. With labels Off=0 and On=1, the value 1 gives "On" and the value 5 gives 5.
json DescriptionDumperC::choice_or_number(IntParameterC* parameter, int value)
{
  // A choice's name, when reading that name back finds this value (the first choice with
  // the name wins).
  for (int i = 0; i < parameter->get_label_count(); ++i) {
    const char* name = parameter->get_label_name(i);
    if (!name || !*name)
      continue;
    for (int j = 0; j < parameter->get_label_count(); ++j) {
      const char* first = parameter->get_label_name(j);
      if (first && std::string(first) == name) {
        if (parameter->get_label_value(j) == value && j == i)
          return name;
        break;
      }
    }
  }
  return value;
}

json DescriptionDumperC::describe_static(ParameterC* parameter)
{
  // The static value, also of an animated parameter: read it with the animation off.
  const uint32_t flags = parameter->get_flags();
  // Clearing the animated bit makes get_val(0, ...) return the static value; all flags are
  // restored at the end.
  parameter->del_flags(PARAM_ANIMATED);
  json value;
  // Unused slots stay 0, and alpha stays 1.
  float c[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  switch (parameter->get_type()) {
  case PARAM_TYPE_INT: {
    int v = 0;
    IntParameterC* integer = static_cast<IntParameterC*>(parameter);
    integer->get_val(0, v);
    // The full form writes the bare number; the short form writes a label when one reads back to
    // this value.
    value = m_full ? json(v) : choice_or_number(integer, v);
    break;
  }
  case PARAM_TYPE_FLOAT:
    static_cast<FloatParameterC*>(parameter)->get_val(0, c[0]);
    value = components(PARAM_TYPE_FLOAT, c);
    break;
  case PARAM_TYPE_VECTOR2: {
    Vec2C v;
    static_cast<Vector2ParameterC*>(parameter)->get_val(0, v);
    c[0] = v.x;
    c[1] = v.y;
    value = components(PARAM_TYPE_VECTOR2, c);
    break;
  }
  case PARAM_TYPE_VECTOR3: {
    Vec3C v;
    static_cast<Vector3ParameterC*>(parameter)->get_val(0, v);
    c[0] = v.x;
    c[1] = v.y;
    c[2] = v.z;
    value = components(PARAM_TYPE_VECTOR3, c);
    break;
  }
  case PARAM_TYPE_COLOR: {
    RgbaC v;
    static_cast<ColorParameterC*>(parameter)->get_val(0, v);
    c[0] = v.r;
    c[1] = v.g;
    c[2] = v.b;
    c[3] = v.a;
    value = components(PARAM_TYPE_COLOR, c);
    break;
  }
  case PARAM_TYPE_TEXT: {
    const char* text = static_cast<TextParameterC*>(parameter)->get_val(0, nullptr, 0);
    value = text ? text : "";
    break;
  }
  case PARAM_TYPE_FILE:
    // File parameters refer to imports by handle_name.
    value = handle_name(static_cast<FileParameterC*>(parameter)->get_file(0));
    break;
  // Unknown types leave the value null.
  default:
    break;
  }
  parameter->set_flags(flags);
  return value;
}

json DescriptionDumperC::describe_parameter(ParameterC* parameter, ParameterC* fresh, const ShowTempo& tempo)
{
  const uint32_t animated_bit = PARAM_ANIMATED;
  AnimControllerC* controller = parameter->get_controller();
  const int key_count = controller ? controller->get_key_count() : 0;
  const uint32_t flags = parameter->get_flags();
  const uint32_t fresh_flags = fresh ? fresh->get_flags() : flags;
  // These are the flags a new parameter would have after the builder sets the animated bit from
  // the keys. With no fresh parameter, the parameter's own flags are used, so only the animated
  // bit can differ.
  const uint32_t expected = (fresh_flags & ~animated_bit) | (key_count > 0 ? animated_bit : 0u);
  const int fresh_aux = fresh ? fresh->get_aux() : parameter->get_aux();
  json value = describe_static(parameter);

  bool file_timing = false;
  int offset = 0;
  float scale = 1.0f;
  if (parameter->get_type() == PARAM_TYPE_FILE) {
    FileParameterC* file = static_cast<FileParameterC*>(parameter);
    // File timing is read with the animation off, like the static value, and the flags are
    // restored right after.
    parameter->del_flags(PARAM_ANIMATED);
    offset = file->get_time_offset(0);
    scale = file->get_time_scale(0);
    parameter->set_flags(flags);
    file_timing = offset != 0 || scale != 1.0f;
  }
  const bool ranges_default =
      !controller || (controller->get_start_range() == RANGE_HOLD && controller->get_end_range() == RANGE_HOLD);
  // Nothing beyond the static value to say, so a plain value is returned: a float at 0.5 with no
  // keys and default flags gives just 0.5.
  if (key_count == 0 && flags == expected && parameter->get_aux() == fresh_aux && !file_timing && ranges_default)
    return value;

  json out = json::object();
  out["value"] = value;
  if (file_timing) {
    out["offset"] = json(format_show_time(offset, tempo));
    out["scale"] = number(scale);
  }
  // controller is non-null here, because key_count > 0 and !ranges_default both need one.
  if (key_count > 0 || !ranges_default) {
    out["start_range"] = range_name(controller->get_start_range());
    out["end_range"] = range_name(controller->get_end_range());
  }
  if (key_count > 0) {
    json keys = json::array();
    for (int i = 0; i < key_count; ++i) {
      AnimKeyC* key = controller->get_key(i);
      if (!key)
        continue;
      json description = json::object();
      description["time"] = json(format_show_time(key->get_time(), tempo));
      // File keys and TCB keys add their values; keys of any other class get only a time and
      // flags.
      if (key->get_key_class() == KEY_CLASS_FILE) {
        AnimFileKeyC* file_key = static_cast<AnimFileKeyC*>(key);
        description["file"] = handle_name(file_key->get_file());
        if (file_key->get_time_offset() != 0)
          description["offset"] = json(format_show_time(file_key->get_time_offset(), tempo));
        if (file_key->get_time_scale() != 1.0f)
          description["scale"] = number(file_key->get_time_scale());
      } else if (key->get_key_class() == KEY_CLASS_TCB) {
        AnimTcbKeyC* tcb = static_cast<AnimTcbKeyC*>(key);
        float c[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        // At most four values are read; missing ones keep 0, and alpha keeps 1.
        for (int k = 0; k < tcb->get_count() && k < 4; ++k)
          c[k] = tcb->value_at(k);
        description["value"] = components(parameter->get_type(), c);
        const std::pair<const char*, float> fields[] = {{"tension", tcb->get_tension()},
                                                        {"continuity", tcb->get_continuity()},
                                                        {"bias", tcb->get_bias()},
                                                        {"ease_in", tcb->get_ease_in()},
                                                        {"ease_out", tcb->get_ease_out()}};
        for (const auto& field : fields) {
          // TCB fields at 0 are left out.
          if (field.second != 0.0f)
            description[field.first] = number(field.second);
        }
      }
      // Flags are written for every key, as names when each bit has one; the mark bit is dropped.
      description["flags"] = key_flags(key->get_flags() & ~KEY_FLAG_MARK);
      keys.push_back(description);
    }
    out["keys"] = keys;
  }
  // When bits other than animated differ, the whole flags number is written. When only the
  // animated bit differs, "animated" is written instead: for example, no keys but the animated bit
  // set gives "animated": true.
  if ((flags & ~animated_bit) != (expected & ~animated_bit))
    out["flags"] = flags;
  else if (flags != expected)
    out["animated"] = (flags & animated_bit) != 0;
  if (parameter->get_aux() != fresh_aux)
    out["aux"] = parameter->get_aux();
  return out;
}
