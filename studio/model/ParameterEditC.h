#pragma once
// ParameterEditC: the text edits behind a parameter's value and keys, on a description in
// place. A parameter is written either as its value ("Position": [1, 2]) or in the long form
// ({"value", "keys", "animated", ...}); an edit keeps whichever is there and turns the
// value into the long form only when keys are added. Key times are compared in ticks; a new
// key's time is written in the form of its neighbour (TimeForms).
//
// Failure: false with the reason; the caller restores the text (it may be half edited).
#include "jsontext/JsonTextC.h"
#include "jsontext/JsonTextEditorC.h"
#include "model/ParameterPathC.h"
#include "session/ShowTime.h"

#include <nlohmann/json.hpp>

#include <string>

class ParameterEditC {
public:
  ParameterEditC(JsonTextC& text, const ParameterPathC& path, const ShowTempo& tempo);

  // Animated: has keys and no "animated": false.
  bool is_animated() const;
  bool set_static(const nlohmann::json& value, std::string& error);
  bool set_key(int tick, const nlohmann::json& value, std::string& error);
  bool delete_key(int tick, std::string& error);
  bool move_key(int from_tick, int to_tick, std::string& error);
  // Sets members of the key at the time ("flags", "tension", "continuity", "bias",
  // "ease_in", "ease_out"); a null member is removed (the key takes its default).
  bool set_key_fields(int tick, const nlohmann::ordered_json& fields, std::string& error);
  bool set_animated(bool animated, int at_tick, std::string& error);

  // Writes a value at a pointer, adding the objects above it that are not written yet.
  static bool set_deep(JsonTextC& text, const std::string& pointer, const nlohmann::ordered_json& value,
                       std::string& error);
  // The value at a pointer read from its own text, members in written order.
  static bool ordered_at(const JsonTextC& text, const std::string& pointer, nlohmann::ordered_json& out);

private:
  const nlohmann::json* current() const;
  bool is_long() const;
  // The index of the key at the time, or -1; `insert_at` receives where a key of that
  // time belongs.
  int find_key(int tick, size_t& insert_at) const;
  nlohmann::json time_for(int tick, size_t insert_at) const;
  bool edit(bool ok, std::string& error);

  JsonTextC& m_text;
  JsonTextEditorC m_editor;
  ParameterPathC m_path;
  ShowTempo m_tempo;
  std::string m_pointer;
};
