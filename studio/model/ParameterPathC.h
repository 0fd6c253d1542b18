#pragma once
// ParameterPathC: where a parameter stands in a description, found from a path.
//
// Paths, as kvtool set and key take them:
//   LAYER/EFFECT/GIZMO/PARAMETER        "Pictures/mover/Transform/Position"
//   @SCENE/LAYER/EFFECT/GIZMO/PARAMETER a nested scene's composition, by its import's name
//   /composition/layers/0/effects/1/gizmos/Transform/Position   a JSON pointer
// Layers and effects are named by their "name" or by "#N" (counting from 0 as listed);
// an effect without a name also by its class. Gizmos and parameters are named as the
// description names them (any labels the builder takes: "#2", "Speed#2"). In a label
// path "~1" stands for "/" and "~0" for "~" inside a name.
//
// Failure: resolve answers false with what was not found.
#include "jsontext/JsonTextC.h"

#include <string>

class ParameterPathC {
public:
  bool resolve(const JsonTextC& text, const std::string& path, std::string& error);

  // The composition the parameter belongs to ("/composition", or a nested scene's).
  const std::string& get_composition() const { return m_composition; }
  // The effect's object.
  const std::string& get_effect() const { return m_effect; }
  // The gizmo and parameter keys as the description writes them (or as given when the
  // description does not write them yet).
  const std::string& get_gizmo() const { return m_gizmo; }
  const std::string& get_parameter() const { return m_parameter; }
  // The parameter's value or long form.
  std::string pointer() const;

private:
  bool resolve_pointer(const JsonTextC& text, const std::string& path, std::string& error);
  bool resolve_labels(const JsonTextC& text, const std::string& path, std::string& error);
  void match_keys(const JsonTextC& text);

  std::string m_composition;
  std::string m_effect;
  std::string m_gizmo;
  std::string m_parameter;
};
